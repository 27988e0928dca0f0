// The fakes the call-program fuzz targets share: an input reader, frames, register descriptions, cameras and
// the access layer that hands them out.
#pragma once

#include "device_access.h"
#include "fuzz_payload.h"

#include <GenApi/GenApi.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The opening of a fake camera's register description, with its model's name and the last group of its
// version's GUID; the camera's own nodes follow, then SDKFUZZ_DESCRIPTION_END.
#define SDKFUZZ_DESCRIPTION_BEGIN(model, version)                                                                      \
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"                                                                     \
    "<RegisterDescription ModelName=\"" model "\" VendorName=\"Lyx\" StandardNameSpace=\"None\"\n"                     \
    "    SchemaMajorVersion=\"1\" SchemaMinorVersion=\"1\" SchemaSubMinorVersion=\"0\"\n"                              \
    "    MajorVersion=\"1\" MinorVersion=\"0\" SubMinorVersion=\"0\"\n"                                                \
    "    ProductGuid=\"11111111-2222-3333-4444-555555555555\" VersionGuid=\"11111111-2222-3333-4444-" version "\"\n"   \
    "    xmlns=\"http://www.genicam.org/GenApi/Version_1_1\">\n"

// The grab switches of a 3D camera that the SDK reads and sets, all off.
#define SDKFUZZ_DESCRIPTION_GRAB_SWITCHES                                                                              \
    "  <Boolean Name=\"EnableExtraction\"><pValue>B1</pValue><OnValue>1</OnValue><OffValue>0</OffValue></Boolean>\n"   \
    "  <Boolean Name=\"EnableImage\"><pValue>B2</pValue><OnValue>1</OnValue><OffValue>0</OffValue></Boolean>\n"        \
    "  <Boolean Name=\"EnableCalibration\"><pValue>B3</pValue><OnValue>1</OnValue><OffValue>0</OffValue></Boolean>\n"  \
    "  <Boolean Name=\"BatchEnable\"><pValue>B4</pValue><OnValue>1</OnValue><OffValue>0</OffValue></Boolean>\n"        \
    "  <Integer Name=\"B1\"><Value>0</Value></Integer>\n"                                                              \
    "  <Integer Name=\"B2\"><Value>0</Value></Integer>\n"                                                              \
    "  <Integer Name=\"B3\"><Value>0</Value></Integer>\n"                                                              \
    "  <Integer Name=\"B4\"><Value>0</Value></Integer>\n"

// The device port every description ends with.
#define SDKFUZZ_DESCRIPTION_END                                                                                        \
    "  <Port Name=\"Device\"/>\n"                                                                                      \
    "</RegisterDescription>\n"

