// Fakes of the camera layer's device info, connection and frames, with counted frame releases.
#pragma once

#include <GenApi/GenApi.h>
#include <RODIDEZORI/interfaces.h>
#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <lyx/clock.h>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace viewerlogic::testing {

// Counts frames handed out and released; a second release of one frame is a test failure.
struct FrameLedger {
    // Goes up when a frame is built and again when a buffer is reused, so it counts hand-outs, not
    // objects. Once `released` equals it, nobody holds a frame. Both are atomic because frames may
    // be released on a thread other than the one that grabs them.
    std::atomic<int> made { 0 };
    std::atomic<int> released { 0 };
};

// Carries metadata only: the buffer and data getters return null. Sizes assume one byte per pixel
// whatever format is passed in, so 100 x 10 has a payload of 1000 and a step of 100.
class FakeImage final : public RODIDEZORI::IImage {
public:
    FakeImage(FrameLedger& ledger, std::uint64_t id, std::size_t width, std::size_t height,
        std::uint64_t pixelFormat = 0x01080001)
        : m_ledger(ledger)
        , m_id(id)
        , m_width(width)
        , m_height(height)
        , m_pixelFormat(pixelFormat)
    {
        ++m_ledger.made;
    }
    bool IsComplete() override { return complete; }
    std::size_t GetPayloadType() override { return 1; }
    void* GetPayloadBuf() override { return nullptr; }
    std::size_t GetPayloadSize() override { return m_width * m_height; }
    bool IsImagePresent() override { return true; }
    std::uint64_t GetImageFrameId() override { return m_id; }
    std::size_t GetImageOffset() override { return 0; }
    std::size_t GetImageWidth() override { return m_width; }
    std::size_t GetImageHeight() override { return m_height; }
    std::uint64_t GetPixelFormat() override { return m_pixelFormat; }
    std::size_t GetOffsetX() override { return 0; }
    std::size_t GetOffsetY() override { return 0; }
    std::size_t GetPaddingX() override { return 0; }
    std::size_t GetPaddingY() override { return 0; }
    std::list<RODIDEZORI::IChunk*> GetChunks() override { return {}; }
    std::uint64_t GetTimeStamp() override { return 0; }
    std::uint64_t GetImageDepth() override { return 8; }
    std::uint64_t GetImageChannel() override { return 1; }
    std::uint64_t GetImageStep() override { return m_width; }
    void* GetImageData() override { return nullptr; }
    void SetTag(void*) override { }
    void* GetTag() override { return nullptr; }
    void Release() override
    {
        // The flag set here is also what lets Reuse take the frame again.
        EXPECT_FALSE(m_released.exchange(true)) << "frame " << m_id << " released twice";
        ++m_ledger.released;
    }
    // Hands the frame out again under a new id once it came back, as a producer requeues its buffer.
    bool Reuse(std::uint64_t id)
    {
        // A frame still held is left alone, id included, and the caller has to find or make
        // another.
        if (!m_released.load()) {
            return false;
        }
        m_id = id;
        complete = true;
        ++m_ledger.made;
        // Cleared last, when the frame already carries its new id; from here on exactly one more
        // Release is due.
        m_released = false;
        return true;
    }

    // A plain bool that the camera sets after construction, so it has to be final before the frame
    // goes to another thread.
    bool complete = true;

private:
    FrameLedger& m_ledger;
    std::uint64_t m_id;
    std::size_t m_width;
    std::size_t m_height;
    std::uint64_t m_pixelFormat;
    std::atomic<bool> m_released { false };
};

// Answers from public fields that a test fills in. The text getters return pointers into those
// strings, so changing a field can invalidate a pointer handed out before.
class FakeInfo final : public RODIDEZORI::ICameraInfo {
public:
    RODIDEZORI::TL_TYPE GetTLType() override { return tlType; }
    RODIDEZORI::DEVICE_STATUS GetAccessStatus() override { return status; }
    // The id and the serial number are the same text, so a test cannot tell by value which of the
    // two was used.
    const char* GetID() override { return serial.c_str(); }
    const char* GetSN() override { return serial.c_str(); }
    const char* GetManufacture() override { return manufacturer.c_str(); }
    const char* GetModel() override { return model.c_str(); }
    const char* GetDisplayName() override { return model.c_str(); }
    const char* GetUserDefineName() override { return userName.c_str(); }
    const char* GetVersion() override { return version.c_str(); }
    std::int64_t GetTimestampFrequency() override { return 0; }
    const char* GetExInfo(RODIDEZORI::EX_INFOID id) override
    {
        const auto it = exInfo.find(id);
        // An id without an entry gives null, while an entry holding an empty string gives a valid
        // pointer to empty text.
        return it != exInfo.end() ? it->second.c_str() : nullptr;
    }
    // Only counts. The object is owned by whoever declared it, for FakeCamera as a member, so
    // nothing is freed.
    void Release() override { ++releases; }

