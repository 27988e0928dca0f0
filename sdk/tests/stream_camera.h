// A connection whose stream hands out scripted frames with chunk data, and the descriptions of its two modules.
#pragma once

#include "camera_fixture.h"

#include <RODIDEZORI/interfaces.h>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sdktest {

// Frames handed out by the stream and given back; a frame released twice fails the test.
struct Ledger {
    // Raised when GrabImage hands a frame out, not when it is pushed, so scripted frames that
    // nobody takes never count as outstanding. Atomic because frames may be released on another
    // thread than the one that grabs.
    std::atomic<int> made { 0 };
    std::atomic<int> released { 0 };
    // Two separate reads, so the difference is exact only while no thread is grabbing or
    // releasing.
    int Outstanding() const { return made - released; }
};

// A view that owns nothing: the bytes must outlive it, whether the frame or the test holds them.
class DataChunk final : public RODIDEZORI::IChunk {
public:
    DataChunk(const std::uint8_t* data, std::size_t length)
        : m_data(data)
        , m_length(length)
    {
    }
    std::uint64_t GetID() override { return 0; }
    // The interface wants a mutable pointer. Borrowed bytes may really be constant, so callers
    // must only read through it.
    void* GetData() override { return const_cast<std::uint8_t*>(m_data); }
    std::size_t GetLength() override { return m_length; }

private:
    const std::uint8_t* m_data;
    std::size_t m_length;
};

// One frame: grey pixels of a given size and chunks over bytes the frame owns or borrows.
class StreamFrame final : public RODIDEZORI::IImage {
public:
    StreamFrame(Ledger& ledger, std::uint64_t id)
        : m_ledger(ledger)
        , m_id(id)
    {
    }

    // Chunk bytes kept by the frame; a null data pointer makes a chunk without data.
    StreamFrame& Chunk(std::vector<std::uint8_t> bytes)
    {
        // The chunk below keeps a raw pointer to these bytes. Adding to the end of a deque does
        // not move its existing elements, so earlier chunks stay valid as more are added.
        m_owned.push_back(std::move(bytes));
        m_chunks.emplace_back(m_owned.back().data(), m_owned.back().size());
        return *this;
    }
    StreamFrame& BorrowedChunk(const std::uint8_t* data, std::size_t length)
    {
        // The bytes are not copied, so the caller keeps them alive as long as the frame is in use.
        // Pointer and length are passed on unchecked, which allows a null pointer with a non-zero
        // length.
        m_chunks.emplace_back(data, length);
        return *this;
    }
    StreamFrame& Pixels(std::size_t width, std::size_t height, std::uint8_t first)
    {
        m_width = width;
        m_height = height;
        m_pixels.resize(width * height);
        for (std::size_t i = 0; i < m_pixels.size(); ++i) {
            // One byte per pixel in a rising pattern that wraps at 256: a 4 by 2 frame starting at
            // 250 holds 250 to 255, then 0 and 1.
            m_pixels[i] = static_cast<std::uint8_t>(first + i);
        }
        return *this;
    }

    bool complete = true;