namespace sdkfuzz {

// The input read as a program: bytes and little-endian words, zeros once it has run out.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size)
        : m_data(data)
        , m_size(size)
    {
    }
    bool Empty() const { return m_at >= m_size; }
    // Past the end the position stays put, so a call sequence can go on reading zeros for as long
    // as it likes.
    std::uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    std::uint16_t U16() { return static_cast<std::uint16_t>(Byte() | (Byte() << 8)); }
    // The upper half is widened before the shift; as a plain int, a value of 0x8000 or more would
    // run into the sign bit.
    std::uint32_t U32() { return static_cast<std::uint32_t>(U16() | (static_cast<std::uint32_t>(U16()) << 16)); }
    std::vector<std::uint8_t> Bytes(std::size_t most)
    {
        // Unlike Byte, this does not fill up with zeros: with 5 bytes left a request for 24
        // returns 5, and a caller that needs the full length must resize. The inner minimum keeps
        // the subtraction from going below zero.
        const std::size_t n = std::min<std::size_t>(most, m_size - std::min(m_at, m_size));
        std::vector<std::uint8_t> bytes(m_data + m_at, m_data + m_at + n);
        m_at += n;
        return bytes;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

// A frame as the camera hands it over; the checks of handing out and release are its own.
class Frame final : public RODIDEZORI::IImage {
public:
    // Starts without bytes, so GetPayloadBuf answers null until they are filled in, although width
    // and height are 1.
    Frame() = default;
    // One byte a pixel, all zero.
    Frame(std::uint64_t frameId, std::size_t w, std::size_t h)
        : id(frameId)
        , width(w)
        , height(h)
        , bytes(w * h)
    {
    }
    bool IsComplete() override { return complete; }
    std::size_t GetPayloadType() override { return 1; }
    // Null rather than a pointer to nothing when width or height is 0. GetImageData gives the same
    // answer.
    void* GetPayloadBuf() override { return bytes.empty() ? nullptr : bytes.data(); }
    std::size_t GetPayloadSize() override { return bytes.size(); }
    bool IsImagePresent() override { return true; }
    std::uint64_t GetImageFrameId() override { return id; }
    std::size_t GetImageOffset() override { return 0; }
    std::size_t GetImageWidth() override { return width; }
    std::size_t GetImageHeight() override { return height; }
    std::uint64_t GetPixelFormat() override { return pixelFormat; }
    std::size_t GetOffsetX() override { return 0; }
    std::size_t GetOffsetY() override { return 0; }
    std::size_t GetPaddingX() override { return 0; }
    std::size_t GetPaddingY() override { return 0; }
    std::list<RODIDEZORI::IChunk*> GetChunks() override
    {
        std::list<RODIDEZORI::IChunk*> list;
        for (auto& chunk : chunks) {
            // The list has plain pointers in the order the chunks were added. The frame still owns
            // them, so they are valid only as long as it lives.
            list.push_back(chunk.get());
        }
        return list;
    }
    std::uint64_t GetTimeStamp() override { return id; }
    std::uint64_t GetImageDepth() override { return 8; }
    std::uint64_t GetImageChannel() override { return 1; }
    // One byte a pixel and no padding, so a row's step equals its width.
    std::uint64_t GetImageStep() override { return width; }
    void* GetImageData() override { return GetPayloadBuf(); }
    void SetTag(void* value) override { tag = value; }
    void* GetTag() override { return tag; }
    void Release() override
    {
        // A release of a frame the camera never gave out is an error of its own, reported here at
        // once.
        SDKFUZZ_CHECK(delivered.load());
        // Counts and frees nothing: the frame belongs to whoever made it, who can still read the
        // count afterwards. A second release brings it to 2 and fails on the spot.
        SDKFUZZ_CHECK(++releases == 1);
    }

    // A payload the SDK gives the customer: delivered by the camera, not given back, not handed out before.
    void HandOut()
    {
        SDKFUZZ_CHECK(delivered.load());
        SDKFUZZ_CHECK(releases.load() == 0);
        // The exchange sets the flag and tests its old value in one step, so of two threads
        // handing out the same frame at once, one fails.
        SDKFUZZ_CHECK(!handedOut.exchange(true));
    }

    std::uint64_t id = 0;
    std::size_t width = 1, height = 1;
    std::uint64_t pixelFormat = 0x01080001;
    std::vector<std::uint8_t> bytes;
    std::vector<std::unique_ptr<Chunk>> chunks;
    bool complete = true;
    std::atomic<void*> tag { nullptr };
    // Set by FuzzCamera::GrabImage; Release and HandOut both insist on it.
    std::atomic<bool> delivered { false };
    std::atomic<bool> handedOut { false };
    std::atomic<int> releases { 0 };
};

// A register description given as text, with a node map of its own.
class TextXml final : public RODIDEZORI::IXml {
public:
    // Keeps the pointer, not the text, so the description must outlive this object and every later
    // Reload.
    explicit TextXml(const char* description)
        : m_description(description)
    {
        Reload();
    }
    void Reload()
    {
        // A fresh map replaces the old one, which brings all node values back to those in the
        // description. Nodes fetched before belong to the old map and must not be used afterwards.
        m_map = GenApi::CNodeMapRef();
        m_map._LoadXMLFromString(m_description);
    }
    std::string GetFileName() override { return "fuzz.xml"; }
    std::string GetFileSuffix() override { return "xml"; }
    std::string GetFileContent() override { return m_description; }
    GenApi::INodeMap* GetNodeMap() override { return m_map._Ptr; }

private:
    const char* m_description;
    GenApi::CNodeMapRef m_map;
};

// A camera whose frames come from the program; a grab waits at most a millisecond for one. The results of
// opening, starting and grabbing and whether it answers are the program's to set; Reset clears them.
class FuzzCamera final : public RODIDEZORI::ICamera {
public:
    // Without an info the camera has no description of itself to give.
    FuzzCamera(const char* description, std::uint64_t buffers, RODIDEZORI::ICameraInfo* cameraInfo = nullptr)
        : info(cameraInfo)
        , bufferCount(buffers)
        , remote(description)
        , local(description)
        , m_buffers(buffers)
    {
    }
    int Open(RODIDEZORI::DEVICE_OPEN_MODE) override
    {
        // A set failure leaves the state as it was. Success also puts a camera that was set
        // offline back online.
        if (openResult == 0) {
            open = true;
            online = true;
        }
        return openResult;
    }
    void Close() override
    {
        // The grab ends first, which wakes a GrabImage that is still waiting.
        StopGrab();
        open = false;
    }
    bool IsOpen() override { return open; }
    bool IsOnline() override { return open && online; }
    void SetAnnounceBufCount(std::uint64_t count) override { bufferCount = count; }
    std::uint64_t GetAnnounceBufCount() override { return bufferCount; }
    int StartGrab(RODIDEZORI::GRAB_STRATEGY, std::uint64_t) override
    {
        // Does not ask whether the camera is open; that order is left to the caller. Frames pushed
        // earlier are still in the queue and come first.
        if (startResult == 0) {
            grabbing = true;
        }
        return startResult;
    }
    void StopGrab() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Changed under the mutex, so a grab cannot test the flag, miss the notification and then
        // go to sleep. Queued frames stay for the next start.
        grabbing = false;
        m_changed.notify_all();
    }
    bool IsGrabbing() override { return grabbing; }
    int GrabImage(RODIDEZORI::IImage** image, std::uint64_t timeoutMs) override
    {
        *image = nullptr;
        std::unique_lock<std::mutex> lock(m_mutex);
        // A stopped camera answers -2 even if a grab result is set; the set result in turn hides
        // any queued frame.
        if (!grabbing) {
            return -2;
        }
        if (grabResult != 0) {
            return grabResult;
        }
        // Longer time-outs are cut to one millisecond: 1000 becomes 1, and 0 only looks at the
        // queue.
        const auto wait = std::chrono::milliseconds(std::min<std::uint64_t>(timeoutMs, 1));
        m_changed.wait_for(lock, wait, [&] { return !m_queue.empty() || !grabbing; });
        // Decided by the queue and not by the flag, so a frame that is there is still delivered if
        // the grab was stopped during the wait. With neither a frame nor a stop in time, the
        // answer is -11 too.
        if (m_queue.empty()) {
            return -11;
        }
        Frame* frame = m_queue.front();
        m_queue.pop_front();
        // Marked before the caller gets the pointer, since Release may follow at once and checks
        // the mark.
        frame->delivered = true;
        *image = frame;
        return 0;
    }
    // Leaves the queue alone, so a frame pushed before this call can still be delivered after it.
    void ClearImageBuffer() override { }
    RODIDEZORI::ICameraInfo* GetCameraInfo() override { return info; }
    RODIDEZORI::IXml* GetTLXml() override { return nullptr; }
    RODIDEZORI::IXml* GetIFXml() override { return nullptr; }
    RODIDEZORI::IXml* GetDEVXml() override { return &local; }
    RODIDEZORI::IXml* GetRMXml() override { return &remote; }
    RODIDEZORI::IXml* GetDSXml() override { return nullptr; }
    bool IsCLCamOnline() override { return false; }
    int SetCLParam(const char*, const char*) override { return -1; }
    int RegisterNotify(RODIDEZORI::NOTIFY_SRC, RODIDEZORI::NOTIFY_TYPE, RODIDEZORI::INotify*) override { return 0; }
    void RegisterEventListener(RODIDEZORI::IEvent*) override { }
    // Nothing is freed, so the same camera can be opened again by a later user.
    void Release() override { }

    void Push(Frame* frame)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The queue does not own the frame: it must stay alive until it has been delivered and
        // released, or until Reset.
        m_queue.push_back(frame);
        m_changed.notify_all();
    }
    void Reset()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Frames are dropped without a release, which fits them never having been delivered.
        // Nothing is read through the pointers, so the frames may be gone already.
        m_queue.clear();
        open = grabbing = false;
        online = true;
        openResult = startResult = grabResult = 0;
        // Undoes SetAnnounceBufCount with the count given at construction.
        bufferCount = m_buffers;
        // Only this description is loaded again; the local one keeps what was written to it.
        remote.Reload();
    }

    RODIDEZORI::ICameraInfo* const info;
    std::atomic<bool> open { false };
    // True from the start, yet IsOnline also needs the camera to be open.
    std::atomic<bool> online { true };
    std::atomic<bool> grabbing { false };
    std::atomic<int> openResult { 0 };
    std::atomic<int> startResult { 0 };
    std::atomic<int> grabResult { 0 };
    std::atomic<std::uint64_t> bufferCount;
    TextXml remote;
    TextXml local;

