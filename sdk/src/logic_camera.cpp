// LogicCamera: construction, description replacement, opening, 2D acquisition and the grab paths.
#include "logic_camera.h"

#include "api_log.h"
#include "image_records.h"
#include "sdk_codes.h"

#include <new>
#include <unordered_set>

namespace LYXSDK {
namespace {

// Raw images and frames handed to customers and not yet given back, across every camera and handle: a second
// release of one, or a pointer the SDK never handed out, is refused instead of freeing memory twice.
class HandedOut {
public:
    // An address may come round again after its earlier item was freed. Take has erased the old
    // entry by then, so the insert is a fresh one.
    void Add(void* item)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_items.insert(item);
    }
    // Lookup and removal are one step under the lock, so of two threads giving back the same
    // pointer exactly one gets true and may free it. The pointer is only compared, not followed,
    // so a stale or foreign one does no harm here.
    bool Take(void* item)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_items.erase(item) == 1;
    }

private:
    std::mutex m_mutex;
    std::unordered_set<void*> m_items;
};

// Raw images and frames are kept in separate sets because they are freed differently: a frame
// passed to ReleaseRawImage is refused instead of being cast to a _RawImageData.
HandedOut& RawImagesOut()
{
    // Never destroyed: image threads still running while the process exits may release into it.
    static auto* items = new HandedOut;
    return *items;
}

HandedOut& FramesOut()
{
    // Never destroyed: image threads still running while the process exits may release into it.
    static auto* items = new HandedOut;
    return *items;
}

} // namespace

// The image thread is made in the body and not in the initialiser list, because the kind of handle
// it gets depends on Is3DCamera, which reads the finished m_attribute.
LogicCamera::LogicCamera(RODIDEZORI::ICameraInfo* info, DeviceAccess& access, lyx::Clock& clock)
    : m_pCamera(std::make_shared<PhysicCamera>(access, clock))
    , m_attribute(std::make_shared<CameraAttribute>(this, info))
    , m_pipeline(clock)
{
    if (Is3DCamera()) {
        Lyx3DCamera handle;
        SetWrapperValue(&handle, this);
        m_imageThread = std::make_unique<CImageThread>(this, handle, clock);
    } else {
        LyxCamera handle;
        SetWrapperValue(&handle, this);
        m_imageThread = std::make_unique<CImageThread>(this, handle, clock);
    }
}

// The image thread goes first, while the pipeline and the mutexes still exist. The batch threads
// run a grab function that captures this, so they too must end before the members are destroyed.
LogicCamera::~LogicCamera()
{
    m_imageThread.reset();
    m_pipeline.QuitAllThread();
}

// The lock covers only the copying of the pointer. The object behind it is shared, and
// replaceAttribute changes it in place, so a holder sees the new description too.
std::shared_ptr<CameraAttribute> LogicCamera::getCurrentCamAttribute()
{
    std::lock_guard<std::mutex> lock(m_attributeMutex);
    return m_attribute;
}

bool LogicCamera::Is3DCamera()
{
    return getCurrentCamAttribute()->Is3DCamera();
}
bool LogicCamera::IsSLCamera()
{
    return getCurrentCamAttribute()->IsSLCamera();
}
std::string LogicCamera::GetCurrentCameraSN()
{
    return getCurrentCamAttribute()->CameraSerialNumber();
}

void LogicCamera::replaceAttribute(RODIDEZORI::ICameraInfo* info)
{
    std::lock_guard<std::mutex> lock(m_attributeMutex);
    m_attribute->resetAttribute(this, info);
}

// Guarded turns an exception into a nonzero code, so a call that throws answers false just like
// one that fails.
bool LogicCamera::SetGevIpAddress(
    RODIDEZORI::ICameraInfo& info, const char* ip, const char* mask, const char* gateway, bool persistent)
{
    return Guarded([&] { return GetPhysicCamera()->SetGevIpAddress(info, ip, mask, gateway, persistent); }) == 0;
}

