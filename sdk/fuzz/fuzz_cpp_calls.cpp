// Fuzz target: the input is a program of C++ API calls on four handles (two of one area-scan camera, one of a
// line-profile camera, one empty), with values, names, frame sizes and chunk bytes from the bytes; image and raw
// handlers throw, keep images, and call back into the API of their own and the other camera.
// Checked beyond the sanitizers: empty and ended handles answer 100100001, a second release of a raw image or
// frame is refused, every image shows its own frame's pixels, and every frame the camera delivered goes back
// exactly once.
#include "fuzz_fakes.h"
#include "logic_camera.h"
#include "sdk_codes.h"

#include <LYXSDK/LyxTypes.h>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using sdkfuzz::Frame;
using sdkfuzz::Reader;

// Pixels that run up from a frame's first byte, so an image showing another frame's bytes is seen.
void Ramp(Frame& frame)
{
    // The first byte is the low byte of id * 7 and each later one is one higher, wrapping past
    // 255. Frame 40 starts at 280, stored as 24, and goes on with 25, 26. As 7 is odd, 256 ids in
    // a row all start with different bytes.
    for (std::size_t i = 0; i < frame.bytes.size(); ++i) {
        frame.bytes[i] = static_cast<std::uint8_t>(frame.id * 7 + i);
    }
}

// Whether an image's pixels are one frame's own run; an empty image has none to check.
bool OwnPixels(const LYXSDK::LyxImage& image)
{
    const auto* bytes = static_cast<const std::uint8_t*>(image.ImageData());
    if (bytes == nullptr) {
        return true;
    }
    // The length comes from Step and Height, so bytes between a row's width and its step must
    // continue the run too.
    const auto count = static_cast<std::size_t>(image.Step()) * static_cast<std::size_t>(image.Height());
    for (std::size_t i = 0; i < count; ++i) {
        // Measured from the image's own first byte, so the caller needs no frame at hand. The cast
        // wraps the sum as Ramp does: 255 is followed by 0.
        if (bytes[i] != static_cast<std::uint8_t>(bytes[0] + i)) {
            return false;
        }
    }
    return true;
}

// Both cameras load this text, and TextXml keeps a pointer to it, so it must have static storage.
// The bounds of Wide and Offset reach beyond 32 bits, while NodeStep reads and writes 32-bit
// integers. Gain and Offset step by 4 and 3, Locked is unavailable because Never holds 0, and
// Scaler and DepthDataType hang below Sub rather than Root.
const char kDescription[] = SDKFUZZ_DESCRIPTION_BEGIN("FuzzCpp", "999999999999")
    R"(  <Category Name="Root">
    <pFeature>Gain</pFeature><pFeature>Wide</pFeature><pFeature>Offset</pFeature><pFeature>ExposureTimeAbs</pFeature>
    <pFeature>Ratio</pFeature><pFeature>Mode</pFeature><pFeature>Label</pFeature><pFeature>Fire</pFeature>
    <pFeature>Stuck</pFeature><pFeature>Flag</pFeature><pFeature>Sub</pFeature>
  </Category>
  <Category Name="Sub"><pFeature>Scaler</pFeature><pFeature>DepthDataType</pFeature></Category>
  <Integer Name="Gain"><Value>0</Value><Min>0</Min><Max>1000</Max><Inc>4</Inc></Integer>
  <Integer Name="Wide"><Value>0</Value><Min>0</Min><Max>1099511627776</Max></Integer>
  <Integer Name="Offset"><Value>8</Value><Min>-9223372036854775808</Min><Max>4095</Max><Inc>3</Inc></Integer>
  <Float Name="ExposureTimeAbs"><Value>100.5</Value><Min>10</Min><Max>1000</Max><Inc>0.5</Inc></Float>
  <Float Name="Ratio"><Value>2.75</Value><Min>-1e15</Min><Max>1e15</Max></Float>
  <Boolean Name="Flag"><pValue>FlagValue</pValue><OnValue>1</OnValue><OffValue>0</OffValue></Boolean>
  <Integer Name="FlagValue"><Value>0</Value></Integer>
  <String Name="Label"><Value>cam</Value></String>
  <Enumeration Name="Mode">
    <EnumEntry Name="Off"><Value>0</Value></EnumEntry>
    <EnumEntry Name="Locked"><pIsAvailable>Never</pIsAvailable><Value>1</Value></EnumEntry>
    <EnumEntry Name="Once"><Value>2</Value></EnumEntry>
    <Value>2</Value>
  </Enumeration>
  <Integer Name="Never"><Value>0</Value></Integer>
  <Command Name="Fire"><pValue>FireValue</pValue><CommandValue>1</CommandValue></Command>
  <Integer Name="FireValue"><Value>0</Value></Integer>
  <Command Name="Stuck"><pValue>StuckValue</pValue><CommandValue>1</CommandValue></Command>
  <Integer Name="StuckValue"><Value>1</Value></Integer>
  <Enumeration Name="DepthDataType">
    <EnumEntry Name="Uint16_t"><Value>0</Value></EnumEntry>
    <EnumEntry Name="Uint32_t"><Value>1</Value></EnumEntry>
    <Value>1</Value>
  </Enumeration>
)" SDKFUZZ_DESCRIPTION_GRAB_SWITCHES
    R"(  <Integer Name="AcquisitionLineCount"><Value>100</Value><Min>1</Min><Max>400</Max></Integer>
  <Integer Name="AcquisitionFrameCount"><Value>100</Value><Min>1</Min><Max>400</Max></Integer>
  <Integer Name="BatchNumber"><Value>100</Value><Min>1</Min><Max>400</Max></Integer>
  <Integer Name="OutlineLengthMax"><Value>4</Value><Min>0</Min><Max>64</Max></Integer>
  <Integer Name="Scaler"><Value>500</Value><Min>-5</Min><Max>100000</Max></Integer>
  <Float Name="ZUpSizeInfo"><Value>90.5</Value></Float>
  <Float Name="ZDownSizeInfo"><Value>2.5</Value></Float>
  <Float Name="XSizeInfo"><Value>8.0</Value></Float>
)" SDKFUZZ_DESCRIPTION_END;