    bool IsComplete() override { return complete; }
    std::size_t GetPayloadType() override { return 1; }
    void* GetPayloadBuf() override { return m_pixels.data(); }
    std::size_t GetPayloadSize() override { return m_pixels.size(); }
    bool IsImagePresent() override { return true; }
    std::uint64_t GetImageFrameId() override { return m_id; }
    std::size_t GetImageOffset() override { return 0; }
    std::size_t GetImageWidth() override { return m_width; }
    std::size_t GetImageHeight() override { return m_height; }
    std::uint64_t GetPixelFormat() override { return 0x01080001; }
    std::size_t GetOffsetX() override { return 0; }
    std::size_t GetOffsetY() override { return 0; }
    std::size_t GetPaddingX() override { return 0; }
    std::size_t GetPaddingY() override { return 0; }
    std::list<RODIDEZORI::IChunk*> GetChunks() override
    {
        // The list is new on each call, but its pointers lead to the frame's own chunks and are
        // good only while the frame exists.
        std::list<RODIDEZORI::IChunk*> chunks;
        for (DataChunk& chunk : m_chunks) {
            chunks.push_back(&chunk);
        }
        return chunks;
    }
    std::uint64_t GetTimeStamp() override { return 0; }
    std::uint64_t GetImageDepth() override { return 8; }
    std::uint64_t GetImageChannel() override { return 1; }
    // Equals the width because a pixel is one byte and rows have no padding.
    std::uint64_t GetImageStep() override { return m_width; }
    // A frame built without Pixels reports no image data, although IsImagePresent still says true.
    void* GetImageData() override { return m_pixels.empty() ? nullptr : m_pixels.data(); }
    void SetTag(void*) override { }
    void* GetTag() override { return nullptr; }
    void Release() override
    {
        // The exchange sets the flag and returns its old value in one step, so of two releases,
        // even on two threads, exactly one sees it already set. The frame is not destroyed here;
        // the camera keeps it, which is what lets a late second release be noticed at all.
        EXPECT_FALSE(m_released.exchange(true)) << "frame " << m_id << " released twice";
        ++m_ledger.released;
    }

private:
    Ledger& m_ledger;
    std::uint64_t m_id;
    std::size_t m_width = 0;
    std::size_t m_height = 0;
    std::vector<std::uint8_t> m_pixels;
    std::deque<std::vector<std::uint8_t>> m_owned;
    std::deque<DataChunk> m_chunks;
    std::atomic<bool> m_released { false };
};

// A connection whose GrabImage takes the next scripted step and otherwise waits until one is pushed, the
// stream stops or the grab's time-out passes, then answers -11 as the layer does.
class StreamCamera final : public RODIDEZORI::ICamera {
public:
    StreamCamera(const char* remote, const char* device)
        : m_remote(remote)
        , m_device(device)
    {
    }
    // Frames taken from the stream must be given back before the camera is destroyed. The check
    // runs while all members, the ledger included, still exist.
    ~StreamCamera() { EXPECT_EQ(ledger.Outstanding(), 0) << "frames left outstanding"; }

    // Builds one frame of the stream, which joins the stream when the builder ends, complete with its parts.
    class FrameBuilder {
    public:
        FrameBuilder(StreamCamera& camera, StreamFrame& frame, int code)
            : m_camera(camera)
            , m_frame(frame)
            , m_code(code)
        {
        }
        // In a chain such as Push().Pixels(4, 2, 0).Chunk(...) the temporary builder lives to the
        // end of the statement, so a waiting grab cannot receive a half-built frame. A builder
        // kept in a named variable holds its frame back until the scope ends.
        ~FrameBuilder() { m_camera.Enqueue(m_frame, m_code); }
        // A copy would put the same frame into the stream a second time from its own destructor.
        FrameBuilder(const FrameBuilder&) = delete;
        FrameBuilder& operator=(const FrameBuilder&) = delete;

        FrameBuilder& Chunk(std::vector<std::uint8_t> bytes)
        {
            m_frame.Chunk(std::move(bytes));
            return *this;
        }
        FrameBuilder& BorrowedChunk(const std::uint8_t* data, std::size_t length)
        {
            m_frame.BorrowedChunk(data, length);
            return *this;
        }
        FrameBuilder& Pixels(std::size_t width, std::size_t height, std::uint8_t first)
        {
            m_frame.Pixels(width, height, first);
            return *this;
        }
        FrameBuilder& Incomplete()
        {
            m_frame.complete = false;
            return *this;
        }

    private:
        StreamCamera& m_camera;
        StreamFrame& m_frame;
        int m_code;
    };