// The caller's copy keeps the physical camera alive for the length of its call without holding
// m_cameraMutex through slow device work.
std::shared_ptr<PhysicCamera> LogicCamera::GetPhysicCamera()
{
    std::lock_guard<std::mutex> lock(m_cameraMutex);
    return m_pCamera;
}

void LogicCamera::Retire()
{
    // The flag goes up before the teardown starts, so a caller that asks IsRetired meanwhile
    // already sees it.
    m_retired = true;
    // Closing first wakes the grabs waiting on the connection, so the threads below end at once.
    GetPhysicCamera()->Retire();
    // The 3D stop also ends the batch threads and frees their buffers, which StopGrab leaves
    // alone.
    if (Is3DCamera()) {
        Stop3DGrab();
    } else {
        StopGrab();
    }
}

// The bool is widened to 0 or 1 so that it fits Guarded. An exception gives 100100010, which is
// not 1, so a probe that throws counts as closed.
bool LogicCamera::GuardedIsOpen()
{
    return Guarded([&] { return std::int64_t { IsOpen() }; }) == 1;
}

bool LogicCamera::GuardedIsGrabbing()
{
    return Guarded([&] { return std::int64_t { IsGrabbing() }; }) == 1;
}

std::int64_t LogicCamera::Open(const char* cardFile)
{
    // The description is held through the open, which a rediscovery may not pull from under it.
    const std::int64_t code
        = Guarded([&] { return GetPhysicCamera()->Open(getCurrentCamAttribute()->GetCameraInfo().get()); });
    if (code != kSuccess) {
        return code;
    }
    // The card settings come after the open, and a null or empty path skips them.
    if (cardFile != nullptr && *cardFile != '\0') {
        return SetClCardConfigFile(cardFile);
    }
    return kSuccess;
}

std::int64_t LogicCamera::Open3D()
{
    // What GetCameraInfo returns stays alive until the whole expression ends, that is, until Open
    // has returned. Storing the bare pointer in a variable first would lose that hold.
    return Guarded([&] { return GetPhysicCamera()->Open(getCurrentCamAttribute()->GetCameraInfo().get()); });
}

std::int64_t LogicCamera::Close()
{
    return Guarded([&] { return GetPhysicCamera()->Close(); });
}

std::int64_t LogicCamera::Close2D()
{
    // A wait for this camera's runner that could never end is refused.
    CImageThread::RunnerWait wait(*m_imageThread);
    if (!wait) {
        return kCallConflict;
    }
    // The image thread ends before the connection it uses is closed. The stop's code is dropped,
    // so the camera is closed even if stopping the stream failed.
    StopGrab();
    return Close();
}

std::int64_t LogicCamera::Close3D()
{
    // A wait for this camera's runner that could never end is refused.
    CImageThread::RunnerWait wait(*m_imageThread);
    if (!wait) {
        return kCallConflict;
    }
    Stop3DGrab();
    return Close();
}

bool LogicCamera::IsOpen()
{
    return GetPhysicCamera()->IsOpen(getCurrentCamAttribute()->GetCameraInfo().get());
}
bool LogicCamera::IsGrabbing()
{
    return GetPhysicCamera()->IsGrabbing();
}

std::int64_t LogicCamera::StartGrab(LyxGrabStrategy strategy, std::int32_t count)
{
    // A wait for this camera's runner that could never end is refused.
    CImageThread::RunnerWait wait(*m_imageThread);
    if (!wait) {
        return kCallConflict;
    }
    // The camera's start and its image thread's start are one step for a stop on another thread.
    std::lock_guard<std::mutex> run(m_runMutex);
    const std::int64_t code = Guarded(
        [&] { return GetPhysicCamera()->StartGrab(static_cast<RODIDEZORI::GRAB_STRATEGY>(strategy), count); });
    // The image thread starts only once the camera has accepted the start, so after a failure
    // there is no new thread grabbing from an idle stream.
    if (code == kSuccess) {
        m_imageThread->Start();
    }
    return code;
}

