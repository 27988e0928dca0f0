// Fuzz target: the input is a program of C API calls on up to four handles of two fake cameras, with handles
// (live, deleted, null, never made), sizes and buffers from the bytes; payload callbacks call back into the SDK.
// Checked beyond the sanitizers: the documented codes, frames handed out only as the camera delivered them and
// once, every frame the camera delivered released exactly once, outputs within the sizes given.
#include "attribute_files.h"
#include "c_global.h"
#include "c_utils.h"
#include "fuzz_fakes.h"

#include <LYXSDK/LyxCamApi.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The return codes the model predicts. EXPECT_CODE compares against them wherever the answer does
// not depend on timing.
constexpr unsigned int kOk = 0;
constexpr unsigned int kInvalid = 100100002;
constexpr unsigned int kConflict = 100100006;
constexpr unsigned int kNoCamera = 100100011;
constexpr unsigned int kNotOpen = 100100016;
constexpr unsigned int kAlreadyOpen = 100100017;
constexpr unsigned int kNotGrabbing = 100100021;
constexpr unsigned int kGrabbing = 100100022;
constexpr unsigned int kGrabFailed = 100100023;
constexpr unsigned int kTimeout = 100100024;

using sdkfuzz::Frame;
using sdkfuzz::FuzzCamera;
using sdkfuzz::Reader;

// Every frame of one input, alive until the input ends, so a deleted device's payload stays addressable.
struct Frames {
    // Guards the list: Step adds frames while payload callbacks look them up from the SDK's
    // threads.
    std::mutex mutex;
    std::vector<std::unique_ptr<Frame>> all;
    // Compares addresses without following the pointer, so a value that was never a frame can be
    // asked about. The result outlives the lock, because growing the vector moves the owning
    // pointers and not the frames.
    Frame* Find(void* p)
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (auto& f : all) {
            if (f.get() == p) {
                return f.get();
            }
        }
        return nullptr;
    }
};
Frames& AllFrames()
{
    static Frames frames;
    return frames;
}

// The feature tree both cameras report, with nodes at the edges of their kinds. OffsetY's minimum
// is the lowest signed 64-bit value, so its maximum minus its minimum does not fit in 64 signed
// bits. Scaler's range starts below zero, Secret can only be written, and Flag and Fire keep their
// state in another node.
const char kDescription[] = SDKFUZZ_DESCRIPTION_BEGIN("Fuzz", "888888888888")
    R"(  <Category Name="Root">
    <pFeature>Width</pFeature><pFeature>OffsetX</pFeature><pFeature>OffsetY</pFeature><pFeature>Sub</pFeature>
    <pFeature>Label</pFeature><pFeature>Mode</pFeature><pFeature>Flag</pFeature>
  </Category>
  <Category Name="Sub">
    <pFeature>ExposureTimeAbs</pFeature><pFeature>GainRaw</pFeature><pFeature>Scaler</pFeature>
    <pFeature>DepthDataType</pFeature><pFeature>Fire</pFeature><pFeature>Secret</pFeature>
  </Category>
  <Integer Name="Width"><Value>64</Value><Min>16</Min><Max>4096</Max><Inc>16</Inc></Integer>
  <Integer Name="OffsetX"><Value>32</Value><Min>0</Min><Max>1000</Max><Inc>4</Inc></Integer>
  <Integer Name="OffsetY"><Value>8</Value><Min>-9223372036854775808</Min><Max>4095</Max><Inc>3</Inc></Integer>
  <Integer Name="GainRaw"><Value>12</Value><Min>0</Min><Max>100</Max></Integer>
  <Integer Name="Scaler"><Value>1024</Value><Min>-5</Min><Max>100000</Max></Integer>
  <Integer Name="Secret"><ImposedAccessMode>WO</ImposedAccessMode><Value>3</Value></Integer>
  <Float Name="ExposureTimeAbs"><Value>100.5</Value><Min>10</Min><Max>1000</Max></Float>
  <Boolean Name="Flag"><pValue>FlagValue</pValue><OnValue>1</OnValue><OffValue>0</OffValue></Boolean>
  <Integer Name="FlagValue"><Value>0</Value></Integer>
  <String Name="Label"><Value>cam</Value></String>
  <Enumeration Name="Mode">
    <EnumEntry Name="Off"><Value>0</Value></EnumEntry>
    <EnumEntry Name="Once"><Value>2</Value></EnumEntry>
    <Value>2</Value>
  </Enumeration>
  <Enumeration Name="DepthDataType">
    <EnumEntry Name="Uint16_t"><Value>1</Value></EnumEntry>
    <EnumEntry Name="Uint32_t"><Value>2</Value></EnumEntry>
    <Value>1</Value>
  </Enumeration>
  <Command Name="Fire"><pValue>FireValue</pValue><CommandValue>1</CommandValue></Command>
  <Integer Name="FireValue"><Value>0</Value></Integer>
)" SDKFUZZ_DESCRIPTION_GRAB_SWITCHES SDKFUZZ_DESCRIPTION_END;

// They live as long as the process, so EndInput has to reset them between inputs. Slots created
// with the same serial share one of these, and so share its open and grabbing state.
FuzzCamera g_cameras[2] { { kDescription, 3 }, { kDescription, 3 } };

// Stores no video, but touches the memory a real recorder would read, so that a frame smaller than
// announced is caught by the sanitizers.
class NullRecorder final : public LyxIVideoRecorder {
public:
    bool StartRecording(const char*, std::uint32_t w, std::uint32_t h, std::uint32_t, std::uint32_t, bool c) override
    {
        // Three bytes per pixel in colour, otherwise one: 16 x 8 in colour is 384 bytes. The cast
        // comes first so that the product is worked out in size_t and not in 32 bits.
        m_frame = static_cast<std::size_t>(w) * h * (c ? 3 : 1);
        return true;
    }
    bool WriteFrame(const std::uint8_t* frame) override
    {
        // Reads the whole frame the recorder was started with, as a real one would.
        volatile std::uint8_t sum = 0;
        // The volatile sum keeps the compiler from dropping these reads.
        for (std::size_t k = 0; k < m_frame; ++k) {
            sum = sum + frame[k];
        }
        return true;
    }
    bool StopRecording() override { return true; }

private:
    std::size_t m_frame = 0;
};

// Stands in for the library's video and image writing. Its one recorder is a member, handed out by
// pointer, so Release has nothing to free.
class NullBridge final : public LYXSDK::capi::BridgeFunctions {
public:
    LyxIVideoRecorder* Create() override { return &recorder; }
    void Release(LyxIVideoRecorder*) override { }
    unsigned int SaveImage(const char*, std::uint32_t, std::uint32_t, std::int64_t, const void*) override { return 0; }
    NullRecorder recorder;
};