    // A frame of the stream; the code is what GrabImage returns with it.
    FrameBuilder Push(int code = 0)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Ids start at 1. The builder is constructed straight in the caller, and its destructor
        // runs after this lock is gone, so Enqueue can take the same mutex without a deadlock. The
        // frame's place in the stream is fixed by Enqueue, not here.
        return FrameBuilder(*this, m_frames.emplace_back(ledger, ++m_nextId), code);
    }
    void Enqueue(StreamFrame& frame, int code)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_steps.push_back({ code, &frame });
        // Wakes all waiters because GrabImage and Drained share one condition variable with
        // different conditions.
        m_changed.notify_all();
    }
    // A failure without a frame.
    void PushCode(int code)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_steps.push_back({ code, nullptr });
        m_changed.notify_all();
    }
    // Waits until every pushed step was taken.
    bool Drained()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // An empty queue means that every step was taken, not that the receiver has finished with
        // the last frame. False is returned if steps remain after 20 seconds.
        return m_changed.wait_for(lock, std::chrono::seconds(20), [&] { return m_steps.empty(); });
    }
    int Grabs()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_grabs;
    }

    int Open(RODIDEZORI::DEVICE_OPEN_MODE) override
    {
        open = true;
        return 0;
    }
    void Close() override
    {
        open = false;
        // Closing also ends the acquisition, which wakes a GrabImage that is still waiting.
        StopGrab();
    }
    bool IsOpen() override { return open; }
    bool IsOnline() override { return true; }
    void SetAnnounceBufCount(std::uint64_t count) override { buffers = count; }
    std::uint64_t GetAnnounceBufCount() override { return buffers; }
    int StartGrab(RODIDEZORI::GRAB_STRATEGY, std::uint64_t) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        grabbing = true;
        return 0;
    }
    void StopGrab() override
    {
        // The flag changes under the mutex so that a grab between testing its condition and
        // falling asleep cannot miss the wake-up.
        std::lock_guard<std::mutex> lock(m_mutex);
        grabbing = false;
        m_changed.notify_all();
    }
    bool IsGrabbing() override { return grabbing; }
    int GrabImage(RODIDEZORI::IImage** image, std::uint64_t timeoutMs) override
    {
        *image = nullptr;
        std::unique_lock<std::mutex> lock(m_mutex);
        // Counts calls on entry, so grabs that end without a frame are included.
        ++m_grabs;
        // The time-out runs in real time, not on a manual clock. Stopping ends the wait early.
        m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return !m_steps.empty() || !grabbing; });
        // Only the queue decides, so steps already pushed are still handed out after StopGrab; a
        // time-out and a stop both end here when it is empty.
        if (m_steps.empty()) {
            return -11;
        }
        const Step step = m_steps.front();
        m_steps.pop_front();
        // Tells Drained that the queue has become shorter.
        m_changed.notify_all();
        if (step.frame != nullptr) {
            ++ledger.made;
        }
        *image = step.frame;
        // A frame can arrive together with a non-zero code. It was counted as made, so the
        // receiver has to release it in that case too.
        return step.code;
    }
    void ClearImageBuffer() override { }
    RODIDEZORI::ICameraInfo* GetCameraInfo() override { return &info; }
    // Only the device and remote maps are provided; the other three modules answer null, which
    // exercises the missing-map case.
    RODIDEZORI::IXml* GetTLXml() override { return nullptr; }
    RODIDEZORI::IXml* GetIFXml() override { return nullptr; }
    RODIDEZORI::IXml* GetDEVXml() override { return &m_device; }
    RODIDEZORI::IXml* GetRMXml() override { return &m_remote; }
    RODIDEZORI::IXml* GetDSXml() override { return nullptr; }
    bool IsCLCamOnline() override { return false; }
    int SetCLParam(const char*, const char*) override { return 0; }
    int RegisterNotify(RODIDEZORI::NOTIFY_SRC, RODIDEZORI::NOTIFY_TYPE, RODIDEZORI::INotify*) override { return 0; }
    void RegisterEventListener(RODIDEZORI::IEvent*) override { }
    // Does nothing, because the test owns this object and may still inspect it after the camera
    // under test has let go.
    void Release() override { }

    GenApi::INodeMap& Remote() { return *m_remote.GetNodeMap(); }
    GenApi::INodeMap& Device() { return *m_device.GetNodeMap(); }

    Ledger ledger;
    viewerlogic::testing::FakeInfo info;
    // Atomic because IsOpen and IsGrabbing read these flags without taking the mutex.
    std::atomic<bool> open { false };
    std::atomic<bool> grabbing { false };
    std::uint64_t buffers = 0;

private:
    struct Step {
        int code;
        StreamFrame* frame;
    };

    // Guards the steps, the frames, the id counter and the grab count.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Step> m_steps;
    // Keeps every frame until the camera is destroyed, since steps and receivers hold plain
    // pointers to them. A deque leaves those addresses unchanged as more frames are pushed.
    std::deque<StreamFrame> m_frames;
    std::uint64_t m_nextId = 0;
    int m_grabs = 0;
    DescriptionXml m_remote;
    DescriptionXml m_device;
};

} // namespace sdktest
