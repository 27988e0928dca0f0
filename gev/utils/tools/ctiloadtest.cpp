// ctiloadtest: loads the GigE Vision producer by path and walks system, interface, device and data stream.
#include "cti_module.h"
#include "device_features.h"
#include "device_text.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Devices whose id starts with this model prefix use the fixed registers of that model.
constexpr const char* kModelPrefix = "LYX-GC2";
// Holds the payload size as four bytes, most significant first; payload_size() reassembles them.
constexpr uint32_t kModelPayloadRegister = 0x100020a8;
constexpr uint32_t kModelAcquisitionRegister = 0x10001000;
// Milliseconds granted to each discovery call, for interfaces as well as for devices.
constexpr uint64_t kListTimeoutMs = 500;
constexpr int kBuffers = 8;

// Skips whitespace, as operator>> does, and turns end of input into 'q', so the prompt loops end
// instead of spinning once stdin is closed.
char read_choice()
{
    char c = 0;
    return std::cin >> c ? c : 'q';
}

struct BUFFER {
    BUFFER_HANDLE handle = nullptr;
    void* data = nullptr;
};

// Walks one producer from the top down: TestTL, TestIF, TestDEV and TestStream_UserDriver each
// open one level and store its handle in a member that the deeper levels use. A handle is null
// while its level is closed, which is what CloseHandles() relies on. For each device,
// model_registers_ decides whether payload size and acquisition go through fixed registers or
// through features_.
class CDynLoadTest {
public:
    explicit CDynLoadTest(CCtiModule& cti)
        : cti_(cti)
    {
    }

    // GCInitLib has to succeed before any other producer call, and GCCloseLib comes last, after
    // CloseHandles() has closed whatever an early return left open.
    void test()
    {
        if (cti_.GCInitLib() != GC_ERR_SUCCESS) {
            std::cout << "GCInitLib Error!" << std::endl;
            return;
        }
        std::cout << "GCInitLib OK." << std::endl;
        TestTL();
        CloseHandles();
        cti_.GCCloseLib();
    }

    // Closes children before parents: stream, device, interface, system. Each handle is nulled
    // once closed, so a second call, such as the one in the free test() below, does nothing.
    void CloseHandles()
    {
        if (ds_ != nullptr) {
            cti_.DSClose(ds_);
            ds_ = nullptr;
        }
        if (dev_ != nullptr) {
            cti_.DevClose(dev_);
            dev_ = nullptr;
        }
        if (if_ != nullptr) {
            cti_.IFClose(if_);
            if_ = nullptr;
        }
        if (tl_ != nullptr) {
            cti_.TLClose(tl_);
            tl_ = nullptr;
        }
    }

private:
    void TestTL()
    {
        if (cti_.TLOpen(&tl_) != GC_ERR_SUCCESS) {
            std::cout << "TLOpen Error!" << std::endl;
            return;
        }
        std::cout << "TLOpen Success!" << std::endl;
        cti_.TLUpdateInterfaceList(tl_, nullptr, kListTimeoutMs);
        uint32_t count = 0;
        cti_.TLGetNumInterfaces(tl_, &count);
        // Exactly one interface is accepted, because only index 0 is used below. The count starts
        // at 0, so a failed query also ends here.
        if (count != 1) {
            std::cout << "IFNums Error:" << count << std::endl;
            return;
        }
        char id[1024] = {};
        // One byte is held back so that the zeroed array still ends in a zero when the producer
        // fills all the space it was offered.
        size_t size = sizeof id - 1;
        if (cti_.TLGetInterfaceID(tl_, 0, id, &size) != GC_ERR_SUCCESS) {
            std::cout << "GetInterfaceID Error!" << std::endl;
            return;
        }
        for (;;) {
            std::cout << "Please input 'd' to search camera, input 'q' to quit: " << std::flush;
            const char c = read_choice();
            if (c == 'q') {
                return;
            }
            if (c == 'd') {
                TestIF(id);
                // TestIF can return with the interface still open, after 'q' or when no device was
                // found. It is closed here so that the next 'd' can open it again into the same
                // member.
                if (if_ != nullptr) {
                    cti_.IFClose(if_);
                    if_ = nullptr;
                }
                std::cout << std::endl;
            }
        }
    }