std::int64_t LogicCamera::StopGrab()
{
    // A wait for this camera's runner that could never end is refused.
    CImageThread::RunnerWait wait(*m_imageThread);
    if (!wait) {
        return kCallConflict;
    }
    std::lock_guard<std::mutex> run(m_runMutex);
    // This comes before m_grabMutex is taken. Grab needs that mutex to finish, so waiting for a
    // thread inside Grab while holding it could never end. The lock order is m_runMutex, then
    // m_grabMutex.
    if (m_imageThread->Stop() != kSuccess) {
        return kCallConflict;
    }
    std::lock_guard<std::mutex> lock(m_grabMutex);
    return Guarded([&] { return GetPhysicCamera()->StopGrab(); });
}

std::int64_t LogicCamera::SetGrabTimeout(std::int32_t ms)
{
    if (!GuardedIsOpen()) {
        return kNotOpen;
    }
    if (ms <= 0) {
        return kInvalidParameter;
    }
    // Each grab reads the value anew, so a change applies from the next grab on. A refused value
    // such as 0 leaves the earlier timeout in force.
    m_grabTimeout = ms;
    return kSuccess;
}

std::int64_t LogicCamera::ClearPayloadBuffer()
{
    if (!GuardedIsOpen()) {
        return kNotOpen;
    }
    return Guarded([&] { return GetPhysicCamera()->ClearPayloadBuffer(); });
}

std::int64_t LogicCamera::GetGrabBufferCount(std::uint32_t* count)
{
    if (!GuardedIsOpen()) {
        return kNotOpen;
    }
    if (count == nullptr) {
        return kInvalidParameter;
    }
    // The value starts as the caller's own number, so a failing call that writes nothing hands
    // that number back unchanged.
    unsigned value = *count;
    const std::int64_t code = Guarded([&] { return GetPhysicCamera()->GetGrabBufferCount(value); });
    *count = value;
    return code;
}

std::int64_t LogicCamera::SetGrabBufferCount(std::uint32_t count)
{
    if (!GuardedIsOpen()) {
        return kNotOpen;
    }
    return Guarded([&] { return GetPhysicCamera()->SetGrabBufferCount(count); });
}

// The grab runs once. Its bool is not looked at: the outcome travels through code, which stays 0
// if the callable does not set it.
std::int64_t LogicCamera::LoopGrab(const std::function<bool(std::int64_t&)>& grab)
{
    std::int64_t code = 0;
    grab(code);
    return code;
}

std::int64_t LogicCamera::GrabStep(RODIDEZORI::IImage** frame)
{
    return LoopGrab([&](std::int64_t& code) {
        code = kNotSupported;
        code = Guarded([&] { return GetPhysicCamera()->Grab(frame, m_grabTimeout); });
        return code == kSuccess;
    });
}

std::int64_t LogicCamera::GrabPreconditions()
{
    // A grabbing camera whose last grab brought a frame is taken at its word: the online probe is a register
    // read, which once a frame would cost more than the frame itself.
    if (m_frameArrived && GuardedIsGrabbing()) {
        return kSuccess;
    }
    if (!GuardedIsOpen()) {
        return kNotOpen;
    }
    return GuardedIsGrabbing() ? kSuccess : kNotGrabbing;
}

// On failure the frame also comes back null, so callers can neither use it nor release it a second
// time.
std::int64_t LogicCamera::GrabTranslated(RODIDEZORI::IImage*& frame)
{
    const std::int64_t code = ErrorCodeTrans(GrabStep(&frame), nullptr);
    if (code != kSuccess) {
        ReleaseFrame(frame);
    }
    return code;
}