// Builds the fake environment once, on first use, and hands out the same one afterwards. The
// services are passed the statics above them, so those must be constructed first. AttributeFiles
// gets a delay function that returns at once.
LYXSDK::capi::DeviceServices& Services()
{
    static sdkfuzz::FuzzAccess access { { "CAM-A", nullptr, &g_cameras[0] }, { "CAM-B", nullptr, &g_cameras[1] } };
    static LYXSDK::capi::AttributeFiles files([](std::chrono::milliseconds) {});
    static NullBridge bridge;
    static LYXSDK::capi::DeviceServices services { access, lyx::Clock::steady(), files, bridge };
    return services;
}

// ---- The model of the program's handles and payloads ----

struct Slot {
    // What the SDK is expected to remember about one handle. The fields after live mean something
    // only while it is true, and a new creation puts them all back to these defaults.
    void* handle = nullptr;
    // Null for a live handle whose record names no fake camera; opening such a handle must give
    // kNoCamera.
    FuzzCamera* camera = nullptr;
    bool live = false;
    // While a callback is registered, LyxCam_Grab on the same handle must be refused with
    // kGrabFailed.
    bool callback = false;
    bool autoRelease = true;
    std::uint32_t devType = LyxCamDev_2D;
    // This and the time-out are the values a new handle must report before a setter has succeeded;
    // steps 12 and 13 compare them.
    unsigned int strategy = 0;
    unsigned int timeout = 5000;
};

struct Held {
    void* payload;
    // The slot whose handle gave the payload out. Freeing it through another handle must fail.
    int slot;
    // The point count first read from it: a payload's points are its own and do not change.
    std::int64_t points = -1;
};

// Callback contexts: what a payload callback does with the payload and which handle it calls.
struct CallbackContext {
    int slot = 0;
    // The remainder by 8 chooses what the callback does; the quotient helps choose the other slot
    // it calls.
    std::uint8_t action = 0;
    bool autoRelease = true;
};

struct Model {
    // Guards everything below; payload reads hold it so a callback cannot delete the payload's device meanwhile.
    std::mutex mutex;
    Slot slots[4];
    // Deleted handles, kept to be passed in again. An address that a later creation returns is
    // taken out, since it is live again.
    std::vector<void*> stale;
    std::vector<Held> held;
    // Payloads already freed, kept to try a second free. Their frames exist until the input ends,
    // so no new payload can have the same address meanwhile.
    std::vector<void*> freed;
    // Set once calls on another thread may change a camera's state, which makes the codes a matter of timing.
    std::atomic<bool> racy { false };
    // Set for a step on a camera that is open but no longer answers: the SDK takes a grabbing camera at its
    // word until a grab brings nothing, so what a call sees of it is not the model's to say.
    bool vague = false;
    // One per registration, kept to the end of the input: a grab thread still running reads its own.
    std::vector<std::unique_ptr<CallbackContext>> contexts;
};
// Shared by the program's steps and the callbacks. It outlives each input, so EndInput has to
// empty it.
Model g_model;

bool Allowed(unsigned int code, std::initializer_list<unsigned int> codes)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// Evaluates the call once and before the two flags are looked at, so the call is made even when
// its code cannot be predicted. The loop form lets the macro stand as one statement between if and
// else. Abort makes the mismatch a finding.
#define EXPECT_CODE(code, expected)                                                                                    \
    do {                                                                                                               \
        const unsigned int got_ = (code);                                                                              \
        if (!g_model.racy && !g_model.vague) {                                                                         \
            if (got_ != (expected)) {                                                                                  \
                std::fprintf(stderr, "%s:%d: code %u, expected %u\n", __FILE__, __LINE__, got_, (expected));           \
                std::abort();                                                                                          \
            }                                                                                                          \
        }                                                                                                              \
    } while (0)

// A camera that went offline counts as not open, even though its own open flag is still set.
bool CameraOpen(const FuzzCamera* camera)
{
    return camera != nullptr && camera->open && camera->online;
}

bool CameraGrabbing(const FuzzCamera* camera)
{
    return camera != nullptr && camera->grabbing;
}

// Records that the SDK handed this payload to the program. The pointer must first be found among
// the frames made for this input; only then is it used as a Frame.
void Payload(void* payload)
{
    Frame* frame = AllFrames().Find(payload);
    SDKFUZZ_CHECK(frame != nullptr);
    frame->HandOut();
}

// Forgets a deleted handle's payloads, which the deletion has released; reading or freeing them
// later would break the model. The caller holds the model's mutex.
void DropHeldOf(int slot)
{
    std::erase_if(g_model.held, [&](const Held& h) { return h.slot == slot; });
}