// Fixed answers about one fake camera. The two pointers are kept, not copied, so the strings must
// outlive the object, as the literals below do.
class Info final : public RODIDEZORI::ICameraInfo {
public:
    Info(const char* serial, const char* model)
        : m_serial(serial)
        , m_model(model)
    {
    }
    RODIDEZORI::TL_TYPE GetTLType() override { return RODIDEZORI::TL_GEV; }
    RODIDEZORI::DEVICE_STATUS GetAccessStatus() override { return RODIDEZORI::DEVICE_STATUS_READWRITE; }
    const char* GetID() override { return m_serial; }
    const char* GetSN() override { return m_serial; }
    const char* GetManufacture() override { return "Lyx"; }
    const char* GetModel() override { return m_model; }
    const char* GetDisplayName() override { return m_model; }
    const char* GetUserDefineName() override { return ""; }
    const char* GetVersion() override { return "1.0"; }
    std::int64_t GetTimestampFrequency() override { return 0; }
    const char* GetExInfo(RODIDEZORI::EX_INFOID) override { return nullptr; }
    // Nothing to free: both infos are globals that serve one input after another.
    void Release() override { }

private:
    const char* m_serial;
    const char* m_model;
};

Info g_areaInfo { "CPP-A", "M1" };
Info g_profileInfo { "CPP-P", "KX-A1-100" };
// Global, because loading a description is done once here; between inputs Reset brings the camera
// back to its first state, with 4 buffers again.
sdkfuzz::FuzzCamera g_area { kDescription, 4, &g_areaInfo };
sdkfuzz::FuzzCamera g_profile { kDescription, 4, &g_profileInfo };

sdkfuzz::FuzzAccess& Access()
{
    // Built on the first call and kept for later inputs. The null serials mean a camera is found
    // by the address of its info and not by its serial number.
    static sdkfuzz::FuzzAccess access { { nullptr, &g_areaInfo, &g_area }, { nullptr, &g_profileInfo, &g_profile } };
    return access;
}

// ---- One input's world ----

struct World;

