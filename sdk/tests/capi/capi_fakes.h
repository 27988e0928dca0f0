// Fakes behind the C API tests: payloads with real bytes and chunks, a scripted camera, files and bridge.
#pragma once

#include "c_global.h"
#include "fake_access.h"

#include <GenApi/GenApi.h>
#include <RODIDEZORI/interfaces.h>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <lyx/clock.h>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace capitest {

// Replaces what the C API reaches outside itself: frames with chunks, node maps, a camera, time,
// feature files and the recorder bridge. Environment ties the service fakes together into the
// DeviceServices that the registry is built on. Tests script the answers through plain fields
// before the call they govern, then read back the recorded arguments and counters. Frames, node
// maps and the recorder are lent as raw pointers and are not freed by the fakes' Release methods,
// so their owner must keep them alive while the code under test may use them.
class ByteChunk final : public RODIDEZORI::IChunk {
public:
    ByteChunk(std::uint64_t id, std::vector<std::uint8_t> bytes)
        : m_id(id)
        , m_bytes(std::move(bytes))
    {
    }
    std::uint64_t GetID() override { return m_id; }
    // An empty chunk reports null instead of whatever pointer an empty vector would give.
    void* GetData() override { return m_bytes.empty() ? nullptr : m_bytes.data(); }
    std::size_t GetLength() override { return m_bytes.size(); }

private:
    std::uint64_t m_id;
    std::vector<std::uint8_t> m_bytes;
};

// One frame: image bytes, chunks, the device tag; counts its releases.
class Payload final : public RODIDEZORI::IImage {
public:
    // Allocates three bytes a pixel whatever the format: the default 4 x 2 frame holds 24 bytes
    // although its Mono8 image fills 8. A test that needs an exact payload size assigns bytes
    // itself.
    Payload(std::size_t width = 4, std::size_t height = 2, std::uint64_t pixelFormat = 0x01080001)
        : width(width)
        , height(height)
        , pixelFormat(pixelFormat)
        , bytes(width * height * 3)
    {
    }
    // An id of 0 picks the next position counted from 1, so two chunks added without ids become 1
    // and 2. Ids are not checked for duplicates.
    void AddChunk(std::vector<std::uint8_t> data, std::uint64_t id = 0)
    {
        chunks.push_back(std::make_unique<ByteChunk>(id != 0 ? id : chunks.size() + 1, std::move(data)));
    }

    bool IsComplete() override { return true; }
    std::size_t GetPayloadType() override { return 1; }
    void* GetPayloadBuf() override { return bytes.data(); }
    // Counts from the start of the buffer, so the room left for the image is this size less
    // GetImageOffset().
    std::size_t GetPayloadSize() override { return bytes.size(); }
    bool IsImagePresent() override { return true; }
    std::uint64_t GetImageFrameId() override { return frameId; }
    std::size_t GetImageOffset() override { return imageOffset; }
    std::size_t GetImageWidth() override { return width; }
    std::size_t GetImageHeight() override { return height; }
    std::uint64_t GetPixelFormat() override { return pixelFormat; }
    std::size_t GetOffsetX() override { return 3; }
    std::size_t GetOffsetY() override { return 5; }
    std::size_t GetPaddingX() override { return 0; }
    std::size_t GetPaddingY() override { return 0; }
    // Builds a new list for each call. The pointers in it stay valid when more chunks are added,
    // because each chunk has its own allocation, but not beyond the payload's life.
    std::list<RODIDEZORI::IChunk*> GetChunks() override
    {
        std::list<RODIDEZORI::IChunk*> list;
        for (auto& chunk : chunks) {
            list.push_back(chunk.get());
        }
        return list;
    }
    std::uint64_t GetTimeStamp() override { return 777; }
    std::uint64_t GetImageDepth() override { return 8; }
    std::uint64_t GetImageChannel() override { return 1; }
    std::uint64_t GetImageStep() override { return width; }
    void* GetImageData() override { return bytes.data() + imageOffset; }
    void SetTag(void* value) override { tag = value; }
    void* GetTag() override { return tag; }
    // Frees nothing, as the test owns the payload; the count shows how often the code under test
    // gave the frame back.
    void Release() override { ++releases; }

