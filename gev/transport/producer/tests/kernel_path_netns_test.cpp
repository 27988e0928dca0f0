// The same frames through the packet-filter service and through the producer's own socket: every buffer answer agrees.
#include "gevsim/namespace_camera.h"
#include "service.h"

#include <GenTL/GenTL.h>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <gtest/gtest.h>
#include <lyx/iokit.h>
#include <map>
#include <set>
#include <unistd.h>
#include <vector>

namespace GenTL::test {
namespace {

namespace fs = std::filesystem;

// One buffer information answer: result, type and the bytes written.
struct Answer {
    GC_ERROR result = GC_ERR_ERROR;
    INFO_DATATYPE type = 0;
    std::vector<uint8_t> bytes;
    bool operator==(const Answer&) const = default;
};

// Every answer of one delivered buffer, its chunk descriptors and its bytes.
struct Delivery {
    std::map<int32_t, Answer> info;
    std::vector<SINGLE_CHUNK_DATA> chunks;
    std::vector<uint8_t> data;
};

// The memory addresses differ from path to path; their type and size are compared, not their value.
bool IsAddress(int32_t command)
{
    return command == BUFFER_INFO_BASE || command == BUFFER_INFO_USER_PTR;
}

struct Case {
    const char* name;
    uint32_t width, height, pixel_format;
    bool chunks;
};

// The simulator in a namespace pair, the service's socket in a folder of the test's own.
class ServicePair : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!ns.ok()) {
            GTEST_SKIP() << "network namespace test skipped: " << ns.error();
        }
        fs::create_directories(dir);
        lyx::iokit::set_service_socket_dir(dir.string());
        sim = StartCameraIn(ns, "KP-SERIAL");
        ASSERT_NE(sim, nullptr);
    }
    void Configure(const Case& c, gev::sim::StreamConfig stream = {})
    {
        stream.width = c.width;
        stream.height = c.height;
        stream.pixel_format = c.pixel_format;
        stream.chunk_frames = c.chunks;
        sim->set_stream(stream);
    }
    void TearDown() override
    {
        service.stop();
        sim.reset();
        lyx::iokit::set_service_socket_dir("");
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    void StartService()
    {
        gevfilter::ServerOptions options;
        options.socket_path = lyx::iokit::service_socket_path("LyxGevService");
        bool started = false;
        std::string error;
        ASSERT_TRUE(ns.run_in(ns.host_ns(), [&] { started = service.start(options, &error); }));
        ASSERT_TRUE(started) << error;
    }

    // The library, and the first camera's data stream through the exported functions.
    static void OpenFirstCamera(DS_HANDLE& ds)
    {
        ASSERT_EQ(GCInitLib(), GC_ERR_SUCCESS);
        TL_HANDLE tl = nullptr;
        IF_HANDLE iface = nullptr;
        DEV_HANDLE dev = nullptr;
        ASSERT_EQ(TLOpen(&tl), GC_ERR_SUCCESS);
        ASSERT_EQ(TLOpenInterface(tl, "VAZIZI", &iface), GC_ERR_SUCCESS);
        bool8_t changed = 0;
        ASSERT_EQ(IFUpdateDeviceList(iface, &changed, 300), GC_ERR_SUCCESS);
        char id[128] = {};
        size_t size = sizeof id;
        ASSERT_EQ(IFGetDeviceID(iface, 0, id, &size), GC_ERR_SUCCESS);
        ASSERT_EQ(IFOpenDevice(iface, id, DEVICE_ACCESS_EXCLUSIVE, &dev), GC_ERR_SUCCESS);
        ASSERT_EQ(DevOpenDataStream(dev, "DS", &ds), GC_ERR_SUCCESS);
    }

    // Opens the camera through the exported functions and takes `frames` frames, each sent once the one before it
    // is back in the queue. `kernel` tells whether the service held the buffers.
    std::vector<Delivery> Stream(int frames, bool& kernel)
    {
        std::vector<Delivery> out;
        EXPECT_TRUE(ns.run_in(ns.host_ns(), [&] {
            DS_HANDLE ds = nullptr;
            ASSERT_NO_FATAL_FAILURE(OpenFirstCamera(ds));
            size_t size = 0;
            const size_t payload = sim->payload_size();
            for (int i = 0; i < 4; ++i) {
                BUFFER_HANDLE buffer = nullptr;
                ASSERT_EQ(DSAllocAndAnnounceBuffer(ds, payload, nullptr, &buffer), GC_ERR_SUCCESS);
                ASSERT_EQ(DSQueueBuffer(ds, buffer), GC_ERR_SUCCESS);
            }
            kernel = service.server() != nullptr && service.server()->bytes_held() >= 4 * payload;
            EVENT_HANDLE event = nullptr;
            ASSERT_EQ(GCRegisterEvent(ds, EVENT_NEW_BUFFER, &event), GC_ERR_SUCCESS);
            ASSERT_EQ(DSStartAcquisition(ds, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE), GC_ERR_SUCCESS);
            for (int i = 1; i <= frames; ++i) {
                sim->send_frame(static_cast<uint64_t>(i));
                EVENT_NEW_BUFFER_DATA data {};
                size = sizeof data;
                ASSERT_EQ(EventGetData(event, &data, &size, 3000), GC_ERR_SUCCESS) << "frame " << i;
                Delivery d;
                for (int32_t command = 0; command <= 31; ++command) {
                    Answer a;
                    size_t need = 0;
                    a.result = DSGetBufferInfo(ds, data.BufferHandle, command, &a.type, nullptr, &need);
                    if (a.result == GC_ERR_SUCCESS) {
                        a.bytes.resize(need);
                        a.result = DSGetBufferInfo(ds, data.BufferHandle, command, &a.type, a.bytes.data(), &need);
                        if (IsAddress(command)) {
                            std::fill(a.bytes.begin(), a.bytes.end(), 0);
                        }
                    }
                    d.info[command] = a;
                }
                size_t count = 0;
                EXPECT_EQ(DSGetBufferChunkData(ds, data.BufferHandle, nullptr, &count), GC_ERR_SUCCESS);
                d.chunks.resize(count);
                EXPECT_EQ(DSGetBufferChunkData(ds, data.BufferHandle, d.chunks.data(), &count), GC_ERR_SUCCESS);
                void* base = nullptr;
                INFO_DATATYPE type = 0;
                size = sizeof base;
                EXPECT_EQ(
                    DSGetBufferInfo(ds, data.BufferHandle, BUFFER_INFO_BASE, &type, &base, &size), GC_ERR_SUCCESS);
                d.data.assign(static_cast<uint8_t*>(base), static_cast<uint8_t*>(base) + payload);
                out.push_back(std::move(d));
                ASSERT_EQ(DSQueueBuffer(ds, data.BufferHandle), GC_ERR_SUCCESS);
            }
            EXPECT_EQ(DSStopAcquisition(ds, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
            EXPECT_EQ(GCCloseLib(), GC_ERR_SUCCESS);
        }));
        return out;
    }

    // One session of `frames` frames into `own` buffers of the consumer's memory and the rest allocated by the
    // producer; each frame is sent once the one before it is back in the queue and compared byte for byte with
    // what the camera sent. `copy`: each frame is also copied into memory of the consumer's, as a service path
    // that copies would. The receiving side's CPU time a frame: the service's and the producer's threads, and the copy.
    struct Run {
        int whole = 0; // frames equal to what was sent
        bool kernel = false; // the service held buffers
        std::set<BUFFER_HANDLE> used;
        double cpu_us_per_frame = 0;
    };
    Run Session(int frames, int own, bool copy)
    {
        Run run;
        EXPECT_TRUE(ns.run_in(ns.host_ns(), [&] {
            DS_HANDLE ds = nullptr;
            ASSERT_NO_FATAL_FAILURE(OpenFirstCamera(ds));
            size_t size = 0;
            const size_t payload = sim->payload_size();
            std::vector<std::vector<uint8_t>> memory(static_cast<size_t>(own), std::vector<uint8_t>(payload));
            for (int i = 0; i < 4; ++i) {
                BUFFER_HANDLE buffer = nullptr;
                if (i < 4 - own) {
                    ASSERT_EQ(DSAllocAndAnnounceBuffer(ds, payload, nullptr, &buffer), GC_ERR_SUCCESS);
                } else {
                    auto& m = memory[static_cast<size_t>(i - (4 - own))];
                    ASSERT_EQ(DSAnnounceBuffer(ds, m.data(), m.size(), nullptr, &buffer), GC_ERR_SUCCESS);
                }
                ASSERT_EQ(DSQueueBuffer(ds, buffer), GC_ERR_SUCCESS);
            }
            run.kernel = service.server() != nullptr && service.server()->bytes_held() > 0;
            EVENT_HANDLE event = nullptr;
            ASSERT_EQ(GCRegisterEvent(ds, EVENT_NEW_BUFFER, &event), GC_ERR_SUCCESS);
            ASSERT_EQ(DSStartAcquisition(ds, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE), GC_ERR_SUCCESS);
            std::vector<uint8_t> expected(payload), consumer(payload);
            const auto cpu = [](clockid_t clock) {
                timespec t {};
                clock_gettime(clock, &t);
                return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
            };
            const double begin = cpu(CLOCK_PROCESS_CPUTIME_ID), own_begin = cpu(CLOCK_THREAD_CPUTIME_ID);
            double copying = 0;
            for (int i = 1; i <= frames; ++i) {
                sim->send_frame(static_cast<uint64_t>(i));
                EVENT_NEW_BUFFER_DATA data {};
                size = sizeof data;
                ASSERT_EQ(EventGetData(event, &data, &size, 3000), GC_ERR_SUCCESS) << "frame " << i;
                run.used.insert(data.BufferHandle);
                void* base = nullptr;
                uint64_t filled = 0;
                INFO_DATATYPE type = 0;
                size = sizeof base;
                EXPECT_EQ(DSGetBufferInfo(ds, data.BufferHandle, BUFFER_INFO_BASE, &type, &base, &size), 0);
                size = sizeof filled;
                EXPECT_EQ(DSGetBufferInfo(ds, data.BufferHandle, BUFFER_INFO_SIZE_FILLED, &type, &filled, &size), 0);
                const auto* bytes = static_cast<const uint8_t*>(base);
                if (copy) {
                    const double before = cpu(CLOCK_THREAD_CPUTIME_ID);
                    std::memcpy(consumer.data(), bytes, payload);
                    copying += cpu(CLOCK_THREAD_CPUTIME_ID) - before;
                    bytes = consumer.data();
                }
                Pattern(static_cast<uint64_t>(i), 0, expected.data(), payload);
                run.whole += filled == payload && std::memcmp(bytes, expected.data(), payload) == 0 ? 1 : 0;
                ASSERT_EQ(DSQueueBuffer(ds, data.BufferHandle), GC_ERR_SUCCESS);
            }
            // The receiving side alone: every thread but this one, which sends and compares, and the copy.
            const double others = (cpu(CLOCK_PROCESS_CPUTIME_ID) - begin) - (cpu(CLOCK_THREAD_CPUTIME_ID) - own_begin);
            run.cpu_us_per_frame = (others + copying) / frames;
            EXPECT_EQ(DSStopAcquisition(ds, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
            EXPECT_EQ(GCCloseLib(), GC_ERR_SUCCESS);
        }));
        return run;
    }
    // Bytes no two frames share at the same place.
    static void Pattern(uint64_t block, size_t offset, uint8_t* out, size_t size)
    {
        for (size_t i = 0; i < size; ++i) {
            const uint64_t at = offset + i;
            out[i] = static_cast<uint8_t>(at * 7 + (at >> 8) + block * 13);
        }
    }

    template <typename T> static T Value(const Delivery& d, int32_t command)
    {
        T value {};
        const Answer& a = d.info.at(command);
        if (a.bytes.size() == sizeof value) {
            std::memcpy(&value, a.bytes.data(), sizeof value);
        }
        return value;
    }

    gev::test::NetnsPair ns;
    fs::path dir = fs::temp_directory_path() / ("gevproducer_kp_" + std::to_string(::getpid()));
    std::unique_ptr<gev::sim::GevSimulator> sim;
    gevfilter::LyxGevService service;
};

class KernelPath : public ServicePair, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        ServicePair::SetUp();
        if (!IsSkipped() && sim != nullptr) {
            Configure(GetParam());
        }
    }
};

TEST_P(KernelPath, EveryBufferAnswerIsTheSocketPathsAnswer)
{
    constexpr int kFrames = 5;
    StartService();
    bool kernel = false;
    const std::vector<Delivery> through_service = Stream(kFrames, kernel);
    EXPECT_TRUE(kernel) << "the service did not hold the buffers";
    service.stop();
    bool socket_kernel = true;
    const std::vector<Delivery> through_socket = Stream(kFrames, socket_kernel);
    EXPECT_FALSE(socket_kernel);
    ASSERT_EQ(through_service.size(), size_t { kFrames });
    ASSERT_EQ(through_socket.size(), size_t { kFrames });

    const size_t payload = sim->payload_size();
    for (int i = 0; i < kFrames; ++i) {
        SCOPED_TRACE("frame " + std::to_string(i + 1));
        const Delivery& k = through_service[static_cast<size_t>(i)];
        const Delivery& s = through_socket[static_cast<size_t>(i)];
        for (const auto& [command, answer] : s.info) {
            EXPECT_EQ(k.info.at(command), answer) << "BUFFER_INFO command " << command;
        }
        ASSERT_EQ(k.chunks.size(), s.chunks.size());
        for (size_t c = 0; c < s.chunks.size(); ++c) {
            EXPECT_EQ(k.chunks[c].ChunkID, s.chunks[c].ChunkID);
            EXPECT_EQ(k.chunks[c].ChunkOffset, s.chunks[c].ChunkOffset);
            EXPECT_EQ(k.chunks[c].ChunkLength, s.chunks[c].ChunkLength);
        }
        EXPECT_TRUE(k.data == s.data) << "the payloads differ";

        // And what both say is what the camera sent.
        EXPECT_EQ(Value<uint64_t>(s, BUFFER_INFO_SIZE_FILLED), payload);
        EXPECT_EQ(Value<uint8_t>(s, BUFFER_INFO_IS_INCOMPLETE), 0);
        EXPECT_EQ(Value<uint8_t>(s, BUFFER_INFO_IMAGEPRESENT), 1);
        EXPECT_EQ(Value<uint64_t>(s, BUFFER_INFO_PAYLOADTYPE),
            uint64_t { GetParam().chunks ? PAYLOAD_TYPE_CHUNK_DATA : PAYLOAD_TYPE_IMAGE });
        EXPECT_EQ(Value<uint64_t>(s, BUFFER_INFO_FRAMEID), uint64_t(i + 1));
        EXPECT_EQ(Value<uint8_t>(s, BUFFER_INFO_CONTAINS_CHUNKDATA), GetParam().chunks ? 1 : 0);
        EXPECT_EQ(s.chunks.size(), GetParam().chunks ? 1u : 0u);
    }
}

using ConsumerBuffers = ServicePair;

// With the service running, a stream with buffers of the consumer's own memory takes the socket path (the service
// fills only memory it handed out); producer buffers alone stay on the service. Both keep every frame whole.
TEST_F(ConsumerBuffers, StreamWholeFramesBesideTheServiceAsProducerBuffersDo)
{
    constexpr int kFrames = 50;
    gev::sim::StreamConfig stream;
    stream.pattern = &ServicePair::Pattern;
    Configure(Case { "Mono8", 640, 480, 0x01080001, false }, stream);
    StartService();
    const Run service_path = Session(kFrames, 0, false);
    const Run service_copy = Session(kFrames, 0, true);
    const Run own = Session(kFrames, 4, false);
    const Run mixed = Session(kFrames, 2, false);
    EXPECT_TRUE(service_path.kernel);
    EXPECT_FALSE(own.kernel);
    for (const Run* r : { &service_path, &service_copy, &own, &mixed }) {
        EXPECT_EQ(r->whole, kFrames);
        EXPECT_EQ(r->used.size(), 4u); // every buffer took frames
    }
    std::printf(
        "Receiving CPU a 640x480 frame: service %.0f us, service and a copy into the consumer's memory %.0f us, "
        "socket path into the consumer's memory %.0f us, mixed %.0f us\n",
        service_path.cpu_us_per_frame, service_copy.cpu_us_per_frame, own.cpu_us_per_frame, mixed.cpu_us_per_frame);
}

INSTANTIATE_TEST_SUITE_P(Frames, KernelPath,
    testing::Values(Case { "Mono8", 64, 64, 0x01080001, false },
        // A last packet shorter than the others.
        Case { "Mono16", 100, 51, 0x01100007, false }, Case { "ChunkData", 64, 64, 0x01080001, true }),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
} // namespace GenTL::test