// What a handler does after checking its frame; contexts live to the end of the input.
struct Handler final : public LYXSDK::IImageHandler,
                       public LYXSDK::IRawImageHandler,
                       public LYXSDK::I3DRawImageHandler {
    World* world = nullptr;
    // Index into World::handles of the handle it was registered through; 2 also stands for the 3D
    // handle, which drives the same camera.
    int own = 0;
    // One byte makes two choices: bit 0x10 keeps the image or raw image, and the value modulo 6
    // picks what Act does. So 19 (0x13) keeps it and then throws, while 1 throws without keeping.
    std::uint8_t action = 0;
    std::atomic<int> calls { 0 };

    void OnImage(LYXSDK::LyxCamera camera, LYXSDK::LyxImage* image, LYXSDK::LyxChunkData* chunk) override;
    void OnRawImage(LYXSDK::LyxCamera camera, void* raw) override;
    void On3DRawImage(LYXSDK::Lyx3DCamera camera, void* raw) override;
    void Act();
};

struct World {
    std::unique_ptr<LYXSDK::LogicCamera> area;
    std::unique_ptr<LYXSDK::LogicCamera> profile;
    // Slots 0 and 1 share the area-scan camera, slot 2 has the line-profile camera, and slot 3 is
    // never set and stays empty.
    LYXSDK::LyxCamera handles[4];
    LYXSDK::Lyx3DCamera handle3D;
    // Indexed by CameraOf, not by slot, so retiring through one area-scan handle marks the other
    // as ended too.
    bool retired[2] = { false, false };
    // Owns the pushed frames to the end of the input. The cameras hold plain pointers and Release
    // frees nothing, so a frame can still be checked after it went back.
    std::vector<std::unique_ptr<Frame>> frames;
    std::uint64_t nextId = 1;
    // Guards what handlers share with the program.
    std::mutex mutex;
    std::vector<LYXSDK::LyxImage> images;
    // Raw images the program must give back; what is still here at the end is released by
    // EndInput.
    std::vector<void*> raws;
    // Addresses already given back. They are not read through, just passed to ReleaseRawImage
    // again to see it refuse them.
    std::vector<void*> released;
    std::vector<void*> iimages;
    std::vector<std::unique_ptr<Handler>> handlers;
};

World* g_world = nullptr;

int CameraOf(int slot)
{
    // Slots 0 and 1 give camera 0, slot 2 gives camera 1 and slot 3 gives -1, which must be ruled
    // out before it is used as an index.
    return slot < 2 ? 0 : slot == 2 ? 1 : -1;
}

void KeepImage(World& world, const LYXSDK::LyxImage& image)
{
    SDKFUZZ_CHECK(OwnPixels(image));
    std::lock_guard<std::mutex> lock(world.mutex);
    // At most 16 images are kept. Once full, the width picks the slot to overwrite: an image 5
    // pixels wide replaces number 5, and the image that was there is dropped.
    if (world.images.size() < 16) {
        world.images.push_back(image);
    } else {
        world.images[image.Width() % 16] = image;
    }
}

// A raw image held; its address, once given back, may be handed out again for a new one. The lock is held.
void KeepRaw(World& world, void* raw)
{
    world.raws.push_back(raw);
    // Left in the list, a reused address would later be taken for one given back already, and Step
    // would expect a refusal where the release succeeds.
    std::erase(world.released, raw);
}

void Handler::Act()
{
    // Counted before the switch, so calls that end in an exception count as well.
    ++calls;
    LYXSDK::LyxCamera self = world->handles[own];
    // Handlers of the line-profile camera reach for the area-scan one and the others for the
    // line-profile one, so each camera's callbacks can interfere with the other camera.
    LYXSDK::LyxCamera other = world->handles[own == 2 ? 0 : 2];
    switch (action % 6) {
    case 1:
        throw std::runtime_error("customer handler");
    case 2:
        // Waits for this very thread: refused, or the camera ended meanwhile.
        for (const std::int64_t code : { self.StopGrab(), self.Close(), self.RegisterImageHandler(nullptr),
                 self.StartGrab(LYXSDK::LyxGrabStrategy_OneByOne, 0) }) {
            // All four calls are made, in order, while the list is built, so the first check runs
            // after the last call.
            SDKFUZZ_CHECK(code == LYXSDK::kCallConflict || code == LYXSDK::kInvalidHandle);
        }
        break;
    case 3: {
        LYXSDK::LyxNode node;
        if (other.GetRemoteNode("Gain", &node) == 0) {
            // The values run 3, 6, 9, 12 over the calls, of which 12 is the first to fit Gain's
            // step of 4. The answer goes unchecked, since the other camera may be closed or ended
            // at this moment.
            node.SetInt(static_cast<std::int32_t>(calls * 3));
        }
        other.IsGrabbing();
        break;
    }
    case 4:
        other.StopGrab();
        break;
    case 5:
        // Not derived from std::exception, so a catch of that type alone would let it through.
        throw 5;
    default:
        break;
    }
}