    std::size_t width, height;
    std::uint64_t pixelFormat;
    std::uint64_t frameId = 1;
    std::size_t imageOffset = 0;
    std::vector<std::uint8_t> bytes;
    std::vector<std::unique_ptr<ByteChunk>> chunks;
    // The line-profile test casts this back to the CDevice that grabbed the frame.
    void* tag = nullptr;
    std::atomic<int> releases { 0 };
};

// A node map built from a register description text.
class TextXml final : public RODIDEZORI::IXml {
public:
    explicit TextXml(std::string xml)
        : m_xml(std::move(xml))
    {
        // Loads from the member because the parameter has been moved from. GenApi throws on a
        // malformed description, so a typing error in the text surfaces here.
        m_map._LoadXMLFromString(m_xml.c_str());
    }
    std::string GetFileName() override { return "test.xml"; }
    std::string GetFileSuffix() override { return "xml"; }
    std::string GetFileContent() override { return m_xml; }
    GenApi::INodeMap* GetNodeMap() override { return m_map._Ptr; }
    // The same map that GetNodeMap() hands to the API, so a value written through either side is
    // seen by the other.
    GenApi::INodeMap& Map() { return *m_map._Ptr; }

private:
    std::string m_xml;
    GenApi::CNodeMapRef m_map;
};

// A register description of the given feature elements under the usual header.
std::string Description(const std::string& body);