// Payload reads on a payload the program holds (or null), with outputs of exactly the size promised.
void ReadPayload(Held* held, Reader& in)
{
    // The caller holds the model's mutex throughout, so held cannot move when a callback adds to
    // the vector.
    void* payload = held != nullptr ? held->payload : nullptr;
    switch (in.Byte() % 6) {
    case 0: {
        auto attribute = std::make_unique<_LYX_CAM_IMAGE_ATTRIBUTE_>();
        const unsigned int code = LyxCam_Payload_GetAttribute(payload, in.Byte() % 8 == 0 ? nullptr : attribute.get());
        // A null payload must be refused. With a real one both codes pass, because the output
        // pointer is null in one call of eight.
        SDKFUZZ_CHECK(payload == nullptr ? code == kInvalid : (code == kOk || code == kInvalid));
        break;
    }
    case 1: {
        void* image = nullptr;
        SDKFUZZ_CHECK(LyxCam_Payload_GetImage(payload, &image) == (payload == nullptr ? kInvalid : kOk));
        auto chunks = std::make_unique<_LYX_CAM_CHUNK_LIST_>();
        SDKFUZZ_CHECK(LyxCam_Payload_GetChunkList(payload, chunks.get()) == (payload == nullptr ? kInvalid : kOk));
        break;
    }
    case 2: {
        std::uint32_t count = 0;
        const unsigned int counted = LyxCam_Payload_LP3D_GetPointCounts(payload, &count);
        if (counted == kOk && held != nullptr) {
            // The first successful read stores the count, and later reads of the same payload must
            // agree with it.
            SDKFUZZ_CHECK(held->points < 0 || held->points == count);
            held->points = count;
        }
        const auto type = static_cast<LyxCamPayloadDataType>(in.Byte() % 8);
        static constexpr std::size_t kSizes[] = { 1, 1, 2, 2, 4, 4, 8, 1 };
        // Room for exactly count values of the chosen type: 100 points of type 4 need 400 bytes.
        // Without a count the size is arbitrary, so a contour written anyway is likely to hit the
        // guard.
        const std::size_t room = counted == kOk ? count * kSizes[type] : in.Byte();
        sdkfuzz::Room values(room);
        LyxCam_Payload_LP3D_GetContour(payload, type, values.data(), nullptr);
        SDKFUZZ_CHECK(values.GuardIntact());
        // The gray values take one byte per point.
        sdkfuzz::Room gray(counted == kOk ? count : 0);
        LyxCam_Payload_LP3D_GetGray(payload, gray.data());
        SDKFUZZ_CHECK(gray.GuardIntact());
        _LYX_CAM_LP3D_META_ meta {};
        LyxCam_Payload_LP3D_GetMeta(payload, &meta);
        break;
    }
    case 3: {
        _LYX_CAM_SL3D_META_ meta {};
        LyxCam_Payload_SL3D_GetMeta(payload, &meta);
        auto data = std::make_unique<_LYX_CAM_SL3D_DATA_>();
        // The index runs to 255, well past any likely plane count. The result is ignored; this is
        // here for the sanitizers.
        LyxCam_Payload_SL3D_GetData(payload, in.Byte(), data.get());
        break;
    }
    case 4: {
        _LYX_CAM_IMAGE_ATTRIBUTE_ attribute {};
        if (payload == nullptr || LyxCam_Payload_GetAttribute(payload, &attribute) != kOk) {
            break;
        }
        void* image = nullptr;
        LyxCam_Payload_GetImage(payload, &image);
        // The fake layer's payload pointer is the Frame itself, so its real byte count can be
        // looked up.
        auto* frame = static_cast<Frame*>(payload);
        // The converter reads width x height source pixels, whatever the payload holds: only frames that hold
        // the largest pixels a type can have are converted.
        if (frame->bytes.size() < attribute.width * attribute.height * 6) {
            break;
        }
        static constexpr std::uint32_t kTargets[] = { 0, 0x01080001, 0x01100007, 0x02180014, 0x0230004B, 7 };
        const auto target = static_cast<LyxCamPixelType>(kTargets[in.Byte() % 6]);
        std::uint64_t needed = 0;
        // The first call passes no buffer and only asks how many bytes the conversion needs.
        const unsigned int asked = LyxCam_Payload_ConvertImage(&attribute, image, target, nullptr, &needed, true);
        if (asked != kOk) {
            break;
        }
        // The size asked for, or a few bytes less, which must be refused untouched.
        const std::uint64_t shortBy = in.Byte() % 4;
        // Stops at zero, since the subtraction is unsigned: needed 2 and shortBy 3 would wrap to a
        // huge size.
        std::uint64_t size = needed > shortBy ? needed - shortBy : 0;
        sdkfuzz::Room out(size);
        const unsigned int code = LyxCam_Payload_ConvertImageEx(
            &attribute, image, target, out.data(), &size, in.Byte() % 2 == 0, static_cast<int>(in.Byte() % 4) - 1);
        SDKFUZZ_CHECK(out.GuardIntact());
        // A buffer that is one to three bytes short must be refused. When nothing is needed no
        // buffer can be short, so that case is left out.
        if (shortBy != 0 && needed > 0) {
            SDKFUZZ_CHECK(code != kOk);
        }
        break;
    }
    default:
        break;
    }
}

// What a payload callback does; own-handle calls that would wait for the callback's thread are refused.
void OnPayload(void* payload, void* user)
{
    // The context belongs to g_model.contexts and is kept until the end of the input, even after
    // another callback replaces this one.
    auto& context = *static_cast<CallbackContext*>(user);
    Payload(payload);
    const Slot& self = g_model.slots[context.slot];
    void* own = self.handle;
    // Without automatic release the payload becomes the program's, so it goes into the held list
    // at the end unless an action below gave it back.
    bool kept = !context.autoRelease;
    switch (context.action % 8) {
    case 0:
        break;
    case 1:
        // Refused, or the handle is no longer registered: a deletion of the device waits for this callback.
        for (const unsigned int code : { LyxCam_StopGrabbing(own), LyxCam_CloseDevice(own), LyxCam_DeleteDevice(own),
                 LyxCam_StartGrabbing(own), LyxCam_OpenDevice(own), LyxCam_SetGrabTimeout(own, 20),
                 LyxCam_RegisterPayloadCallBack(own, nullptr, nullptr, true) }) {
            SDKFUZZ_CHECK(Allowed(code, { kConflict, kInvalid }));
        }
        break;
    case 2: {
        const unsigned int code = LyxCam_FreePayload(own, payload);
        // An auto-released payload stays the SDK's to release (a close meanwhile gives the closed code); the
        // handle of a device being deleted is refused, and the deletion releases the payload.
        SDKFUZZ_CHECK(
            context.autoRelease ? Allowed(code, { kConflict, kNotOpen, kInvalid }) : Allowed(code, { kOk, kInvalid }));
        // Success means the payload is released, and kInvalid means the device's deletion will
        // release it. In neither case may the program hold it afterwards.
        kept = code != kOk && !context.autoRelease && code != kInvalid;
        break;
    }
    case 3: {
        void* other = nullptr;
        const unsigned int code = LyxCam_Grab(own, &other);
        // A handle with a callback cannot also pull. The remaining codes cover a stop, close or
        // deletion that got in first.
        SDKFUZZ_CHECK(Allowed(code, { kGrabFailed, kNotGrabbing, kNotOpen, kInvalid }));
        break;
    }
    case 4: {
        // Only tried, because a step may hold this mutex across an SDK call; waiting here could
        // leave the two threads waiting for each other.
        std::unique_lock<std::mutex> lock(g_model.mutex, std::try_to_lock);
        if (lock.owns_lock()) {
            _LYX_CAM_IMAGE_ATTRIBUTE_ attribute {};
            SDKFUZZ_CHECK(LyxCam_Payload_GetAttribute(payload, &attribute) == kOk);
            _LYX_NODE_VAL_INT_ width {};
            LyxCam_GetIntValue(own, "Width", &width);
            // Recording from the callback, as the program may start and stop the recording meanwhile.
            LyxCam_InputOneFrame(own, payload);
        }
        break;
    }
    default: {
        // Calls on another handle, which may share the camera: from here on codes race with the program.
        g_model.racy = true;
        // Slot 1 with action 13 takes case 5 (13 % 8) and calls slot (1 + 1 + 13 / 8) % 4 = 3.
        const int otherSlot = (context.slot + 1 + context.action / 8) % 4;
        void* handle = nullptr;
        {
            // Not held over the call, which may wait for the other handle's callback.
            std::unique_lock<std::mutex> lock(g_model.mutex, std::try_to_lock);
            // This break leaves only the outer switch, so the payload is still recorded below when
            // it is the program's to keep.
            if (!lock.owns_lock() || !g_model.slots[otherSlot].live) {
                break;
            }
            handle = g_model.slots[otherSlot].handle;
        }
        switch (context.action % 8) {
        case 5:
            LyxCam_StopGrabbing(handle);
            break;
        case 6:
            LyxCam_CloseDevice(handle);
            break;
        default: {
            void* grabbed = nullptr;
            if (LyxCam_Grab(handle, &grabbed) == kOk) {
                Payload(grabbed);
                std::lock_guard<std::mutex> lock(g_model.mutex);
                // Filed under the other slot, as only the handle that gave the payload out may
                // free it.
                g_model.held.push_back({ grabbed, otherSlot });
            }
            break;
        }
        }
        break;
    }
    }
    // Reached after every action, so a payload the program still owns can be read, recorded or
    // freed by later steps.
    if (kept) {
        std::lock_guard<std::mutex> lock(g_model.mutex);
        g_model.held.push_back({ payload, context.slot });
    }
}