void Handler::OnImage(LYXSDK::LyxCamera, LYXSDK::LyxImage* image, LYXSDK::LyxChunkData*)
{
    SDKFUZZ_CHECK(image != nullptr);
    if (action & 0x10) {
        // The copy outlives the callback, so its pixels are checked again later, by Step or
        // EndInput, when the camera may long be closed.
        KeepImage(*world, *image);
    } else {
        SDKFUZZ_CHECK(OwnPixels(*image));
    }
    // Comes last because Act may throw, and the image is to be checked or kept before that.
    Act();
}

void Handler::OnRawImage(LYXSDK::LyxCamera camera, void* raw)
{
    SDKFUZZ_CHECK(raw != nullptr);
    if (action & 0x10) {
        std::lock_guard<std::mutex> lock(world->mutex);
        // Ownership passes to the world's list: a later step or EndInput gives the raw image back.
        KeepRaw(*world, raw);
    } else {
        SDKFUZZ_CHECK(camera.Impl()->ReleaseRawImage(raw) == 0);
        // The first release ended this raw image, so the same pointer must now be refused rather
        // than give the frame back twice.
        SDKFUZZ_CHECK(camera.Impl()->ReleaseRawImage(raw) == LYXSDK::kInvalidParameter);
    }
    // The raw image is already kept or released here. Thrown earlier, an exception would leave it
    // in neither state and upset the frame count in EndInput.
    Act();
}

void Handler::On3DRawImage(LYXSDK::Lyx3DCamera camera, void* raw)
{
    SDKFUZZ_CHECK(raw != nullptr);
    SDKFUZZ_CHECK(camera.Impl()->ReleaseRawImage(raw) == 0);
    Act();
}

// Besides the description's own nodes this has a name that is not in it, an empty name, a
// category, and ExposureTime, which the description has only as ExposureTimeAbs.
const char* const kNodeNames[]
    = { "Gain", "Wide", "Offset", "ExposureTime", "ExposureTimeAbs", "Ratio", "Mode", "Label", "Fire", "Stuck", "Flag",
          "Scaler", "DepthDataType", "Missing", "", "Root", "AcquisitionLineCount", "OutlineLengthMax", "FlagValue" };
const char* const kEntries[] = { "Off", "Locked", "Once", "", "Nope", "Uint16_t", "Uint32_t", "off" };

std::int32_t IntValue(Reader& in)
{
    static constexpr std::int32_t kEdges[] = { 0, 1, -1, 3, 4, 5, 999, 1000, 1001, 4095, 4096,
        std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min() };
    const std::uint8_t pick = in.Byte();
    // A pick below 26 takes one of the 13 edges, each reached by two picks: 20 gives index 7, the
    // value 1000. Other picks read four more bytes as any 32-bit value. The edges sit around the
    // bounds of Gain and Offset. With the input used up, pick is 0 and so is the result.
    return pick < 2 * std::size(kEdges) ? kEdges[pick % std::size(kEdges)] : static_cast<std::int32_t>(in.U32());
}