    // Translates the list index into a device id, then asks for the item as a number. The value
    // starts at zero, so an item narrower than eight bytes still reads correctly on a
    // little-endian host.
    uint64_t device_number(uint32_t index, int32_t item)
    {
        uint64_t value = 0;
        size_t size = sizeof value;
        INFO_DATATYPE type = 0;
        char id[256] = {};
        size_t id_size = sizeof id - 1;
        cti_.IFGetDeviceID(if_, index, id, &id_size);
        cti_.IFGetDeviceInfo(if_, id, item, &type, &value, &size);
        return value;
    }

    // Text counterpart of device_number(), taking the id directly; the result is escaped because
    // it goes straight to the terminal.
    std::string device_text(const char* id, int32_t item)
    {
        char text[1024] = {};
        size_t size = sizeof text - 1;
        INFO_DATATYPE type = 0;
        cti_.IFGetDeviceInfo(if_, id, item, &type, text, &size);
        return gevutil::printable_text(text, sizeof text);
    }

    // Opens the interface, lists its devices and runs TestDEV for each selection until 'q'. The
    // interface is left open for the caller to close.
    void TestIF(const char* interface_id)
    {
        if (cti_.TLOpenInterface(tl_, interface_id, &if_) != GC_ERR_SUCCESS) {
            if_ = nullptr;
            std::cout << "TLOpeninterface Error!" << std::endl << std::endl;
            return;
        }
        cti_.IFUpdateDeviceList(if_, nullptr, kListTimeoutMs);
        uint32_t count = 0;
        cti_.IFGetNumDevices(if_, &count);
        if (count == 0) {
            std::cout << "No Device!" << count << std::endl << std::endl;
            return;
        }
        for (uint32_t i = 0; i < count; ++i) {
            char id[256] = {};
            size_t size = sizeof id - 1;
            cti_.IFGetDeviceID(if_, i, id, &size);
            std::cout << i + 1 << "."
                      << " id:" << gevutil::printable_text(id, sizeof id) << "  mac:" << device_number(i, 1100)
                      << "  ip:" << device_number(i, 1101) << "  mask:" << device_number(i, 1102)
                      << "  gateway:" << device_number(i, 1103) << "  adapterName:" << device_text(id, 1104)
                      << "  TLTYPE:" << device_text(id, DEVICE_INFO_TLTYPE) << std::endl;
        }
        std::cout << std::endl;
        for (;;) {
            std::cout << "-> select the index of the camera: " << std::flush;
            const char c = read_choice();
            if (c == 'q') {
                return;
            }
            // The choice is a single character, so only the first nine devices can be selected.
            // With three devices, '3' passes because 3 <= 3 and becomes index 2, while '4' and '0'
            // are ignored and the prompt returns.
            if (c >= '1' && c <= '9' && static_cast<uint32_t>(c - '0') <= count) {
                char id[256] = {};
                size_t size = sizeof id - 1;
                cti_.IFGetDeviceID(if_, static_cast<uint32_t>(c - '1'), id, &size);
                TestDEV(id);
            }
        }
    }

    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test: an id that contains the prefix further along does not count.
    void InitXmlParam(const std::string& device_id) { model_registers_ = device_id.rfind(kModelPrefix, 0) == 0; }