std::string ScratchFile(const char* name)
{
    // Runs once per process, at the first call, so the folder exists before a file is opened in
    // it. Files with the same name are reused from input to input.
    static const std::string folder = [] {
        // In the folder the fuzzer runs in, one per process: workers do not share their files.
        const std::string path = "sdkfuzz-" + std::to_string(getpid());
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder + "/" + name;
}

// The handle a call gets: a slot's (live or not), one deleted earlier, null, or one never made.
void* PickHandle(Reader& in, int& slot)
{
    // The two low bits name a slot and the next three a kind of handle. A pick of 13 is slot 1
    // with kind 3, which gives that slot's handle. Five of the eight kinds do so, which keeps most
    // calls on real handles.
    const std::uint8_t pick = in.Byte();
    slot = pick % 4;
    switch ((pick >> 2) % 8) {
    case 0:
        slot = -1;
        return nullptr;
    case 1:
        slot = -1;
        if (!g_model.stale.empty()) {
            // Deleted earlier, so the SDK must refuse it without reading what it points to.
            return g_model.stale[pick % g_model.stale.size()];
        }
        return reinterpret_cast<void*>(std::uintptr_t { 0x1000 });
    case 2:
        slot = -1;
        // A readable address that is not a handle: an SDK that followed it would not crash at
        // once, but the wrong return code would show.
        return &g_model;
    default:
        // A slot that is not live gives null, and Step then treats the handle as invalid although
        // slot still names an index.
        return g_model.slots[slot].live ? g_model.slots[slot].handle : nullptr;
    }
}

// Builds a frame from the bytes and stores it in AllFrames, which owns it. The camera and the SDK
// only see the bare pointer returned here.
Frame* MakeFrame(Reader& in)
{
    auto frame = std::make_unique<Frame>();
    static std::atomic<std::uint64_t> ids { 0 };
    frame->id = ++ids;
    frame->width = 1 + in.Byte() % 16;
    frame->height = 1 + in.Byte() % 8;
    static constexpr std::uint64_t kFormats[]
        = { 0x01080001, 0x01100007, 0x010C0004, 0x02180014, 0x01080009, 0x02300033, 0x0210001F, 0x01080001 };
    frame->pixelFormat = kFormats[in.Byte() % 8];
    const std::uint8_t fill = in.Byte();
    // Usually room for the largest pixels; sometimes a truncated frame.
    const std::size_t full = frame->width * frame->height * 6;
    // One time in four the pixel data is divided by 1 to 8. A 16 x 8 frame has 768 bytes when full
    // and may shrink to 96, while its width and height stay as announced.
    frame->bytes.assign(in.Byte() % 4 == 0 ? full / (1 + in.Byte() % 8) : full, fill);
    const int chunks = in.Byte() % 5;
    for (int k = 0; k < chunks; ++k) {
        // Half the chunks ask for 24 bytes, the others for any length up to 1199, including none.
        const std::vector<std::uint8_t> bytes = in.Bytes(in.Byte() % 2 == 0 ? 24 : in.U16() % 1200);
        frame->chunks.push_back(std::make_unique<sdkfuzz::Chunk>(k + 1, bytes.data(), bytes.size()));
    }
    // Taken before the move below, which leaves frame empty.
    Frame* raw = frame.get();
    std::lock_guard<std::mutex> lock(AllFrames().mutex);
    AllFrames().all.push_back(std::move(frame));
    return raw;
}

// Mostly nodes of the description above, so that calls get past the name lookup. Root and Sub are
// categories, which carry no value to read or set.
const char* const kNames[] = { "Width", "OffsetX", "OffsetY", "GainRaw", "Gain", "ExposureTime", "ExposureTimeAbs",
    "Flag", "Label", "Mode", "DepthDataType", "Scaler", "Fire", "Secret", "Root", "Sub", "Nothing", "" };

// A text from the bytes in a heap block of exactly its length and terminator.
std::unique_ptr<char[]> Text(Reader& in)
{
    std::string text;
    const std::uint8_t pick = in.Byte();
    if (pick < 200) {
        // There are 18 names, so a pick of 20 gives entry 2, OffsetY.
        text = kNames[pick % std::size(kNames)];
    } else {
        for (const std::uint8_t c : in.Bytes(in.Byte() % 40)) {
            // A zero byte would end the text early and leave the block longer than the string in
            // it, so it is replaced.
            text += static_cast<char>(c == 0 ? 'x' : c);
        }
    }
    // With no spare bytes behind the terminator, the address sanitizer reports a read past the end
    // of the text.
    auto block = std::make_unique<char[]>(text.size() + 1);
    std::memcpy(block.get(), text.c_str(), text.size() + 1);
    return block;
}

// Makes one of fourteen kinds of feature call. slot is null when the handle is not a live one.
// code keeps the result of the last call made, and the checks at the end judge only that one.
void FeatureCall(void* handle, const Slot* slot, Reader& in)
{
    const bool valid = slot != nullptr;
    const auto xml = static_cast<LyxCamDeviceXmlType>(in.Byte() % 7);
    // One call in sixteen gets no name at all.
    const std::unique_ptr<char[]> name = in.Byte() % 16 == 0 ? nullptr : Text(in);
    const bool open = valid && CameraOpen(slot->camera);
    unsigned int code = kOk;
    const std::uint8_t call = in.Byte() % 14;
    switch (call) {
    case 0: {
        auto value = std::make_unique<_LYX_NODE_VAL_INT_>();
        code = LyxCam_GetIntValueEx(handle, xml, name.get(), in.Byte() % 8 == 0 ? nullptr : value.get());
        break;
    }
    case 1:
        // Widened before multiplying, so the product fits: at most about 5.5e11 either side of
        // zero.
        code = LyxCam_SetIntValue(handle, name.get(), static_cast<std::int64_t>(in.U32()) * (in.Byte() - 128));
        break;
    case 2: {
        auto value = std::make_unique<_LYX_NODE_VAL_FLOAT_>();
        code = LyxCam_GetFloatValue(handle, name.get(), value.get());
        // Adding one keeps the divisor from being zero.
        code = LyxCam_SetFloatValueEx(handle, xml, name.get(), static_cast<double>(in.U32()) / (1 + in.Byte()));
        break;
    }
    case 3: {
        bool value = false;
        code = LyxCam_GetBoolValue(handle, name.get(), &value);
        code = LyxCam_SetBoolValue(handle, name.get(), in.Byte() % 2 == 0);
        break;
    }
    case 4: {
        auto value = std::make_unique<_LYX_NODE_VAL_STRING_>();
        code = LyxCam_GetStringValue(handle, name.get(), value.get());
        if (code == kOk) {
            // The text has to end inside its own array, or a caller printing it would read on past
            // it.
            SDKFUZZ_CHECK(std::memchr(value->text, 0, sizeof value->text) != nullptr);
        }
        const auto text = Text(in);
        code = LyxCam_SetStringValue(handle, name.get(), in.Byte() % 8 == 0 ? nullptr : text.get());
        break;
    }
    case 5: {
        auto value = std::make_unique<_LYX_NODE_VAL_ENUM_>();
        code = LyxCam_GetEnumValueEx(handle, xml, name.get(), value.get());
        if (code == kOk) {
            SDKFUZZ_CHECK(value->entryCount <= LYX_MAX_ENUM_ENTRY_COUNT);
        }
        code = LyxCam_SetEnumValue(handle, name.get(), in.Byte() % 4);
        break;
    }
    case 6: {
        const auto text = Text(in);
        // Half the calls use the name of a real entry of DepthDataType, which random text would
        // hardly ever hit.
        code = LyxCam_SetEnumValueByString(handle, name.get(), in.Byte() % 2 == 0 ? "Uint32_t" : text.get());
        break;
    }
    case 7:
        code = LyxCam_SetCommandValue(handle, name.get());
        break;
    case 8: {
        // A listing into exactly the records the count promises.
        const std::uint32_t capacity = in.Byte() % 24;
        const bool withBuffer = in.Byte() % 4 != 0;
        std::unique_ptr<_LYX_CAM_NODE_[]> nodes(withBuffer ? new _LYX_CAM_NODE_[capacity] : nullptr);
        // Goes in as the number of records there is room for and comes back as the number found.
        // Without a buffer only the count is asked, so it may then exceed the capacity.
        std::uint32_t count = capacity;
        code = LyxCam_GetNodesEx(handle, xml, nodes.get(), in.Byte() % 16 == 0 ? nullptr : &count);
        if (code == kOk && withBuffer) {
            // The records written, never more than there was room for.
            SDKFUZZ_CHECK(count <= capacity);
        }
        break;
    }
    case 9: {
        LyxCamNodeType type;
        LyxCamNodeNameSpace nameSpace;
        LyxCamNodeVisibility visibility;
        LyxCamNodeAccessMode access;
        code = LyxCam_GetNode(
            handle, name.get(), &type, &nameSpace, &visibility, in.Byte() % 8 == 0 ? nullptr : &access);
        code = LyxCam_GetNodeTypeEx(handle, xml, name.get(), &type);
        code = LyxCam_GetNodeAccessMode(handle, name.get(), &access);
        break;
    }
    case 10: {
        // A feature file from the bytes, loaded; then one written by the SDK.
        const std::string path = ScratchFile("features.camcfg");
        {
            // The stream lives in its own block so that it is closed, and the bytes written out,
            // before the SDK opens the file.
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            const std::vector<std::uint8_t> bytes = in.Bytes(in.U16() % 3000);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        code = LyxCam_FeatureLoadEx(handle, xml, in.Byte() % 8 == 0 ? nullptr : path.c_str());
        break;
    }
    case 11:
        code = LyxCam_FeatureSave(handle, ScratchFile("saved.camcfg").c_str());
        break;
    case 12:
        code = LyxCam_FileAccessReadEx(handle, xml, name.get());
        if (valid) {
            // A named file read must give this one code, whether the camera is open or not; a null
            // name is refused first.
            EXPECT_CODE(code, name == nullptr ? kInvalid : 100100015u);
        }
        break;
    default:
        code = LyxCam_LP3D_SetGrabType(handle, static_cast<LyxCamLp3dGrabMode>(in.Byte() % 5));
        break;
    }
    // Whatever the call was, a handle that is not live must give kInvalid. In the branch after it
    // code is already kOk, so its comparison cannot match: it reports a feature call that
    // succeeded on a camera that is not open. Calls 10 and up are exempt.
    if (!valid) {
        EXPECT_CODE(code, kInvalid);
    } else if (!open && code == kOk && call < 10) {
        // Features live in the node maps of an open camera only.
        EXPECT_CODE(code, kNotOpen);
    }
}

// Runs one operation of the input. Creation and camera events are handled first and return; the
// others pick a handle, note the camera's state, make the call and compare the code with what that
// state allows. Operations 22 and 23 make no call.
void Step(Reader& in)
{
    int slotIndex = -1;
    const std::uint8_t op = in.Byte();
    // The steps of a finding, for its triage.
    static const bool trace = std::getenv("SDKFUZZ_TRACE") != nullptr;
    if (trace) {
        std::fprintf(stderr, "op %d\n", op % 24);
    }
    if (op % 24 == 0) {
        // Create into a slot.
        const int s = in.Byte() % 4;
        std::lock_guard<std::mutex> lock(g_model.mutex);
        Slot& slot = g_model.slots[s];
        // A slot in use is left alone; overwriting it would lose a handle that EndInput must
        // delete.
        if (slot.live) {
            return;
        }
        auto record = std::make_unique<_LYX_DEVICE_INFO_>();
        record->tlType = LyxCamTL_GigE;
        const std::uint8_t kind = in.Byte();
        // The remainder by 3 picks the device type and the bits above the lowest two pick the
        // serial: a kind of 5 is an SL3D device with serial CAM-B.
        record->devType = kind % 3 == 0 ? LyxCamDev_3DLP : kind % 3 == 1 ? LyxCamDev_2D : LyxCamDev_SL3D;
        static const char* const kSerials[] = { "CAM-A", "CAM-B", "CAM-C", "" };
        // The record starts zeroed and the last byte is never copied into, so the serial stays
        // terminated.
        std::strncpy(record->info.gigeInfo.serialNumber, kSerials[(kind >> 2) % 4],
            sizeof record->info.gigeInfo.serialNumber - 1);
        if (kind >= 0xF0) {
            // A record as a customer may fill it: any transport layer, texts without their terminators.
            const std::vector<std::uint8_t> bytes = in.Bytes(sizeof(_LYX_DEVICE_INFO_));
            if (!bytes.empty()) {
                std::memcpy(record.get(), bytes.data(), bytes.size());
            }
        }
        // Read back with the SDK's own helper, so the model and the SDK agree on the serial even
        // when the text has no terminator.
        const std::string serial = LYXSDK::capi::CUtils::get_dev_info_sn(record.get());
        void* handle = nullptr;
        const unsigned int code = LyxCam_CreateDevice(in.Byte() % 16 == 0 ? nullptr : &handle, record.get());
        // An empty serial or a missing place for the handle must be refused as invalid.
        if (serial.empty() || handle == nullptr) {
            SDKFUZZ_CHECK(code == kInvalid);
            return;
        }
        SDKFUZZ_CHECK(code == kOk && handle != nullptr);
        // The allocator may return the address of a deleted handle, which then counts as live
        // again.
        std::erase(g_model.stale, handle);
        slot = Slot {};
        slot.handle = handle;
        slot.live = true;
        slot.devType = record->devType;
        // A serial-link-only record has no camera in the fake layer.
        const bool cameraLink = record->tlType == LyxCamTL_CL_CAM_ONLY;
        slot.camera = cameraLink ? nullptr
            : serial == "CAM-A"  ? &g_cameras[0]
            : serial == "CAM-B"  ? &g_cameras[1]
                                 : nullptr;
        return;
    }
    if (op % 24 == 1) {
        // Frames into a camera; a camera failure now and then.
        FuzzCamera& camera = g_cameras[in.Byte() % 2];
        // Up to three frames are queued, whether or not the camera is grabbing.
        const int frames = in.Byte() % 4;
        for (int k = 0; k < frames; ++k) {
            camera.Push(MakeFrame(in));
        }
        // Most values change nothing, so faults stay rare. A fault of 6 makes opening return -7
        // and starting return -1; 16 to 23 switch the camera between online and offline; 24 to 27
        // set or clear a grab error. Each lasts until a later step changes it or the input ends.
        const std::uint8_t fault = in.Byte();
        if (fault < 16) {
            static constexpr int kResults[] = { 0, -1, -7, -99 };
            camera.openResult = kResults[fault % 4];
            camera.startResult = kResults[(fault >> 2) % 4];
        } else if (fault < 24) {
            camera.online = !camera.online;
        } else if (fault < 28) {
            camera.grabResult = fault % 2 == 0 ? 0 : -3;
        }
        return;
    }
    void* handle = PickHandle(in, slotIndex);
    Slot* slot = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_model.mutex);
        // A value reused by a later creation is that device's handle now.
        for (int k = 0; k < 4 && handle != nullptr; ++k) {
            // A handle taken from the stale list may equal a live one, and the expected codes must
            // then be those of the live slot.
            if (g_model.slots[k].live && g_model.slots[k].handle == handle) {
                slotIndex = k;
            }
        }
        slot = handle != nullptr && slotIndex >= 0 && g_model.slots[slotIndex].live ? &g_model.slots[slotIndex]
                                                                                    : nullptr;
    }
    FuzzCamera* camera = slot != nullptr ? slot->camera : nullptr;
    // Worked out anew in each step that uses a handle, so it does not carry over to the next one.
    g_model.vague = camera != nullptr && camera->open && !camera->online;
    // The state is read before the call, because the right code depends on what the call finds and
    // the call itself may change it.
    const bool open = CameraOpen(camera);
    const bool grabbing = CameraGrabbing(camera);
    const bool valid = slot != nullptr;
    switch (op % 24) {
    case 2: {
        // Called without the model's mutex: deletion waits for a running callback, and that
        // callback may need the mutex to finish.
        const unsigned int code = LyxCam_DeleteDevice(handle);
        EXPECT_CODE(code, valid ? kOk : kInvalid);
        if (valid && code == kOk) {
            std::lock_guard<std::mutex> lock(g_model.mutex);
            slot->live = false;
            g_model.stale.push_back(handle);
            // Deleting the device releases the payloads it gave out, so they leave the held list
            // without being freed.
            DropHeldOf(slotIndex);
        }
        break;
    }
    case 3: {
        const unsigned int code = LyxCam_OpenDevice(handle);
        if (!valid) {
            EXPECT_CODE(code, kInvalid);
        } else if (camera == nullptr) {
            EXPECT_CODE(code, kNoCamera);
        } else if (open) {
            // The open state is the camera's, so a camera opened through another slot's handle
            // gives this code as well.
            EXPECT_CODE(code, kAlreadyOpen);
        } else if (camera->openResult == 0) {
            EXPECT_CODE(code, kOk);
        } else {
            SDKFUZZ_CHECK(code != kOk);
        }
        break;
    }
    case 4: {
        const unsigned int code = LyxCam_CloseDevice(handle);
        // The conditions stand in order of precedence. A handle without a camera gives kNoCamera
        // here, while stopping or grabbing through it gives kNotOpen.
        EXPECT_CODE(code, !valid ? kInvalid : camera == nullptr ? kNoCamera : !open ? kNotOpen : kOk);
        if (valid && code == kOk && !g_model.racy) {
            SDKFUZZ_CHECK(!camera->open);
        }
        break;
    }
    case 5: {
        const bool answer = LyxCam_IsDeviceOpen(handle);
        if (!g_model.racy) {
            SDKFUZZ_CHECK(answer == (valid && open));
        }
        break;
    }
    case 6: {
        // When the camera itself refuses to start, no particular code is demanded.
        const unsigned int code = LyxCam_StartGrabbing(handle);
        if (!valid) {
            EXPECT_CODE(code, kInvalid);
        } else if (!open) {
            EXPECT_CODE(code, kNotOpen);
        } else if (grabbing) {
            EXPECT_CODE(code, kGrabbing);
        } else if (camera->startResult == 0) {
            EXPECT_CODE(code, kOk);
        }
        if (valid && code == kOk && !g_model.racy) {
            SDKFUZZ_CHECK(camera->grabbing);
        }
        break;
    }
    case 7: {
        const unsigned int code = LyxCam_StopGrabbing(handle);
        // An invalid handle is reported before a closed camera, and a closed camera before one
        // that is not grabbing.
        EXPECT_CODE(code, !valid ? kInvalid : !open ? kNotOpen : !grabbing ? kNotGrabbing : kOk);
        if (valid && code == kOk && !g_model.racy) {
            SDKFUZZ_CHECK(!camera->grabbing);
        }
        break;
    }
    case 8:
    case 9: {
        // One call in sixteen passes no place for the payload, which must be refused whatever the
        // camera's state.
        const bool withPayload = in.Byte() % 16 != 0;
        void* payload = nullptr;
        const unsigned int code = LyxCam_Grab(handle, withPayload ? &payload : nullptr);
        if (!valid || !withPayload) {
            EXPECT_CODE(code, kInvalid);
        } else if (!open) {
            EXPECT_CODE(code, kNotOpen);
        } else if (!grabbing) {
            EXPECT_CODE(code, kNotGrabbing);
        } else if (slot->callback) {
            EXPECT_CODE(code, kGrabFailed);
        } else if (!g_model.racy && !g_model.vague && camera->grabResult == 0) {
            // A time-out is right whenever no frame is queued, so both codes are allowed while the
            // camera reports no grab error.
            SDKFUZZ_CHECK(Allowed(code, { kOk, kTimeout }));
        }
        if (code == kOk) {
            // Success only with a frame the camera delivered, handed out once.
            SDKFUZZ_CHECK(payload != nullptr);
            Payload(payload);
            std::lock_guard<std::mutex> lock(g_model.mutex);
            g_model.held.push_back({ payload, slotIndex });
        }
        break;
    }
    case 10: {
        // Free a payload: one held through this handle or another, one freed already, a stranger, or null.
        void* payload = nullptr;
        // Matches no slot index and also differs from the -1 of a handle without a slot, so a
        // payload that is not held is never taken for this handle's own.
        int owner = -2;
        {
            std::lock_guard<std::mutex> lock(g_model.mutex);
            const std::uint8_t pick = in.Byte();
            // Three picks in four take a held payload if there is one. A pick of 11 takes a freed
            // one and 15 the address of the model; what remains is null.
            if (pick % 4 != 3 && !g_model.held.empty()) {
                // A copy, because a callback may add to the list and move its elements once the
                // lock is released.
                const Held h = g_model.held[pick % g_model.held.size()];
                payload = h.payload;
                owner = h.slot;
            } else if (pick % 8 == 3 && !g_model.freed.empty()) {
                payload = g_model.freed[pick % g_model.freed.size()];
            } else if (pick % 8 == 7) {
                payload = &g_model;
            }
        }
        const bool ours = valid && owner == slotIndex;
        const unsigned int code = LyxCam_FreePayload(handle, payload);
        if (!valid || payload == nullptr) {
            EXPECT_CODE(code, kInvalid);
        } else if (!open) {
            // After a close, a payload this handle gave out can still be freed; for any other the
            // closed camera is what gets reported.
            EXPECT_CODE(code, ours ? kOk : kNotOpen);
        } else if (!grabbing) {
            // On an open camera that is not grabbing even the handle's own payload is refused, and
            // it stays in the held list.
            EXPECT_CODE(code, kNotGrabbing);
        } else if (slot->callback && slot->autoRelease) {
            // With an automatically releasing callback registered the SDK does the releasing, so a
            // free by hand conflicts with it.
            EXPECT_CODE(code, kConflict);
        } else {
            EXPECT_CODE(code, ours ? kOk : kInvalid);
        }
        if (code == kOk) {
            std::lock_guard<std::mutex> lock(g_model.mutex);
            const auto it = std::find_if(
                g_model.held.begin(), g_model.held.end(), [&](const Held& h) { return h.payload == payload; });
            // Freed with success only what this handle handed out, and then it is released.
            SDKFUZZ_CHECK(it != g_model.held.end() && it->slot == slotIndex);
            g_model.held.erase(it);
            g_model.freed.push_back(payload);
            // The free must have reached the camera layer once: 0 would be a lost frame and 2 a
            // double release.
            SDKFUZZ_CHECK(static_cast<Frame*>(payload)->releases.load() == 1);
        }
        break;
    }
    case 11: {
        const unsigned int code = LyxCam_ClearPayloadBuffer(handle);
        EXPECT_CODE(code, !valid ? kInvalid : !open ? kNotOpen : !grabbing ? kNotGrabbing : kOk);
        break;
    }
    case 12: {
        // One time in four any 32-bit value, mostly out of range; otherwise 10 to 29 ms, which
        // keeps the grabs of later steps short.
        const unsigned int timeout = in.Byte() % 4 == 0 ? in.U32() : 10 + in.Byte() % 20;
        const unsigned int code = LyxCam_SetGrabTimeout(handle, timeout);
        const bool inRange = timeout >= 10 && timeout <= 600000;
        // The range is checked before the camera's state, so 9 on a closed camera gives kInvalid,
        // while 10 gives kNotOpen.
        EXPECT_CODE(code, !valid ? kInvalid : !inRange ? kInvalid : !open ? kNotOpen : grabbing ? kGrabbing : kOk);
        unsigned int read = 0;
        EXPECT_CODE(LyxCam_GetGrabTimeout(handle, nullptr), kInvalid);
        EXPECT_CODE(LyxCam_GetGrabTimeout(handle, &read), valid ? kOk : kInvalid);
        if (valid && code == kOk) {
            slot->timeout = timeout;
        }
        if (valid && !g_model.racy) {
            // Reading must give the last accepted value, so a refused setting has to leave the old
            // one in place.
            SDKFUZZ_CHECK(read == slot->timeout);
        }
        break;
    }
    case 13: {
        const unsigned int strategy = in.Byte() % 5;
        const unsigned int code = LyxCam_SetGrabStrategy(handle, strategy);
        // Strategies 0 to 2 exist; 3 and 4 must be refused even before the camera's state matters.
        EXPECT_CODE(code, !valid ? kInvalid : strategy > 2 ? kInvalid : !open ? kNotOpen : grabbing ? kGrabbing : kOk);
        // No strategy has this value, so a getter that reports success without writing is noticed.
        unsigned int read = 9;
        EXPECT_CODE(LyxCam_GetGrabStrategy(handle, nullptr), kInvalid);
        EXPECT_CODE(LyxCam_GetGrabStrategy(handle, &read), valid ? kOk : kInvalid);
        if (valid && code == kOk) {
            slot->strategy = strategy;
        }
        if (valid) {
            // Both sides are plain numbers, not return codes; the macro is used because it skips
            // the comparison when timing decides.
            EXPECT_CODE(read, slot->strategy);
        }
        break;
    }
    case 14: {
        const unsigned int count = in.Byte() % 6;
        const unsigned int code = LyxCam_SetGrabBufferCount(handle, count);
        // A missing camera is reported before a bad count, and it does not matter whether the
        // camera is open. Fewer than two buffers are refused.
        EXPECT_CODE(code, !valid ? kInvalid : camera == nullptr ? kNotOpen : count < 2 ? kInvalid : kOk);
        unsigned int read = 0;
        EXPECT_CODE(LyxCam_GetGrabBufferCount(handle, &read), !valid ? kInvalid : camera == nullptr ? kNotOpen : kOk);
        break;
    }
    case 15: {
        // A payload callback with one of the actions, or none.
        const std::uint8_t action = in.Byte();
        const bool autoRelease = in.Byte() % 2 == 0;
        // One byte carries both choices: 67 gives remainder 2, so a callback is registered, with
        // action 67 / 5 = 13. A remainder of 4 removes the callback.
        const bool none = action % 5 == 4;
        CallbackContext* context = nullptr;
        {
            std::lock_guard<std::mutex> lock(g_model.mutex);
            // Made even if the registration is then refused, and never freed early, as an older
            // callback may still be running with its own context. An invalid handle has slot -1,
            // which is raised to 0 to stay a usable index.
            context = g_model.contexts
                          .emplace_back(std::make_unique<CallbackContext>(CallbackContext {
                              std::max(slotIndex, 0), static_cast<std::uint8_t>(action / 5), autoRelease }))
                          .get();
        }
        const unsigned int code = valid
            ? LyxCam_RegisterPayloadCallBack(handle, none ? nullptr : OnPayload, none ? nullptr : context, autoRelease)
            : LyxCam_RegisterPayloadCallBack(handle, OnPayload, nullptr, autoRelease);
        if (!valid) {
            EXPECT_CODE(code, kInvalid);
        } else if (grabbing) {
            EXPECT_CODE(code, kGrabbing);
        } else {
            EXPECT_CODE(code, kOk);
        }
        // A refused registration leaves the earlier callback in force, so the model changes only
        // on success.
        if (valid && code == kOk) {
            slot->callback = !none;
            slot->autoRelease = autoRelease;
        }
        break;
    }
    case 16:
    case 17:
    case 18:
        FeatureCall(handle, slot, in);
        break;
    case 19: {
        // Reads of a payload the program holds, with its device still there.
        std::lock_guard<std::mutex> lock(g_model.mutex);
        const std::uint8_t pick = in.Byte();
        // A pick divisible by 8 reads a null payload, as does an empty held list.
        Held* held = pick % 8 != 0 && !g_model.held.empty() ? &g_model.held[pick % g_model.held.size()] : nullptr;
        ReadPayload(held, in);
        break;
    }
    case 20: {
        // Recording frames the program holds.
        _LYX_RECORD_INFO_ info {};
        info.pixelType = in.Byte() % 2 == 0 ? 0x01080001 : 0x02180014;
        info.width = 1 + in.Byte() % 16;
        info.height = 1 + in.Byte() % 8;
        info.frameRate = in.Byte() % 4 == 0 ? 0.0f : 25.0f;
        info.quality = 1;
        info.enabled = 1;
        info.path = "fuzz.avi";
        // The size and format come from the bytes and need not match the frames given next. The
        // result is ignored, since it depends on them.
        LyxCam_StartRecord(handle, info);
        std::lock_guard<std::mutex> lock(g_model.mutex);
        const std::uint8_t pick = in.Byte();
        void* payload
            = pick % 8 != 0 && !g_model.held.empty() ? g_model.held[pick % g_model.held.size()].payload : nullptr;
        const unsigned int code = LyxCam_InputOneFrame(handle, payload);
        if (!valid || payload == nullptr) {
            EXPECT_CODE(code, kInvalid);
        }
        // Half the time the recording is left running, so that later steps, callbacks and the
        // deletion meet a handle that still records.
        if (in.Byte() % 2 == 0) {
            LyxCam_StopRecord(handle);
        }
        break;
    }
    case 21: {
        // Camera Link calls, IP changes of texts from the bytes, discovery.
        const unsigned int opened = LyxCam_CL_OpenCam(handle);
        const unsigned int closed = LyxCam_CL_CloseCam(handle);
        const bool clOpen = LyxCam_CL_IsCamOpen(handle);
        if (!valid) {
            EXPECT_CODE(opened, kInvalid);
            EXPECT_CODE(closed, kInvalid);
            // Camera Link calls on a live handle may answer anything; only a handle that is not
            // live has a fixed answer.
            SDKFUZZ_CHECK(!clOpen);
        }
        const auto serial = Text(in);
        const auto ip = Text(in);
        LyxCam_Gige_ModifyCamIpEx(in.Byte() % 8 == 0 ? nullptr : serial.get(), ip.get(), "255.255.255.0", "0.0.0.0");
        LyxCam_Gige_ModifyCamIp(serial.get(), in.U32(), in.U32(), in.U32());
        auto list = std::make_unique<_LYX_DEVICE_INFO_LIST_>();
        // A successful discovery must not announce more devices than the list has records for.
        SDKFUZZ_CHECK(LyxCam_DiscoveryDevices(in.Byte() % 4 == 0 ? nullptr : list.get(), in.U32()) != kOk
            || list->count <= LYX_MAX_DEVICE_COUNT);
        break;
    }
    default:
        break;
    }
}

