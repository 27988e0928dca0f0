// Test stand-ins: a release-counting frame and a recording viewer-logic service.
#pragma once

#include "RODIDEZORI/interfaces.h"
#include "imagewnd/image_wnd_service.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

namespace imagewnd_test {

// Counts the releases of every frame made from it; frames own their pixels.
struct ReleaseLog {
    // Frames may be released on another thread than the one that checks the log. The two counting
    // methods take this lock themselves; code that reads released directly has to take it while
    // frames can still be released.
    std::mutex mutex;
    std::vector<int> released; // frame numbers in release order
    // Goes by the number, not the object, so frames to be told apart need different numbers. 0
    // means that no release has happened yet.
    int count(int frame)
    {
        std::lock_guard lock(mutex);
        int n = 0;
        for (int f : released)
            n += f == frame;
        return n;
    }
    size_t total()
    {
        std::lock_guard lock(mutex);
        return released.size();
    }
};

// A frame lives on the heap and ends itself: Release logs its number and deletes it, and the
// private destructor rules out stack objects and a plain delete. After Release the pointer must
// not be used.
class FakeFrame final : public RODIDEZORI::IImage {
public:
    // The payload size is that of pixels and is not checked against width, height and format, so a
    // test can build a frame whose payload is too short.
    FakeFrame(ReleaseLog& log, int number, std::size_t width, std::size_t height, std::uint64_t format,
        std::vector<std::uint8_t> pixels, std::uint64_t channels = 1)
        : log_(log)
        , number_(number)
        , width_(width)
        , height_(height)
        , format_(format)
        , channels_(channels)
        , pixels_(std::move(pixels))
    {
    }
    // The defaults give 8 x 4 = 32 bytes of value 7. The caller holds the frame until someone
    // calls Release.
    static FakeFrame* mono8(ReleaseLog& log, int number, std::size_t w = 8, std::size_t h = 4, std::uint8_t v = 7)
    {
        return new FakeFrame(log, number, w, h, 0x01080001, std::vector<std::uint8_t>(w * h, v));
    }

    bool IsComplete() override { return true; }
    std::size_t GetPayloadType() override { return 1; }
    void* GetPayloadBuf() override { return pixels_.data(); }
    std::size_t GetPayloadSize() override { return pixels_.size(); }
    bool IsImagePresent() override { return true; }
    std::uint64_t GetImageFrameId() override { return std::uint64_t(number_); }
    std::size_t GetImageOffset() override { return 0; }
    std::size_t GetImageWidth() override { return width_; }
    std::size_t GetImageHeight() override { return height_; }
    std::uint64_t GetPixelFormat() override { return format_; }
    std::size_t GetOffsetX() override { return 0; }
    std::size_t GetOffsetY() override { return 0; }
    std::size_t GetPaddingX() override { return 0; }
    std::size_t GetPaddingY() override { return 0; }
    std::list<RODIDEZORI::IChunk*> GetChunks() override { return {}; }
    std::uint64_t GetTimeStamp() override { return 0; }
    // Stays 8 whatever pixel format was given; the format itself comes from GetPixelFormat.
    std::uint64_t GetImageDepth() override { return 8; }
    std::uint64_t GetImageChannel() override { return channels_; }
    // Counts pixels, not bytes: the width is returned for formats with several bytes per pixel
    // too.
    std::uint64_t GetImageStep() override { return width_; }
    void* GetImageData() override { return pixels_.data(); }
    void SetTag(void*) override { }
    void* GetTag() override { return nullptr; }
    void Release() override
    {
        {
            std::lock_guard lock(log_.mutex);
            // Must come before the delete, because log_ and number_ are members of this frame.
            log_.released.push_back(number_);
        }
        delete this;
    }

private:
    ~FakeFrame() = default;
    // Held by reference, so the log has to outlive its frames.
    ReleaseLog& log_;
    int number_;
    std::size_t width_, height_;
    std::uint64_t format_, channels_;
    std::vector<std::uint8_t> pixels_;
};

struct IntFeature {
    int value, min, max, inc;
};

class FakeService : public ImageWndService {
public:
    // Keyed by camera id and item; a missing entry reads as an empty string.
    std::map<std::pair<std::string, int>, std::string> info;
    // Calls to SetCameraInfo are only recorded here. They do not change info, so GetCameraInfo
    // keeps returning what the test put there.
    std::vector<std::tuple<std::string, int, std::string>> infoSet;
    std::vector<std::pair<int, std::string>> focus;
    std::vector<std::vector<int>> roiPos; // region, left, top, right, bottom
    std::map<std::string, IntFeature> features;
    std::map<int, std::string> params;
    ImageWndListeners registered;
    int unregistered = 0;

    // A camera that is opened and online.
    void open(const std::string& id, bool opened = true)
    {
        // With opened false only item 4 differs, which gives a camera that is present but not
        // opened.
        info[{ id, 0 }] = id;
        info[{ id, 3 }] = "1";
        info[{ id, 4 }] = opened ? "1" : "0";
    }

    std::string GetCameraInfo(const std::string& id, int item) override
    {
        auto it = info.find({ id, item });
        return it == info.end() ? std::string() : it->second;
    }
    int SetCameraInfo(const std::string& id, int item, const std::string& value) override
    {
        infoSet.emplace_back(id, item, value);
        return 0;
    }
    int SetFocus(ZuvozaVuv3::FOCUS_TYPE type, const std::string& id) override
    {
        focus.emplace_back(int(type), id);
        return 0;
    }
    int SetROIPos(const std::string&, int region, int l, int t, int r, int b) override
    {
        roiPos.push_back({ region, l, t, r, b });
        return 0;
    }
    std::string GetParamterInfo(int id) override
    {
        std::lock_guard lock(paramsMutex);
        // The test with count keeps operator[] from adding an empty entry for an unknown id.
        return params.count(id) ? params[id] : std::string();
    }
    // A change made while a saver runs; direct writes to `params` are for an idle saver only.
    void setParam(int id, const std::string& value)
    {
        std::lock_guard lock(paramsMutex);
        params[id] = value;
    }
    // Covers params only; the other containers are used without it.
    std::mutex paramsMutex;
    int GetIntNodeInfo(const std::string&, const std::string& name, int& value, int& min, int& max, int& inc) override
    {
        auto it = features.find(name);
        // An unknown feature returns -2 and leaves the four output values untouched.
        if (it == features.end())
            return -2;
        value = it->second.value;
        min = it->second.min;
        max = it->second.max;
        inc = it->second.inc;
        return 0;
    }
    void RegisterListeners(const ImageWndListeners& l) override { registered = l; }
    // Only counts the call; registered keeps its listeners, so a test can still reach them
    // afterwards.
    void UnRegisterListeners(const ImageWndListeners&) override { ++unregistered; }
};

} // namespace imagewnd_test