    RODIDEZORI::TL_TYPE tlType = RODIDEZORI::TL_GEV;
    RODIDEZORI::DEVICE_STATUS status = RODIDEZORI::DEVICE_STATUS_READWRITE;
    std::string serial = "S1";
    std::string manufacturer = "Lyx";
    std::string model = "M1";
    std::string userName;
    std::string version = "1.0";
    std::map<RODIDEZORI::EX_INFOID, std::string> exInfo;
    std::atomic<int> releases { 0 };
};

// The smallest useful node map: one integer whose value stands in the description itself, so it
// can be read and written without a port to a device.
constexpr char kRemoteDescription[] = R"(<?xml version="1.0" encoding="utf-8"?>
<RegisterDescription ModelName="Fake" VendorName="Lyx" StandardNameSpace="None"
    SchemaMajorVersion="1" SchemaMinorVersion="1" SchemaSubMinorVersion="0"
    MajorVersion="1" MinorVersion="0" SubMinorVersion="0"
    ProductGuid="11111111-2222-3333-4444-555555555555" VersionGuid="11111111-2222-3333-4444-666666666666"
    xmlns="http://www.genicam.org/GenApi/Version_1_1">
  <Category Name="Root"><pFeature>Width</pFeature></Category>
  <Integer Name="Width"><Value>640</Value><Min>16</Min><Max>4096</Max><Inc>16</Inc></Integer>
</RegisterDescription>
)";

class FakeXml final : public RODIDEZORI::IXml {
public:
    FakeXml() { m_map._LoadXMLFromString(kRemoteDescription); }
    std::string GetFileName() override { return "fake.xml"; }
    std::string GetFileSuffix() override { return "xml"; }
    std::string GetFileContent() override { return kRemoteDescription; }
    // The map belongs to this object and must not be used after it is gone.
    GenApi::INodeMap* GetNodeMap() override { return m_map._Ptr; }

private:
    GenApi::CNodeMapRef m_map;
};

// A connection whose stream advances the manual clock by one frame interval per frame, so the
// camera's statistics see an exact frame rate. After `frameBudget` frames it times out.
class FakeCamera final : public RODIDEZORI::ICamera {
public:
    FakeCamera(lyx::ManualClock& clock, FrameLedger& ledger)
        : m_clock(clock)
        , m_ledger(ledger)
    {
    }