// Brings everything back to its first state, so that an input gives the same result whatever ran
// before it.
void EndInput()
{
    // Every handle goes; afterwards every frame the cameras delivered has been given back exactly once.
    for (int k = 0; k < 4; ++k) {
        Slot& slot = g_model.slots[k];
        if (slot.live) {
            // Demanded even after racing calls: no callback deletes another slot's handle, so a
            // live slot must still be deletable. Deletion also ends the callbacks, which is why
            // the rest can be checked and cleared.
            SDKFUZZ_CHECK(LyxCam_DeleteDevice(slot.handle) == kOk);
        }
        slot = Slot {};
    }
    {
        std::lock_guard<std::mutex> lock(AllFrames().mutex);
        for (auto& frame : AllFrames().all) {
            // Frames still queued in a camera never reached the SDK, so no release is expected of
            // them.
            if (frame->delivered) {
                SDKFUZZ_CHECK(frame->releases.load() == 1);
            }
        }
    }
    for (FuzzCamera& camera : g_cameras) {
        // The cameras were given bare pointers to the frames, so they are reset before the frames
        // are destroyed.
        camera.Reset();
    }
    AllFrames().all.clear();
    g_model.stale.clear();
    g_model.held.clear();
    g_model.freed.clear();
    g_model.racy = false;
    g_model.vague = false;
    g_model.contexts.clear();
}

} // namespace

// The library's global state, built on the fake services before the first input. It has to stay
// below g_cameras: objects in one source file are constructed from top to bottom, and Services
// refers to the cameras.
LYXSDK::capi::CGlobal LYXSDK::capi::global { Services() };

// Called by the fuzzer once per input. The limit of 200 steps bounds the time a long input takes.
// EndInput runs for every input, even an empty one, because its checks and its clearing are needed
// each time.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Reader in(data, size);
    for (int steps = 0; steps < 200 && !in.Empty(); ++steps) {
        Step(in);
    }
    EndInput();
    return 0;
}