    // Runs one complete session with a device opened for exclusive access. The register choice is
    // made first, since it decides whether a node map is loaded and how the stream code reaches
    // the device.
    void TestDEV(const char* device_id)
    {
        InitXmlParam(device_id);
        if (cti_.IFOpenDevice(if_, device_id, DEVICE_ACCESS_EXCLUSIVE, &dev_) != GC_ERR_SUCCESS) {
            dev_ = nullptr;
            std::cout << "IFOpenDevice Error!" << std::endl;
            return;
        }
        std::cout << "IFOpenDevice Success!" << std::endl;
        if (cti_.DevGetPort(dev_, &port_) != GC_ERR_SUCCESS) {
            std::cout << "DevGetPort Error!" << std::endl;
            return;
        }
        uint32_t streams = 0;
        if (cti_.DevGetNumDataStreams(dev_, &streams) != GC_ERR_SUCCESS || streams == 0) {
            std::cout << "DevGetNumDataStreams Error!" << std::endl;
            return;
        }
        char id[1024] = {};
        size_t size = sizeof id - 1;
        cti_.DevGetDataStreamID(dev_, 0, id, &size);
        if (!model_registers_) {
            // Other models are driven through their standard features, not through fixed registers.
            features_ = DeviceFeatures::load(cti_, port_);
        }
        TestStream_UserDriver(id);
        // The node map reads and writes through port_, which belongs to the open device, so it is
        // dropped before DevClose.
        features_.reset();
        if (ds_ != nullptr) {
            cti_.DSClose(ds_);
            ds_ = nullptr;
        }
        cti_.DevClose(dev_);
        dev_ = nullptr;
    }

    // Writes to the data stream's port, not the device's. The first size bytes of value go out in
    // host order: on a little-endian host, 560 with size 2 is sent as 30 02.
    void write_stream_port(uint64_t address, uint32_t value, size_t size)
    {
        cti_.GCWritePort(ds_, address, &value, &size);
    }