// A camera whose frames come from a queue; GrabImage waits for a frame, a stop or the timeout.
class ScriptedCamera final : public RODIDEZORI::ICamera {
public:
    // Counts the attempt even when openResult makes it fail; a failed open leaves the open and
    // online states as they were.
    int Open(RODIDEZORI::DEVICE_OPEN_MODE mode) override
    {
        openMode = mode;
        ++opens;
        if (openResult == 0) {
            open = true;
            online = true;
        }
        return openResult;
    }
    // Leaves online set; IsOnline() still answers false afterwards because it needs open as well.
    void Close() override
    {
        open = false;
        ++closes;
    }
    bool IsOpen() override { return open; }
    bool IsOnline() override
    {
        ++onlineProbes;
        return open && online;
    }
    void SetAnnounceBufCount(std::uint64_t count) override { bufferCount = count; }
    std::uint64_t GetAnnounceBufCount() override { return bufferCount; }
    // Records its arguments even when it fails, and enters the grabbing state only with a
    // startResult of 0.
    int StartGrab(RODIDEZORI::GRAB_STRATEGY strategy, std::uint64_t count) override
    {
        lastStrategy = strategy;
        lastCount = count;
        if (startResult == 0) {
            grabbing = true;
        }
        return startResult;
    }
    void StopGrab() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        grabbing = false;
        // Takes the next number from the shared counter, so the stop can be ordered against other
        // events numbered from it.
        stopSequence = ++sequence;
        // Queued under the same lock that ends grabbing, so a grab that is already waiting
        // receives it. Without a late frame the wake-up finds the wait's condition still false,
        // and that grab runs on to its timeout.
        if (lateFrame != nullptr) {
            m_frames.emplace_back(lateFrame, 0);
            lateFrame = nullptr;
        }
        m_changed.notify_all();
    }
    bool IsGrabbing() override { return grabbing; }
    int GrabImage(RODIDEZORI::IImage** image, std::uint64_t timeoutMs) override;
    void ClearImageBuffer() override { ++clears; }
    RODIDEZORI::ICameraInfo* GetCameraInfo() override { return nullptr; }
    RODIDEZORI::IXml* GetTLXml() override { return xml[2]; }
    RODIDEZORI::IXml* GetIFXml() override { return xml[3]; }
    RODIDEZORI::IXml* GetDEVXml() override { return xml[1]; }
    RODIDEZORI::IXml* GetRMXml() override { return xml[0]; }
    RODIDEZORI::IXml* GetDSXml() override { return xml[4]; }
    bool IsCLCamOnline() override { return clOnline; }
    int SetCLParam(const char* protocol, const char* port) override
    {
        // A null pointer can't become a std::string, so it is recorded as a marker text; this also
        // keeps null apart from an empty name.
        clCalls.emplace_back(protocol != nullptr ? protocol : "<null>", port != nullptr ? port : "<null>");
        return clResult;
    }
    int RegisterNotify(RODIDEZORI::NOTIFY_SRC, RODIDEZORI::NOTIFY_TYPE, RODIDEZORI::INotify*) override { return 0; }
    void RegisterEventListener(RODIDEZORI::IEvent* value) override { listener = value; }
    void Release() override { ++releases; }

    // Queues a frame; `result` is what GrabImage answers with it.
    void Push(Payload* payload, int result = 0);
    // Discards the queued frames without releasing them, so their release counts do not move.
    void Drain();
    // Makes the next GrabImage calls fail at once with this code (0 to stop).
    void FailWith(int code);
    // Threads inside GrabImage right now.
    int Waiting();
    // Blocks until at least n threads wait inside GrabImage, or returns false after ten seconds.
    // Calling it before a push or a stop makes sure that the grab is really blocked by then.
    bool WaitForWaiting(int n);

    std::atomic<bool> open { false };
    std::atomic<bool> online { true };
    std::atomic<bool> grabbing { false };
    std::atomic<bool> clOnline { false };
    int openResult = 0;
    int startResult = 0;
    int clResult = 0;
    std::atomic<int> opens { 0 };
    std::atomic<int> closes { 0 };
    std::atomic<int> releases { 0 };
    std::atomic<int> clears { 0 };
    std::atomic<int> grabCalls { 0 };
    std::atomic<int> onlineProbes { 0 }; // the register read of a real camera
    RODIDEZORI::DEVICE_OPEN_MODE openMode = RODIDEZORI::OPEN_CONTROL;
    RODIDEZORI::GRAB_STRATEGY lastStrategy = RODIDEZORI::GRAB_ONE_BY_ONE;
    std::uint64_t lastCount = 0;
    std::uint64_t lastTimeout = 0;
    std::uint64_t bufferCount = 3;
    // Slots by getter: 0 GetRMXml, 1 GetDEVXml, 2 GetTLXml, 3 GetIFXml, 4 GetDSXml. The camera
    // does not own them, and a slot left empty answers null.
    RODIDEZORI::IXml* xml[5] = {};
    std::vector<std::pair<std::string, std::string>> clCalls;
    RODIDEZORI::IEvent* listener = nullptr;
    // A frame that arrives while acquisition stops.
    Payload* lateFrame = nullptr;
    std::atomic<int> sequence { 0 };
    int stopSequence = 0;
    // When the last grab that delivered a frame came back, in the order of `sequence`.
    int grabReturnSequence = 0;

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::pair<Payload*, int>> m_frames;
    // 0 means no failure; another value is returned by each new GrabImage call until FailWith(0)
    // clears it.
    int m_failure = 0;
    int m_waiting = 0;
};

// Time that moves by exactly what its sleepers ask for, at once.
class SteppingClock final : public lyx::Clock {
public:
    time_point now() const override { return time_point(std::chrono::nanoseconds(m_now.load())); }
    // Moves time on by the full duration without blocking, even when a stop is requested, which
    // only turns the answer to false. Ten sleeps of 100 ms advance now() by one second at once.
    bool sleep_for(duration d, std::stop_token st = {}) override
    {
        m_now += std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
        ++sleeps;
        return !st.stop_requested();
    }
    std::atomic<int> sleeps { 0 };

private:
    std::atomic<std::int64_t> m_now { 0 };
};