std::int64_t LogicCamera::CheckFrame(RODIDEZORI::IImage*& frame, std::int64_t incompleteCode)
{
    if (frame == nullptr) {
        return kImageDataInvalid;
    }
    if (!frame->IsComplete()) {
        ReleaseFrame(frame);
        return incompleteCode;
    }
    return kSuccess;
}

// Maps the camera library's codes to the SDK's: -22 becomes kGrabException and -11 becomes
// kGrabTimeout. Codes not listed, such as -6, 0 or an SDK code like 100100010, come back
// unchanged, so a result that is already an SDK code may pass through. Each nonzero code is logged
// before it is mapped.
std::int64_t LogicCamera::ErrorCodeTrans(std::int64_t code, RODIDEZORI::IImage* image)
{
    if (code != 0) {
        if (image != nullptr) {
            ApiLogSystem().Write(
                3, "GrabImage error, image FramID: %d, RODIdeZOri return: %d .", image->GetImageFrameId(), code);
        } else {
            ApiLogSystem().Write(3, "GrabImage error, RODIdeZOri return: %d .", code);
        }
    }
    switch (code) {
    case -1:
    case -2:
    case -3:
    case -4:
    case -5:
    case -10:
    case -12:
    case -13:
    case -14:
    case -15:
    case -21:
    case -22:
    case -23:
    case -24:
    case -25:
    case -26:
        return kGrabException;
    case -11:
        return kGrabTimeout;
    default:
        return code;
    }
}

std::int64_t LogicCamera::Grab(LyxImage* image, LyxChunkData* chunk)
{
    if (image == nullptr) {
        return kInvalidParameter;
    }
    if (const std::int64_t code = GrabPreconditions(); code != kSuccess) {
        return code;
    }
    RODIDEZORI::IImage* frame = nullptr;
    // The wait for a frame runs without m_grabMutex, so releases and stops on other threads are
    // not held up for the whole timeout.
    std::int64_t code = GrabStep(&frame);
    // An incomplete frame counts as arrived too, since it shows that the camera answers.
    m_frameArrived = code == kSuccess && frame != nullptr;
    ApiLogSystem().Write(1, "GrabFromCTI,time-consuming: %f", 0.0);

    std::lock_guard<std::mutex> lock(m_grabMutex);
    // A stop may have run during the wait, so the state is asked again under the lock, which
    // StopGrab also needs. This test precedes the error code, so a grab cut short by a stop
    // answers kNotGrabbing and not a timeout.
    if (!GuardedIsGrabbing()) {
        ReleaseFrame(frame);
        return kNotGrabbing;
    }
    code = ErrorCodeTrans(code, nullptr);
    if (code != kSuccess) {
        ReleaseFrame(frame);
        return code;
    }
    if (code = CheckFrame(frame, kImageIncomplete); code != kSuccess) {
        return code;
    }
    if (chunk != nullptr) {
        const auto chunks = frame->GetChunks();
        // Only the first chunk is handed on. Without chunk data the caller's object is left as it
        // was, and the grab still succeeds.
        if (!chunks.empty() && chunks.front()->GetData() != nullptr) {
            chunk->setData(chunks.front()->GetLength(), static_cast<const std::uint8_t*>(chunks.front()->GetData()));
        }
    }
    try {
        // The image takes the frame over.
        *image = LyxImage::Adopt(new Img(frame, m_heldFrames, HeldFrameLimit()));
    } catch (const std::bad_alloc&) {
        ReleaseFrame(frame);
        code = kImageDataInvalid;
        ApiLogSystem().Write(3, "System out of memory.");
    }
    return code;
}

int LogicCamera::HeldFrameLimit()
{
    // Half the stream's buffers; a camera closed meanwhile has none to spare.
    unsigned count = 0;
    Guarded([&] { return GetPhysicCamera()->GetGrabBufferCount(count); });
    // With 9 buffers images may hold 4 frames. If the count cannot be read it stays 0, and so does
    // the limit.
    return static_cast<int>(count / 2);
}