    int Open(RODIDEZORI::DEVICE_OPEN_MODE) override
    {
        // A non-zero openResult plays a refused connection: the code is returned and `open` keeps
        // its former state.
        if (openResult == 0) {
            open = true;
        }
        return openResult;
    }
    void Close() override
    {
        open = false;
        ++closes;
    }
    bool IsOpen() override { return open; }
    bool IsOnline() override { return online; }
    void SetAnnounceBufCount(std::uint64_t) override { }
    std::uint64_t GetAnnounceBufCount() override { return 0; }
    int StartGrab(RODIDEZORI::GRAB_STRATEGY, std::uint64_t limit) override
    {
        // The limit is recorded for the test to check but not obeyed; frameBudget alone ends the
        // stream. The served count is not reset either, so after 5 frames of a budget of 5 a
        // restart yields time-outs until the budget is raised.
        startLimit = limit;
        grabbing = true;
        return 0;
    }
    void StopGrab() override { grabbing = false; }
    bool IsGrabbing() override { return grabbing; }
    int GrabImage(RODIDEZORI::IImage** image, std::uint64_t timeoutMs) override
    {
        *image = nullptr;
        // Guards the served count and the frame store, which the test thread may query through
        // Served while another thread grabs.
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!grabbing || m_served >= frameBudget) {
            // Released before the sleep so that Served does not have to wait for it.
            lock.unlock();
            // Lets the test thread run instead of spinning through time-outs.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // The whole time-out passes on the manual clock though only about a millisecond passes
            // in reality: a wait of 1000 ms costs the test about 1 ms.
            m_clock.advance(std::chrono::milliseconds(timeoutMs));
            return -11;
        }
        // Takes the zero-based index, so the default numbers frames from 1. A function that skips
        // values imitates lost frames. Like grabResult, it runs with the mutex held and must not
        // call Served, which would lock it a second time.
        const std::uint64_t id = nextId(m_served);
        ++m_served;
        const int result = grabResult(m_served - 1);
        FakeImage* frame = nullptr;
        // With a ring of 3, the first three frames are new and fill slots 0 to 2. The fourth has
        // m_served at 4 and tries slot 4 % 3 = 1, the next ones slots 2 and 0. The size test comes
        // first because the slot must exist. If the slot is still held, a frame is added behind
        // the ring, and that one is never reused.
        if (reuseRing != 0 && m_frames.size() >= reuseRing && m_frames[m_served % reuseRing].Reuse(id)) {
            frame = &m_frames[m_served % reuseRing];
        } else {
            // A deque keeps references to its elements valid when it grows at the end, so frames
            // handed out earlier stay where they are.
            frame = &m_frames.emplace_back(m_ledger, id, 100, 10, pixelFormat);
        }
        // Any result hands out a frame, errors included, and it already counts as made, so the
        // receiver has to release it even when the code is not 0.
        frame->complete = result != kIncomplete;
        *image = frame;
        lock.unlock();
        // Moves the clock after the frame is counted: the default of 10000 microseconds amounts to
        // 100 frames per second.
        m_clock.advance(frameInterval);
        return result;
    }
    void ClearImageBuffer() override { }
    RODIDEZORI::ICameraInfo* GetCameraInfo() override { return &info; }
    RODIDEZORI::IXml* GetTLXml() override { return nullptr; }
    RODIDEZORI::IXml* GetIFXml() override { return nullptr; }
    RODIDEZORI::IXml* GetDEVXml() override { return nullptr; }
    // `remote` wins even when hasRemote is false; to imitate a camera without a description, leave
    // it null and clear hasRemote.
    RODIDEZORI::IXml* GetRMXml() override { return remote != nullptr ? remote : hasRemote ? &m_remote : nullptr; }
    RODIDEZORI::IXml* GetDSXml() override { return nullptr; }
    bool IsCLCamOnline() override { return false; }
    int SetCLParam(const char*, const char*) override { return 0; }
    int RegisterNotify(RODIDEZORI::NOTIFY_SRC, RODIDEZORI::NOTIFY_TYPE, RODIDEZORI::INotify*) override { return 0; }
    void RegisterEventListener(RODIDEZORI::IEvent*) override { }
    void Release() override { ++releases; }

    std::uint64_t Served()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_served;
    }

    int openResult = 0;
    bool hasRemote = true;
    // Another remote description in place of the built-in one.
    RODIDEZORI::IXml* remote = nullptr;
    std::atomic<bool> open { false };
    std::atomic<bool> online { true };
    std::atomic<bool> grabbing { false };
    std::atomic<int> closes { 0 };
    std::atomic<int> releases { 0 };
    std::atomic<std::uint64_t> startLimit { 0 };
    // With the default of 0 each grab times out. It is not atomic, so set it before another thread
    // starts grabbing.
    std::uint64_t frameBudget = 0;
    std::chrono::microseconds frameInterval { 10000 };
    // May change while frames are flowing, but only newly built frames take it up; a reused one
    // keeps the format it was made with.
    std::atomic<std::uint64_t> pixelFormat { 0x01080001 }; // Mono8
    std::function<std::uint64_t(std::uint64_t index)> nextId = [](std::uint64_t index) { return index + 1; };
    // The camera layer's code for a frame: kIncomplete hands out a frame marked incomplete with it.
    static constexpr int kIncomplete = -23;
    std::function<int(std::uint64_t index)> grabResult = [](std::uint64_t) { return 0; };
    // Non-zero: frames cycle through this many buffers, each handed out again once released (a new one
    // is made while the next is still held), as a producer's announced buffers do.
    std::size_t reuseRing = 0;
    FakeInfo info;

private:
    lyx::ManualClock& m_clock;
    FrameLedger& m_ledger;
    std::mutex m_mutex;
    std::uint64_t m_served = 0;
    // Owns the frames for the camera's lifetime. A frame pointer kept beyond that dangles, so
    // frames have to be released before the camera goes.
    std::deque<FakeImage> m_frames;
    FakeXml m_remote;
};

} // namespace viewerlogic::testing