// Touches no disk: it records what the feature calls pass on and answers from its fields. A path
// is readable when it is a key of the readable map, whatever value is stored there.
class FakeFiles final : public LYXSDK::capi::FeatureFileIo {
public:
    int Export(GenApi::INode* start, const char* path) override
    {
        // A null start node is recorded as an empty name.
        exported = start != nullptr ? start->GetName().c_str() : "";
        exportPath = path;
        return exportResult;
    }
    bool Readable(const char* path) override { return readable.count(path) != 0; }
    int Import(GenApi::INodeMap* map, const char*) override
    {
        imported = map;
        // Runs inside the import, so a test can look at the node map in the state the caller
        // prepared.
        if (onImport) {
            onImport();
        }
        return importResult;
    }

    std::string exported, exportPath;
    int exportResult = 0;
    std::map<std::string, int> readable;
    GenApi::INodeMap* imported = nullptr;
    std::function<void()> onImport;
    int importResult = 0;
};

class FakeRecorder final : public LyxIVideoRecorder {
public:
    bool StartRecording(
        const char* path, std::uint32_t w, std::uint32_t h, std::uint32_t rate, std::uint32_t q, bool colour) override
    {
        started.push_back({ path != nullptr ? path : "", w, h, rate, q, colour });
        return startAnswer;
    }
    // Sizes its copy from the latest start, so StartRecording must have been called before. A 4 x
    // 2 recording takes 8 bytes in mono and 24 in colour. The frame is kept even when writeAnswer
    // is false.
    bool WriteFrame(const std::uint8_t* frame) override
    {
        if (onWrite) {
            onWrite();
        }
        frames.emplace_back(
            frame, frame + started.back().width * started.back().height * (started.back().colour ? 3 : 1));
        return writeAnswer;
    }
    bool StopRecording() override
    {
        ++stops;
        return stopAnswer;
    }

    struct Start {
        std::string path;
        std::uint32_t width, height, rate, quality;
        bool colour;
    };
    std::vector<Start> started;
    std::vector<std::vector<std::uint8_t>> frames;
    // Runs as a frame is written, before the recorder takes its bytes.
    std::function<void()> onWrite;
    bool startAnswer = true;
    bool writeAnswer = true;
    bool stopAnswer = true;
    int stops = 0;
};

// Lends out its one embedded recorder, so what a test scripts there applies to whichever recording
// is started, and Release only checks the pointer and counts.
class FakeBridge final : public LYXSDK::capi::BridgeFunctions {
public:
    LyxIVideoRecorder* Create() override
    {
        // Counted before the availability check, so a refused request counts too.
        ++creations;
        return available ? &recorder : nullptr;
    }
    void Release(LyxIVideoRecorder* released) override
    {
        EXPECT_EQ(released, &recorder);
        ++releases;
    }
    unsigned int SaveImage(const char*, std::uint32_t rows, std::uint32_t cols, std::int64_t, const void*) override
    {
        savedRows = rows;
        savedCols = cols;
        return saveResult;
    }

    FakeRecorder recorder;
    bool available = true;
    int creations = 0;
    int releases = 0;
    std::uint32_t savedRows = 0, savedCols = 0;
    unsigned int saveResult = 0;
};

// What the test program's registry is built on.
struct Environment {
    sdktest::FakeAccess access;
    SteppingClock clock;
    FakeFiles files;
    FakeBridge bridge;
    // Declared after the fakes it is built from, since members are initialised in declaration
    // order.
    LYXSDK::capi::DeviceServices services { access, clock, files, bridge };
};
Environment& Env();

// A GigE record of that serial number.
_LYX_DEVICE_INFO_ GigeRecord(const char* serial, std::uint32_t devType = 2);

} // namespace capitest