float FloatValue(Reader& in)
{
    static constexpr float kEdges[]
        = { 0.0f, -0.0f, 10.0f, 9.99f, 1000.0f, 1000.5f, 0.25f, std::numeric_limits<float>::infinity(),
              -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
              std::numeric_limits<float>::max(), std::numeric_limits<float>::denorm_min() };
    const std::uint8_t pick = in.Byte();
    if (pick < 2 * std::size(kEdges)) {
        // A pick below 24 selects among 12 edges: 21 gives index 9, the NaN. 10 and 1000 are the
        // bounds of ExposureTimeAbs, with 9.99 and 1000.5 just outside.
        return kEdges[pick % std::size(kEdges)];
    }
    const std::uint32_t bits = in.U32();
    float value;
    // Copying the bits lets any pattern through, including infinities and NaNs other than the one
    // in the table.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void NodeStep(LYXSDK::LyxNode& node, Reader& in)
{
    std::int32_t i = 0, lo = 0, hi = 0, inc = 0;
    float f = 0, flo = 0, fhi = 0, finc = 0;
    bool b = false;
    LYXSDK::LyxString text;
    LYXSDK::LyxStringArray entries;
    // One call on the node, picked by one byte. Results are mostly ignored, since the node may be
    // of the wrong type or an empty handle; checks are made where a success promises something.
    switch (in.Byte() % 14) {
    case 0:
        if (node.GetInt(&i, &lo, &hi, &inc) == 0) {
            SDKFUZZ_CHECK(lo <= hi);
        }
        break;
    case 1:
        node.SetInt(IntValue(in));
        break;
    case 2:
        node.GetFloat(&f, &flo, &fhi, &finc);
        break;
    case 3: {
        const float value = FloatValue(in);
        const std::int64_t code = node.SetFloat(value);
        // True just for NaN, which no node may accept.
        if (value != value) {
            SDKFUZZ_CHECK(code != 0);
        }
        break;
    }
    case 4:
        node.SetEnumString(LYXSDK::LyxString(kEntries[in.Byte() % std::size(kEntries)]));
        break;
    case 5:
        node.SetEnumIndex(IntValue(in));
        break;
    case 6:
        if (node.GetEnumIndex(&i, &entries) == 0) {
            // The index must point into the list returned by the same call, so a success with an
            // empty list fails here as well.
            SDKFUZZ_CHECK(i >= 0 && i < entries.length());
        }
        break;
    case 7:
        node.GetEnumString(&text, in.Byte() % 2 == 0 ? &entries : nullptr);
        break;
    case 8: {
        const auto bytes = in.Bytes(in.U16() % 2048);
        // Cut at the first zero byte, where c_str() would end anyway; otherwise the comparison
        // below would fail on text that was never passed.
        const std::string value(bytes.begin(), std::find(bytes.begin(), bytes.end(), 0));
        if (node.SetString(LYXSDK::LyxString(value.c_str())) == 0) {
            // Once a text is accepted, reading it back must succeed and give exactly the same
            // text, whatever its length up to 2047 bytes.
            SDKFUZZ_CHECK(node.GetString(&text) == 0 && value == text.getStr());
        }
        break;
    }
    case 9:
        node.GetString(&text);
        break;
    case 10:
        node.Execute(static_cast<std::int32_t>(in.Byte() % 3) - 1);
        break;
    case 11:
        node.GetBool(&b);
        break;
    case 12:
        node.SetBool(in.Byte() % 2 == 0);
        break;
    default:
        node.Name();
        node.Type();
        node.GetRegister(&text);
        break;
    }
}

Frame* NewFrame(World& world, Reader& in, bool profile)
{
    // Width and height run from 0 to 8. If either is 0 the frame has no bytes and its payload
    // buffer is null.
    auto frame = std::make_unique<Frame>(world.nextId++, in.Byte() % 9, in.Byte() % 9);
    Ramp(*frame);
    // About one frame in eight claims to be incomplete.
    frame->complete = in.Byte() % 8 != 0;
    if (profile) {
        // Descriptor (24 bytes, or a length near it), point block, one more chunk; or another count.
        const std::uint8_t shape = in.Byte();
        // If shape is a multiple of 4 the length is 23, 24 or 25, else 24. For shape 72, 72 / 4 is
        // 18 and 18 % 3 is 0, which gives 23 bytes; 72 >> 5 is 2, which adds two empty chunks
        // below.
        const std::size_t descriptor = shape % 4 == 0 ? 24 + (shape / 4) % 3 - 1 : 24;
        auto bytes = in.Bytes(descriptor);
        // Bytes returns fewer when the input runs short; the rest is filled with zeros so that the
        // length stays as chosen.
        bytes.resize(descriptor);
        frame->chunks.push_back(std::make_unique<sdkfuzz::Chunk>(1, bytes.data(), bytes.size()));
        const auto points = in.Bytes(in.U16() % 600);
        frame->chunks.push_back(std::make_unique<sdkfuzz::Chunk>(2, points.data(), points.size()));
        for (int k = 0; k < (shape >> 5) % 3; ++k) {
            frame->chunks.push_back(std::make_unique<sdkfuzz::Chunk>(3, nullptr, 0));
        }
    } else if (in.Byte() % 2 == 0) {
        const auto bytes = in.Bytes(in.Byte() % 32);
        frame->chunks.push_back(std::make_unique<sdkfuzz::Chunk>(1, bytes.data(), bytes.size()));
    }
    Frame* raw = frame.get();
    world.frames.push_back(std::move(frame));
    return raw;
}

Handler* NewHandler(World& world, int own, std::uint8_t action)
{
    auto handler = std::make_unique<Handler>();
    handler->world = &world;
    handler->own = own;
    handler->action = action;
    std::lock_guard<std::mutex> lock(world.mutex);
    world.handlers.push_back(std::move(handler));
    // The list only grows while the input runs, so a handler that has been replaced stays valid
    // for a callback still inside it. The pointer is to the object itself and survives the list
    // moving its elements.
    return world.handlers.back().get();
}

void ExpectEmpty(std::int64_t code)
{
    SDKFUZZ_CHECK(code == LYXSDK::kInvalidHandle);
}

// Calls on a handle: the empty one and a retired camera's answer 100100001 to all but the releases.
void Step(World& world, Reader& in)
{
    const int slot = in.Byte() % 4;
    LYXSDK::LyxCamera& handle = world.handles[slot];
    const int camera = CameraOf(slot);
    // The test for -1 must come first, as it guards the index. The value is taken before the call,
    // and handlers do not retire cameras, so it still holds when the answer is checked.
    const bool ended = camera < 0 || world.retired[camera];
    const std::uint8_t op = in.Byte();
    switch (op % 24) {
    case 0: {
        const std::int64_t code = handle.Open();
        if (ended) {
            ExpectEmpty(code);
        }
        break;
    }
    case 1:
        handle.Close();
        break;
    case 2: {
        const std::int64_t code = handle.StartGrab(
            static_cast<LYXSDK::LyxGrabStrategy>(in.Byte() % 4), static_cast<std::int8_t>(in.Byte()));
        if (ended) {
            ExpectEmpty(code);
        }
        break;
    }
    case 3:
        handle.StopGrab();
        break;
    case 4: {
        // Long time-outs would only make the program slow: the camera answers within a millisecond.
        const std::int32_t timeout = static_cast<std::int32_t>(in.Byte() % 12) - 3;
        const std::int64_t code = handle.SetGrabTimeout(timeout);
        // The range is -3 to 8, so a byte of 0 to 3 gives a time-out that must be refused. That
        // answer is expected only of an open camera.
        if (timeout <= 0 && !ended && handle.IsOpen()) {
            SDKFUZZ_CHECK(code == LYXSDK::kInvalidParameter);
        }
        break;
    }
    case 5:
    case 6:
        (camera == 1 ? g_profile : g_area).Push(NewFrame(world, in, camera == 1));
        break;
    case 7: {
        LYXSDK::LyxImage image;
        LYXSDK::LyxChunkData chunk;
        if (handle.GrabImage(&image, in.Byte() % 2 == 0 ? &chunk : nullptr) == 0) {
            KeepImage(world, image);
        }
        break;
    }
    case 8: {
        void* raw = nullptr;
        if (handle.GetRawImage(&raw) == 0) {
            SDKFUZZ_CHECK(raw != nullptr);
            std::lock_guard<std::mutex> lock(world.mutex);
            KeepRaw(world, raw);
        }
        break;
    }
    case 9: {
        // A held raw image given back, or one given back already, which must be refused.
        void* raw = nullptr;
        bool again = false;
        {
            std::lock_guard<std::mutex> lock(world.mutex);
            if (!world.raws.empty() && in.Byte() % 4 != 0) {
                const std::size_t at = in.Byte() % world.raws.size();
                raw = world.raws[at];
                // Both lists change under one lock, so the address is at each moment in just one
                // of them. The release itself is made after the lock is dropped.
                world.raws.erase(world.raws.begin() + static_cast<std::ptrdiff_t>(at));
                world.released.push_back(raw);
            } else if (!world.released.empty()) {
                raw = world.released[in.Byte() % world.released.size()];
                again = true;
            }
        }
        if (raw == nullptr) {
            break;
        }
        // The empty handle has no camera to ask, so the area-scan camera stands in. The raw image
        // may come from either camera, as its release is expected to work through both.
        LYXSDK::LogicCamera* impl = handle.Impl() != nullptr ? handle.Impl() : world.area.get();
        const std::int64_t code = impl->ReleaseRawImage(raw);
        SDKFUZZ_CHECK(code == (again ? std::int64_t { LYXSDK::kInvalidParameter } : 0));
        break;
    }
    case 10: {
        void* image = nullptr;
        if (handle.GetIimage(&image) == 0 && image != nullptr) {
            std::lock_guard<std::mutex> lock(world.mutex);
            world.iimages.push_back(image);
        }
        break;
    }
    case 11: {
        void* image = nullptr;
        {
            std::lock_guard<std::mutex> lock(world.mutex);
            if (!world.iimages.empty()) {
                image = world.iimages.back();
                world.iimages.pop_back();
            }
        }
        if (image != nullptr) {
            LYXSDK::LogicCamera* impl = handle.Impl() != nullptr ? handle.Impl() : world.area.get();
            // Taken off the list first, so this is the one valid release; the repeat right after
            // must be refused.
            SDKFUZZ_CHECK(impl->ReleaseIimage(image) == 0);
            SDKFUZZ_CHECK(impl->ReleaseIimage(image) == LYXSDK::kInvalidParameter);
        }
        break;
    }
    case 12:
        // One time in four the handler is removed instead. The slot goes along, so that the
        // handler later knows which camera is its own.
        handle.RegisterImageHandler(in.Byte() % 4 == 0 ? nullptr : NewHandler(world, slot, in.Byte()));
        break;
    case 13:
        handle.RegisterRawImageHandler(in.Byte() % 4 == 0 ? nullptr : NewHandler(world, slot, in.Byte()));
        break;
    case 14:
    case 15:
    case 16: {
        LYXSDK::LyxNode node;
        const char* name = kNodeNames[in.Byte() % std::size(kNodeNames)];
        const std::int64_t code = handle.GetRemoteNode(name, &node);
        if (ended) {
            ExpectEmpty(code);
        }
        // Nodes of a failed lookup are empty handles, which answer 100100001 too.
        for (int k = 0; k < 1 + in.Byte() % 3; ++k) {
            NodeStep(node, in);
        }
        break;
    }
    case 17: {
        LYXSDK::LyxNodeArray nodes;
        if (handle.GetRemoteNodes(&nodes) == 0 && nodes.length() > 0) {
            LYXSDK::LyxNode node = nodes[in.Byte() % nodes.length()];
            NodeStep(node, in);
        }
        break;
    }
    case 18: {
        std::uint32_t count = 0;
        handle.GetGrabBufferCount(&count);
        handle.SetGrabBufferCount(in.Byte() % 9);
        handle.ClearPayloadBuffer();
        break;
    }
    case 19: {
        // Images kept by the program or a handler: copies, deep copies and destruction, all with own pixels.
        std::lock_guard<std::mutex> lock(world.mutex);
        if (!world.images.empty()) {
            const std::size_t at = in.Byte() % world.images.size();
            // The copy is checked next to its source, so it must carry the pixels over and leave
            // the source as it was.
            const LYXSDK::LyxImage deep = world.images[at].DeepCopy();
            SDKFUZZ_CHECK(OwnPixels(deep) && OwnPixels(world.images[at]));
            if (in.Byte() % 2 == 0) {
                world.images.erase(world.images.begin() + static_cast<std::ptrdiff_t>(at));
            }
        }
        break;
    }
    case 20: {
        // The camera ends as LyxSDKUnInit ends it; its handles answer 100100001 from now on.
        if (camera >= 0 && !world.retired[camera] && in.Byte() % 4 == 0) {
            (camera == 0 ? world.area : world.profile)->Retire();
            // Keeps Retire to one call per camera, and makes the later steps expect 100100001 from
            // both of its handles.
            world.retired[camera] = true;
        }
        break;
    }
    default: {
        // The line-profile camera's own calls through its 3D handle.
        LYXSDK::Lyx3DCamera& h = world.handle3D;
        // The 3D handle belongs to the line-profile camera alone, so its flag decides whatever
        // slot was drawn. Every call below leaves its answer in code for the one check at the end.
        const bool ended3D = world.retired[1];
        LYXSDK::Lyx3DIntArray profile;
        LYXSDK::LyxImage image, grey;
        LYXSDK::LyxRangeImage range;
        std::int64_t code = 0;
        switch (in.Byte() % 12) {
        case 0:
            code = h.Open();
            break;
        case 1:
            code = h.Close();
            break;
        case 2:
            code = h.StartGrab(static_cast<LYXSDK::Lyx3DGrabType>(in.Byte() % 5));
            break;
        case 3:
            code = h.StopGrab();
            break;
        case 4:
            code = h.GrabContour(in.Byte() % 8 == 0 ? nullptr : &profile, &grey);
            if (code == 0) {
                // The grey image may be missing, but if there is one it must have a value for each
                // point of the profile.
                SDKFUZZ_CHECK(grey.Width() == 0 || grey.Width() == profile.Length());
            }
            break;
        case 5:
            code = h.GrabData(&image, &profile, &grey);
            break;
        case 6:
            // A batch waits for the whole grab time-out: keep it short.
            h.SetGrabTimeout(1 + in.Byte() % 5);
            code = h.GrabBatchData(&range, &grey);
            break;
        case 7:
            code = h.SetBatchCount(IntValue(in));
            break;
        case 8: {
            std::int32_t count = 0;
            code = h.GetBatchCount(&count);
            break;
        }
        case 9: {
            code = h.SetGrabDataAccuracy(static_cast<LYXSDK::LyxDataType>(in.Byte() % 6));
            LYXSDK::LyxDataType type {};
            h.GetGrabDataAccuracy(&type);
            break;
        }
        case 10:
            // Slot 2 is the same camera's other handle, which lets Act call its own camera through
            // it.
            code = h.RegisterRawImageHandler(in.Byte() % 4 == 0 ? nullptr : NewHandler(world, 2, in.Byte()));
            break;
        default:
            code = h.SetGrabTimeout(1 + in.Byte() % 5);
            break;
        }
        if (ended3D) {
            ExpectEmpty(code);
        }
        break;
    }
    }
}

void EndInput(World& world)
{
    // Handlers and grabs end first; then every raw image and frame still held goes back, once.
    for (LYXSDK::LogicCamera* camera : { world.area.get(), world.profile.get() }) {
        // The calls are also made on a camera that was retired, so their answers are not checked.
        // Below, the lists are read without the mutex, which requires that no handler is still
        // running by then.
        camera->RegisterImageHandler(nullptr);
        camera->StopGrab();
        camera->Stop3DGrab();
        camera->Close();
    }
    for (void* raw : world.raws) {
        // Must still work after Close, and through this camera for raw images of the other one
        // too.
        SDKFUZZ_CHECK(world.area->ReleaseRawImage(raw) == 0);
    }
    for (void* image : world.iimages) {
        SDKFUZZ_CHECK(world.profile->ReleaseIimage(image) == 0);
    }
    for (const LYXSDK::LyxImage& image : world.images) {
        SDKFUZZ_CHECK(OwnPixels(image));
    }
    // Dropped before the frames are counted, as an image that still holds its frame could put off
    // the release. The cameras go next for the same reason.
    world.images.clear();
    world.area.reset();
    world.profile.reset();
    for (const auto& frame : world.frames) {
        // A frame still waiting in a queue was not delivered and must show no release; a delivered
        // one must show exactly one, whether grabbed, kept or passed to a handler.
        SDKFUZZ_CHECK(frame->releases.load() == (frame->delivered.load() ? 1 : 0));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The queues may still list undelivered frames of the previous input, which no longer exist,
    // so they are emptied before a new camera can grab. Node values set by that input are reset
    // too, so a run depends on its own bytes alone.
    g_area.Reset();
    g_profile.Reset();
    World world;
    g_world = &world;
    world.area = std::make_unique<LYXSDK::LogicCamera>(&g_areaInfo, Access());
    world.profile = std::make_unique<LYXSDK::LogicCamera>(&g_profileInfo, Access());
    LYXSDK::SetWrapperValue(&world.handles[0], world.area.get());
    LYXSDK::SetWrapperValue(&world.handles[1], world.area.get());
    LYXSDK::SetWrapperValue(&world.handles[2], world.profile.get());
    LYXSDK::SetWrapperValue(&world.handle3D, world.profile.get());
    Reader in(data, size);
    // At most 120 steps. A step that begins with the last bytes still runs to its end, reading
    // zeros for what is missing.
    for (int steps = 0; steps < 120 && !in.Empty(); ++steps) {
        Step(world, in);
    }
    EndInput(world);
    g_world = nullptr;
    return 0;
}
