// The same frames through the packet-filter service and through the producer's own socket: every buffer answer agrees.
#include "gevsim/namespace_camera.h"
#include "service.h"

#include <GenTL/GenTL.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <lyx/iokit.h>
#include <map>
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

class KernelPath : public ::testing::TestWithParam<Case> {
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
        const Case& c = GetParam();
        gev::sim::StreamConfig stream;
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

    // Opens the camera through the exported functions and takes `frames` frames, each sent once the one before it
    // is back in the queue. `kernel` tells whether the service held the buffers.
    std::vector<Delivery> Stream(int frames, bool& kernel)
    {
        std::vector<Delivery> out;
        EXPECT_TRUE(ns.run_in(ns.host_ns(), [&] {
            ASSERT_EQ(GCInitLib(), GC_ERR_SUCCESS);
            TL_HANDLE tl = nullptr;
            IF_HANDLE iface = nullptr;
            DEV_HANDLE dev = nullptr;
            DS_HANDLE ds = nullptr;
            ASSERT_EQ(TLOpen(&tl), GC_ERR_SUCCESS);
            ASSERT_EQ(TLOpenInterface(tl, "VAZIZI", &iface), GC_ERR_SUCCESS);
            bool8_t changed = 0;
            ASSERT_EQ(IFUpdateDeviceList(iface, &changed, 300), GC_ERR_SUCCESS);
            char id[128] = {};
            size_t size = sizeof id;
            ASSERT_EQ(IFGetDeviceID(iface, 0, id, &size), GC_ERR_SUCCESS);
            ASSERT_EQ(IFOpenDevice(iface, id, DEVICE_ACCESS_EXCLUSIVE, &dev), GC_ERR_SUCCESS);
            ASSERT_EQ(DevOpenDataStream(dev, "DS", &ds), GC_ERR_SUCCESS);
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

INSTANTIATE_TEST_SUITE_P(Frames, KernelPath,
    testing::Values(Case { "Mono8", 64, 64, 0x01080001, false },
        // A last packet shorter than the others.
        Case { "Mono16", 100, 51, 0x01100007, false }, Case { "ChunkData", 64, 64, 0x01080001, true }),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
} // namespace GenTL::test