std::int64_t LogicCamera::GetRawImage(void** raw, bool is3D)
{
    if (raw == nullptr) {
        return kInvalidParameter;
    }
    // Unlike in Grab, the lock is held through the wait for the frame, so a stop on another thread
    // gets its turn only after the grab has returned. Completeness is not checked either: the
    // caller gets the frame as it came.
    std::lock_guard<std::mutex> lock(m_grabMutex);
    RODIDEZORI::IImage* frame = nullptr;
    if (const std::int64_t code = GrabTranslated(frame); code != kSuccess) {
        *raw = nullptr;
        return code;
    }
    auto record = std::make_unique<_RawImageData>();
    record->image = frame;
    if (is3D) {
        const auto physic = GetPhysicCamera();
        // Each read is guarded by itself and its failure ignored: a camera without one of these
        // features still delivers its image, with that field left at 0 or false.
        Guarded([&] {
            std::int64_t scaler = 0;
            if (physic->GetInt("Scaler", LyxXmlSource_RemoteDevice, scaler, nullptr, nullptr, nullptr) == 0) {
                record->scaler = static_cast<std::int32_t>(scaler);
            }
            return std::int64_t { 0 };
        });
        for (const auto& entry :
            { std::pair { "EnableExtraction", &record->extraction }, std::pair { "EnableImage", &record->imageEnabled },
                std::pair { "EnableCalibration", &record->calibration },
                std::pair { "BatchEnable", &record->batch } }) {
            Guarded([&] { return physic->GetBool(entry.first, LyxXmlSource_RemoteDevice, *entry.second); });
        }
    }
    // The record is entered before the caller can see the pointer, so even an immediate release on
    // another thread finds it.
    RawImagesOut().Add(record.get());
    *raw = record.release();
    return kSuccess;
}

std::int64_t LogicCamera::ReleaseRawImage(void* raw)
{
    if (raw == nullptr) {
        return kSuccess;
    }
    // This must come before the cast, as only a pointer found in the set is known to be a live
    // _RawImageData. After it, this call is the record's only owner.
    if (!RawImagesOut().Take(raw)) {
        return kInvalidParameter;
    }
    std::lock_guard<std::mutex> lock(m_grabMutex);
    std::unique_ptr<_RawImageData> record(static_cast<_RawImageData*>(raw));
    ReleaseFrame(record->image);
    return kSuccess;
}

std::int64_t LogicCamera::GetIimage(void** image)
{
    if (image == nullptr) {
        return kInvalidParameter;
    }
    std::lock_guard<std::mutex> lock(m_grabMutex);
    RODIDEZORI::IImage* frame = nullptr;
    const std::int64_t code = GrabTranslated(frame);
    // After a failure GrabTranslated leaves frame null, so nothing is recorded and the caller gets
    // a null image along with the code.
    if (frame != nullptr) {
        FramesOut().Add(frame);
    }
    *image = frame;
    return code;
}

std::int64_t LogicCamera::ReleaseIimage(void* image)
{
    if (image == nullptr) {
        return kSuccess;
    }
    if (!FramesOut().Take(image)) {
        return kInvalidParameter;
    }
    std::lock_guard<std::mutex> lock(m_grabMutex);
    static_cast<RODIDEZORI::IImage*>(image)->Release();
    return kSuccess;
}

std::int64_t LogicCamera::RegisterImageHandler(IImageHandler* handler)
{
    return m_imageThread->RegisterImageHandler(handler);
}

std::int64_t LogicCamera::RegisterRawImageHandler(IRawImageHandler* handler)
{
    return m_imageThread->RegisterRawImageHandler(handler);
}

// The handler's type picks this overload, which registers with the image thread as a 3D raw
// handler.
std::int64_t LogicCamera::RegisterRawImageHandler(I3DRawImageHandler* handler)
{
    return m_imageThread->Register3DRawImageHandler(handler);
}

} // namespace LYXSDK