private:
    const std::uint64_t m_buffers;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // Guarded by m_mutex, like the waits on m_changed; first pushed, first delivered.
    std::deque<Frame*> m_queue;
};

// The access layer over fixed cameras, each reached by its serial number, its description, or both.
class FuzzAccess final : public LYXSDK::DeviceAccess {
public:
    struct Entry {
        // Null where the camera is not to be found that way.
        const char* serial;
        RODIDEZORI::ICameraInfo* info;
        RODIDEZORI::ICamera* camera;
    };
    // The entries are copied, but the strings, infos and cameras behind them are not and must
    // outlive this object.
    FuzzAccess(std::initializer_list<Entry> entries)
        : m_entries(entries)
    {
    }
    void Init() override { }
    void UnInit() override { }
    // Discovery finds nothing, so a caller must already have an info or a serial number to reach a
    // camera.
    std::list<RODIDEZORI::ICameraInfo*> Discovery() override { return {}; }
    std::list<RODIDEZORI::ICameraInfo*> DiscoveryByTLType(std::uint64_t) override { return {}; }
    RODIDEZORI::ICamera* CreateCamera(RODIDEZORI::ICameraInfo* info) override
    {
        for (const Entry& entry : m_entries) {
            // Compared by address, so an info with equal contents but at another place finds
            // nothing. The null test keeps a null argument from matching an entry without an info.
            if (entry.info != nullptr && entry.info == info) {
                // The same object each time, not a new camera: two users of one info share its
                // state and its queue.
                return entry.camera;
            }
        }
        return nullptr;
    }
    RODIDEZORI::ICamera* CreateCameraBySN(const char* serial) override
    {
        for (const Entry& entry : m_entries) {
            // The entry's null is tested before strcmp, which needs two real strings; the argument
            // must not be null either.
            if (entry.serial != nullptr && std::strcmp(serial, entry.serial) == 0) {
                return entry.camera;
            }
        }
        return nullptr;
    }
    std::list<std::string> GetCLProtocols() override { return {}; }
    std::list<std::string> GetCLSerials() override { return {}; }
    long SetCameraIP(const std::string&, const std::string&, const std::string&, const std::string&, bool) override
    {
        return -1;
    }

private:
    std::vector<Entry> m_entries;
};

} // namespace sdkfuzz