    // Builds the bytes by shifting, so the most significant goes first whatever the host order: 1
    // is sent as 00 00 00 01.
    void write_be32(uint64_t address, uint32_t value)
    {
        const uint8_t bytes[4] = { static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
            static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value) };
        size_t size = sizeof bytes;
        cti_.GCWritePort(port_, address, bytes, &size);
    }

    // Gives the size used to allocate every stream buffer. Without a node map, or when PayloadSize
    // cannot be read, the result is 0.
    uint64_t payload_size()
    {
        if (!model_registers_) {
            return features_ ? static_cast<uint64_t>(features_->payload_size().value_or(0)) : 0;
        }
        uint8_t bytes[4] = {};
        size_t size = sizeof bytes;
        cti_.GCReadPort(port_, kModelPayloadRegister, bytes, &size);
        // Each shifted byte is widened to unsigned first, so a top byte of 0x80 or more cannot
        // overflow a signed int. Bytes 00 10 00 00 give 0x100000, or 1048576.
        return (uint32_t { bytes[0] } << 24) | (uint32_t { bytes[1] } << 16) | (uint32_t { bytes[2] } << 8) | bytes[3];
    }

    // Starts or stops the device itself, as opposed to the host-side stream engine. It does
    // nothing when a device without fixed registers has no node map.
    void acquisition(bool start)
    {
        if (model_registers_) {
            write_be32(kModelAcquisitionRegister, start ? 1 : 0);
        } else if (features_) {
            features_->execute(start ? "AcquisitionStart" : "AcquisitionStop");
        }
    }

    // Opens the stream, writes its port settings, then announces and queues all buffers before
    // grabbing begins. Every exit after buffers exist revokes them; closing the stream is left to
    // TestDEV.
    void TestStream_UserDriver(const char* stream_id)
    {
        if (cti_.DevOpenDataStream(dev_, stream_id, &ds_) != GC_ERR_SUCCESS) {
            ds_ = nullptr;
            std::cout << "DevOpenDataStream Error!" << std::endl;
            return;
        }
        write_stream_port(552, 560, 2);
        write_stream_port(556, 8240, 2);
        write_stream_port(560, 256, 2);
        write_stream_port(36, 1024, 4);
        const uint64_t payload = payload_size();
        std::cout << "payloadSize:" << payload << std::endl;
        for (int i = 0; i < kBuffers; ++i) {
            BUFFER b;
            // The producer allocates the memory, and the loop index travels along as the buffer's
            // private pointer.
            if (cti_.DSAllocAndAnnounceBuffer(
                    ds_, payload, reinterpret_cast<void*>(static_cast<intptr_t>(i)), &b.handle)
                != GC_ERR_SUCCESS) {
                std::cout << "DSAnnounceBuffer Error!" << std::endl;
                RevokeBuffers();
                return;
            }
            // Recorded before queueing, so that RevokeBuffers() also covers a buffer whose
            // DSQueueBuffer call fails.
            buffers_.push_back(b);
            if (cti_.DSQueueBuffer(ds_, b.handle) != GC_ERR_SUCCESS) {
                std::cout << "DSQueueBuffer Error!" << std::endl;
                RevokeBuffers();
                return;
            }
        }
        TestStream2();
        RevokeBuffers();
    }

    // Carries on after a failed revoke so the remaining buffers get their turn, and empties the
    // list so the next stream starts without stale handles.
    void RevokeBuffers()
    {
        for (auto& b : buffers_) {
            if (cti_.DSRevokeBuffer(ds_, b.handle, nullptr, nullptr) != GC_ERR_SUCCESS) {
                std::cout << "DSRevokeBuffer Error!" << std::endl;
            }
        }
        buffers_.clear();
    }

    // Grabs on a second thread while this one waits for a key. The event is registered and the
    // host engine started before the device is told to send, so early frames find a receiver;
    // shutdown stops the device before the engine.
    void TestStream2()
    {
        std::cout << "TestStream2()" << std::endl;
        cti_.GCRegisterEvent(ds_, EVENT_NEW_BUFFER, &event_);
        const GC_ERROR started = cti_.DSStartAcquisition(ds_, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE);
        if (started != GC_ERR_SUCCESS) {
            std::cout << "start grab error:" << started << std::endl;
            return;
        }
        std::cout << "DSStartAcquisition:" << 0 << std::endl;
        acquisition(true);
        std::atomic<bool> stop { false };
        // Capturing by reference is valid because the thread is joined before stop goes out of
        // scope.
        std::thread grabber([&] {
            while (!stop && TestGrab2()) { }
        });
        // Any non-blank character ends the grab, and so does end of input.
        read_choice();
        stop = true;
        // Can wait for up to one EventGetData timeout, since stop is tested only between calls.
        // Joining first keeps event_ and the buffers in place while the grabber uses them.
        grabber.join();
        acquisition(false);
        cti_.DSStopAcquisition(ds_, ACQ_STOP_FLAGS_DEFAULT);
        cti_.GCUnregisterEvent(ds_, EVENT_NEW_BUFFER);
        event_ = nullptr;
    }

    // Handles one event and tells the loop whether to continue. Timeouts and other errors are
    // printed and polling goes on; only GC_ERR_NOT_AVAILABLE ends the thread.
    bool TestGrab2()
    {
        EVENT_NEW_BUFFER_DATA data {};
        size_t size = sizeof data;
        const GC_ERROR result = cti_.EventGetData(event_, &data, &size, 2000);
        if (result == GC_ERR_SUCCESS) {
            ShowGrabResult(data.BufferHandle);
            // Queued again only after its details are printed, because from here on the producer
            // may refill it.
            cti_.DSQueueBuffer(ds_, data.BufferHandle);
            return true;
        }
        std::cout << "Grab Error:" << result << std::endl;
        return result != GC_ERR_NOT_AVAILABLE;
    }

    // T has to match the width of the item's GenTL type, for example uint8_t for the one-byte
    // booleans, since its size is what the producer is told it may write.
    template <typename T> T info(BUFFER_HANDLE buffer, int32_t item)
    {
        T value {};
        size_t size = sizeof value;
        INFO_DATATYPE type = 0;
        cti_.DSGetBufferInfo(ds_, buffer, item, &type, &value, &size);
        return value;
    }

    // An incomplete frame is reported by its id alone; geometry, sizes and chunks are printed only
    // for complete ones.
    void ShowGrabResult(BUFFER_HANDLE buffer)
    {
        const auto frame_id = info<uint64_t>(buffer, BUFFER_INFO_FRAMEID);
        if (info<uint8_t>(buffer, BUFFER_INFO_IS_INCOMPLETE) != 0) {
            std::cout << "Grab Error, Incomplete:" << frame_id << std::endl;
            return;
        }
        std::cout << "frameID: " << frame_id << "; w: " << info<uint64_t>(buffer, BUFFER_INFO_WIDTH)
                  << "; h: " << info<uint64_t>(buffer, BUFFER_INFO_HEIGHT)
                  << "; pixelFormat: " << info<uint64_t>(buffer, BUFFER_INFO_PIXELFORMAT)
                  << "; pBuf: " << info<void*>(buffer, BUFFER_INFO_BASE)
                  << "; m_rawBufSize: " << info<uint64_t>(buffer, BUFFER_INFO_SIZE)
                  << "; m_filledSize: " << info<uint64_t>(buffer, BUFFER_INFO_SIZE_FILLED)
                  << "; m_offsetX: " << info<uint64_t>(buffer, BUFFER_INFO_XOFFSET)
                  << "; m_offsetY: " << info<uint64_t>(buffer, BUFFER_INFO_YOFFSET)
                  << "; m_paddingX: " << info<uint64_t>(buffer, BUFFER_INFO_XPADDING)
                  << "; m_paddingY: " << info<uint64_t>(buffer, BUFFER_INFO_YPADDING)
                  << "; m_timestamp: " << info<uint64_t>(buffer, BUFFER_INFO_TIMESTAMP);
        if (info<uint8_t>(buffer, BUFFER_INFO_CONTAINS_CHUNKDATA) != 0) {
            GetChunkData(buffer);
        }
        std::cout << std::endl;
    }

    // Asks twice: a null array first yields the number of chunks, then a vector of that size
    // receives them.
    void GetChunkData(BUFFER_HANDLE buffer)
    {
        size_t count = 0;
        cti_.DSGetBufferChunkData(ds_, buffer, nullptr, &count);
        // The upper limit keeps a count supplied by the producer from dictating a huge allocation.
        if (count == 0 || count > 4096) {
            return;
        }
        std::vector<SINGLE_CHUNK_DATA> chunks(count);
        if (cti_.DSGetBufferChunkData(ds_, buffer, chunks.data(), &count) != GC_ERR_SUCCESS) {
            return;
        }
        // The second call may change count, so the vector's own size bounds the loop as well.
        for (size_t i = 0; i < count && i < chunks.size(); ++i) {
            std::cout << "(" << chunks[i].ChunkOffset << "," << chunks[i].ChunkLength << ") ";
        }
    }

    // Borrowed, so the module has to stay loaded for as long as this object makes calls.
    CCtiModule& cti_;
    TL_HANDLE tl_ = nullptr;
    IF_HANDLE if_ = nullptr;
    DEV_HANDLE dev_ = nullptr;
    PORT_HANDLE port_ = nullptr;
    DS_HANDLE ds_ = nullptr;
    EVENT_HANDLE event_ = nullptr;
    bool model_registers_ = false;
    std::unique_ptr<DeviceFeatures> features_;
    std::list<BUFFER> buffers_;
};

// A failed load needs no check here: the wrappers then return GC_ERR_ERROR, and run.test() reports
// the GCInitLib error. Handles are closed before unload() because closing them calls into the
// library.
void test(const std::string& path)
{
    CCtiModule cti;
    cti.init(path);
    CDynLoadTest run(cti);
    run.test();
    read_choice();
    run.CloseHandles();
    cti.unload();
}

} // namespace

int main()
{
    std::cout << "Hello World!\n";
    // The slash makes dlopen take this as a path relative to the working directory instead of
    // searching the library directories.
    test("./gevproducer.cti");
    return 0;
}
