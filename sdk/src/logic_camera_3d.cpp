// LogicCamera: 3D grab types, accuracy and batch-count settings, single 3D grabs and the batch grab.
#include "api_log.h"
#include "image_records.h"
#include "logic_camera.h"
#include "profile_descriptor.h"
#include "sdk_codes.h"

namespace LYXSDK {
namespace {

// X(type, "EnableExtraction", "EnableImage", "EnableCalibration", "BatchEnable")
#define LYX_3D_GRAB_FEATURES(X)                                                                                        \
    X(Lyx3DGrab_Data, true, true, false, false)                                                                        \
    X(Lyx3DGrab_Contour, true, false, true, false)                                                                     \
    X(Lyx3DGrab_Batch, true, false, true, true)

// One row per grab type that can be started. The switches in values line up by index with
// kGrabFeatureNames, so the columns of LYX_3D_GRAB_FEATURES, this array and the names must keep
// one order.
struct GrabFeatures {
    Lyx3DGrabType type;
    bool values[4];
};

// The batch row, for example, expands to { Lyx3DGrab_Batch, { true, false, true, true } }. A type
// without a row is refused by Start3DGrabAction.
constexpr GrabFeatures kGrabFeatures[] = {
#define LYX_3D_GRAB_ROW(type, extraction, image, calibration, batch)                                                   \
    { type, { extraction, image, calibration, batch } },
    LYX_3D_GRAB_FEATURES(LYX_3D_GRAB_ROW)
#undef LYX_3D_GRAB_ROW
};

constexpr const char* kGrabFeatureNames[] = { "EnableExtraction", "EnableImage", "EnableCalibration", "BatchEnable" };

constexpr const char* kDepthFeature = "DepthDataType";

// Profile groups of one chunk: only complete groups are read.
template <class Visit> void ForEachGroup(const std::uint8_t* data, std::size_t length, std::size_t size, Visit visit)
{
    // The integer division cuts off an incomplete tail: 10 bytes in groups of 4 end at byte 8,
    // giving groups at 0 and 4. Data shorter than one group gives none. The size must not be 0.
    const std::uint8_t* end = data + length / size * size;
    for (const std::uint8_t* at = data; at < end; at += size) {
        visit(at);
    }
}

// Makes an 8-bit image one row high with one pixel per byte, so step and width are the same
// number. Without bytes the caller's image is left as it was.
void MakeGreyRow(LyxImage& grey, const std::vector<std::uint8_t>& bytes)
{
    if (!bytes.empty()) {
        const auto width = static_cast<std::int32_t>(bytes.size());
        grey.CreateImage(bytes.data(), width, 1, width, 1, LyxImageType_8U);
    }
}

} // namespace

std::int64_t LogicCamera::Start3DGrab(Lyx3DGrabType type)
{
    // A wait for this camera's runner that could never end is refused.
    CImageThread::RunnerWait wait(*m_imageThread);
    if (!wait) {
        return kCallConflict;
    }
    // Held over both the camera's start and the image thread's start, so a stop on another thread
    // sees either both or neither.
    std::lock_guard<std::mutex> run(m_runMutex);
    const std::int64_t code = Start3DGrabAction(type);
    if (code == kSuccess) {
        m_imageThread->Start();
    }
    return code;
}

// All refusals come before the first write to the camera or the pipeline, so a refused start
// leaves a running grab and its buffers untouched.
std::int64_t LogicCamera::Start3DGrabAction(Lyx3DGrabType type)
{
    const auto physic = GetPhysicCamera();
    // For these cameras the type is not looked at: no feature switches are set, and neither
    // m_grabType nor the batch pipeline is touched.
    if (IsSLCamera()) {
        if (!GuardedIsOpen()) {
            return kNotOpen;
        }
        if (GuardedIsGrabbing()) {
            return kAlreadyGrabbing;
        }
        return Guarded([&] { return physic->StartGrab(RODIDEZORI::GRAB_ONE_BY_ONE, 0); });
    }
    if (!Is3DCamera()) {
        return kNotSupported;
    }
    if (!GuardedIsOpen()) {
        return kNotOpen;
    }
    if (GuardedIsGrabbing()) {
        return kAlreadyGrabbing;
    }
    const GrabFeatures* features = nullptr;
    for (const GrabFeatures& row : kGrabFeatures) {
        if (row.type == type) {
            features = &row;
        }
    }
    if (features == nullptr) {
        return kInvalidParameter;
    }
    // The result of each switch is dropped, so a camera that refuses one of them is still started.
    for (std::size_t i = 0; i < std::size(kGrabFeatureNames); ++i) {
        Guarded([&] { return physic->SetBool(kGrabFeatureNames[i], LyxXmlSource_RemoteDevice, features->values[i]); });
    }
    // No batch thread may touch the buffers while they are made anew.
    m_pipeline.QuitAllThread();
    // The buffers are sized from points and lines, so the settings are read first. Both steps
    // precede the camera's start, so running out of memory leaves the stream stopped.
    if (type == Lyx3DGrab_Batch) {
        ReadBatchSettings();
        try {
            m_pipeline.Allocate(m_batch.points, m_batch.lines);
        } catch (const std::bad_alloc&) {
            ApiLogSystem().Write(3, "System out of memory.");
            return kAllocFailed;
        }
    }
    // Set before the stream starts, because Grab3DDataAction compares against it and a grab on
    // another thread may follow at once. If the start fails the value stays, but GetGrabType
    // answers Lyx3DGrab_None while nothing is grabbing.
    m_grabType = type;
    const std::int64_t code = Guarded([&] { return physic->StartGrab(RODIDEZORI::GRAB_ONE_BY_ONE, 0); });
    if (code == kSuccess && type == Lyx3DGrab_Batch) {
        LyxDataType accuracy = LyxDataType_Uint32;
        // The code can be ignored: on failure accuracy is LyxDataType_Uint32.
        GetGrabDataAccuracy(&accuracy);
        m_batch.accuracy = accuracy;
        // The batch threads begin only once the stream runs and the accuracy is known. Their grab
        // function reads m_grabTimeout on every call, so a later SetGrabTimeout reaches them as
        // well.
        m_pipeline.InitAllThread(
            m_batch, [this](RODIDEZORI::IImage** frame) { return GetPhysicCamera()->Grab(frame, m_grabTimeout); });
    }
    return code;
}

void LogicCamera::ReadBatchSettings()
{
    const auto physic = GetPhysicCamera();
    // A failed read leaves the slot as the previous read of its kind left it.
    std::int64_t integer = 0;
    double floating = 0;
    // Both readers write into the shared slots integer and floating, so each value must be copied
    // into m_batch before the next read of its kind.
    const auto readInt = [&](const char* name) {
        return Guarded(
            [&] { return physic->GetInt(name, LyxXmlSource_RemoteDevice, integer, nullptr, nullptr, nullptr); });
    };
    const auto readFloat = [&](const char* name) {
        return Guarded(
            [&] { return physic->GetFloat(name, LyxXmlSource_RemoteDevice, floating, nullptr, nullptr, nullptr); });
    };
    // The frame count stands in when the line count cannot be read, the same order GetBatchCount
    // uses.
    if (readInt("AcquisitionLineCount") != kSuccess) {
        readInt("AcquisitionFrameCount");
    }
    m_batch.lines = static_cast<std::int32_t>(integer);
    // The result is not checked, so the slot rule above applies: with 2000 lines just read and
    // this read failing, linesPerBlock becomes 2000 as well.
    readInt("BatchNumber");
    m_batch.linesPerBlock = static_cast<std::int32_t>(integer);
    readFloat("ZUpSizeInfo");
    m_batch.upperZ = static_cast<float>(floating);
    readFloat("ZDownSizeInfo");
    m_batch.lowerZ = static_cast<float>(floating);
    // This one is checked, because the slot still holds a line count that would be wrong as a
    // number of points. On failure the points of the previous batch start are kept.
    if (readInt("OutlineLengthMax") == kSuccess) {
        m_batch.points = static_cast<std::int32_t>(integer);
    }
    readFloat("XSizeInfo");
    // Spreads the X size evenly over the points of a line, so points must be set before this: a
    // size of 64 over 3200 points gives 0.02 per point.
    m_batch.xResolution = static_cast<float>(floating) / static_cast<float>(m_batch.points);
    readInt("Scaler");
    m_batch.scaler = static_cast<double>(integer);
}

std::int64_t LogicCamera::Stop3DGrab()
{
    // A wait for this camera's runner that could never end is refused.
    CImageThread::RunnerWait wait(*m_imageThread);
    if (!wait) {
        return kCallConflict;
    }
    std::lock_guard<std::mutex> run(m_runMutex);
    // The image thread is stopped before m_grabMutex is taken, as in StopGrab, so a grab that
    // still needs that mutex can finish.
    if (m_imageThread->Stop() != kSuccess) {
        return kCallConflict;
    }
    // GrabProfileFrame returns with this mutex held by its caller, so a single grab that is still
    // decoding its frame finishes before the stream is stopped.
    std::lock_guard<std::mutex> lock(m_grabMutex);
    return Guarded([&] { return Stop3DGrabAction(); });
}

std::int64_t LogicCamera::Stop3DGrabAction()
{
    if (!Is3DCamera()) {
        return kNotSupported;
    }
    // The batch threads are told to stop before the stream ends, and they have quit before Free
    // takes away the buffers they write to. The camera's own stop code is returned after this
    // cleanup.
    m_pipeline.RequestStop();
    const std::int64_t code = GetPhysicCamera()->StopGrab();
    m_pipeline.QuitAllThread();
    m_grabType = Lyx3DGrab_None;
    m_pipeline.Free();
    return code;
}

// m_grabType can outlive a failed start, so it counts only while the camera is grabbing.
Lyx3DGrabType LogicCamera::GetGrabType()
{
    return GuardedIsGrabbing() ? m_grabType.load() : Lyx3DGrab_None;
}

std::int64_t LogicCamera::SetGrabDataAccuracy(LyxDataType accuracy)
{
    // Shared with GetGrabDataAccuracy, so a read and a change of the feature do not overlap.
    std::lock_guard<std::mutex> lock(m_accuracyMutex);
    const char* entry = nullptr;
    // 3 asks for 16-bit samples (the getter reports them as 2, which the setter refuses), 4 for 32-bit.
    if (accuracy == 3) {
        entry = "Uint16_t";
    } else if (accuracy == LyxDataType_Uint32) {
        entry = "Uint32_t";
    } else {
        // Other values are refused before the camera is touched.
        return kSetValueFailed;
    }
    return Guarded([&] { return GetPhysicCamera()->SetEnumString(kDepthFeature, LyxXmlSource_RemoteDevice, entry); });
}

// The output is set to 32-bit before the read, so a failed read, or an entry other than Uint16_t,
// still gives a usable value. Start3DGrabAction and Grab3DContour ignore the code and rely on
// this.
std::int64_t LogicCamera::GetGrabDataAccuracy(LyxDataType* accuracy)
{
    if (accuracy == nullptr) {
        return kInvalidParameter;
    }
    std::lock_guard<std::mutex> lock(m_accuracyMutex);
    *accuracy = LyxDataType_Uint32;
    std::string entry;
    std::vector<std::string> entries;
    const std::int64_t code
        = Guarded([&] { return GetPhysicCamera()->GetEnum(kDepthFeature, LyxXmlSource_RemoteDevice, entry, entries); });
    if (code == kSuccess && entry == "Uint16_t") {
        *accuracy = LyxDataType_Uint16;
    }
    return code;
}

std::int64_t LogicCamera::SetBatchCount(LyxXmlSource, std::int32_t count)
{
    return SetBatchCountAction(count);
}

std::int64_t LogicCamera::SetBatchCountAction(std::int32_t count)
{
    if (!Is3DCamera()) {
        return kNotSupported;
    }
    if (count < 1 || count > 65535) {
        return kInvalidParameter;
    }
    if (!GuardedIsOpen()) {
        return kNotOpen;
    }
    if (GuardedIsGrabbing()) {
        return kAlreadyGrabbing;
    }
    // Rounds up to a whole hundred: 1 becomes 100, 200 stays 200 and 201 becomes 300.
    const std::int32_t rounded = (count + 99) / 100 * 100;
    // Rounding can pass the limit the argument itself met: 65501 becomes 65600 and is refused, so
    // 65500 is the largest count that works.
    if (rounded > 65535) {
        return kInvalidParameter;
    }
    const auto physic = GetPhysicCamera();
    const std::int64_t code
        = Guarded([&] { return physic->SetInt("AcquisitionFrameCount", LyxXmlSource_RemoteDevice, rounded); });
    // The same number goes into both features, because the readers here try AcquisitionLineCount
    // first and fall back to AcquisitionFrameCount. The code returned is that of the frame count;
    // this write may fail unnoticed.
    Guarded([&] { return physic->SetInt("AcquisitionLineCount", LyxXmlSource_RemoteDevice, rounded); });
    return code;
}

std::int64_t LogicCamera::GetBatchCount(LyxXmlSource source, std::int32_t* count)
{
    if (!Is3DCamera()) {
        return kNotSupported;
    }
    if (count == nullptr) {
        return kInvalidParameter;
    }
    std::int64_t value = 0;
    std::int64_t code = GetIntValue("AcquisitionLineCount", source, value, nullptr, nullptr, nullptr);
    if (code != kSuccess) {
        code = GetIntValue("AcquisitionFrameCount", source, value, nullptr, nullptr, nullptr);
    }
    // After two failed reads the caller's count keeps its old value, and the second read's code is
    // returned.
    if (code == kSuccess) {
        *count = static_cast<std::int32_t>(value);
    }
    return code;
}

std::int64_t LogicCamera::Grab3DDataAction(RODIDEZORI::IImage** frame, Lyx3DGrabType type)
{
    // A call that does not fit the running type is refused without taking a frame. Grab3DContour
    // during a batch grab, for instance, would otherwise take a frame the batch threads are
    // waiting for.
    if (m_grabType.load() != type) {
        return kInvalidParameter;
    }
    return Guarded([&] { return GetPhysicCamera()->Grab(frame, m_grabTimeout); });
}

// The kind of camera is judged before the arguments, so on a camera that is not 3D even null
// arguments answer kNotSupported.
std::int64_t LogicCamera::Single3DPreconditions(bool argumentsGiven)
{
    if (!Is3DCamera()) {
        return kNotSupported;
    }
    if (!argumentsGiven) {
        return kInvalidParameter;
    }
    return GrabPreconditions();
}

// On success the caller owns the frame and holds m_grabMutex through lock, and must release the
// frame before lock goes out of scope. On failure frame is null.
std::int64_t LogicCamera::GrabProfileFrame(
    Lyx3DGrabType type, std::int64_t incompleteCode, RODIDEZORI::IImage*& frame, std::unique_lock<std::mutex>& lock)
{
    std::int64_t code = LoopGrab([&](std::int64_t& result) {
        result = Grab3DDataAction(&frame, type);
        return result == kSuccess;
    });
    if (type == Lyx3DGrab_Contour) {
        ApiLogSystem().Write(1, "Grab3DContour,time-consuming: %f", 0.0);
    } else {
        ApiLogSystem().Write(1, "Grab3DData time-consuming: %f", 0.0);
        if (frame != nullptr) {
            ApiLogSystem().Write(1, "Grab3DData Image Frame ID: %d", frame->GetImageFrameId());
        }
    }
    code = ErrorCodeTrans(code, frame);
    if (code != kSuccess) {
        ReleaseFrame(frame);
        return code;
    }
    if (code = CheckFrame(frame, incompleteCode); code != kSuccess) {
        return code;
    }
    // Taken only after the wait for the frame, so a stop is not held up by the timeout. The stream
    // may have been stopped in between, hence the second look at the grabbing state.
    lock = std::unique_lock<std::mutex>(m_grabMutex);
    if (!GuardedIsGrabbing()) {
        ReleaseFrame(frame);
        return kNotGrabbing;
    }
    ProfileDescriptor descriptor;
    // Only the verdict of the parse is used: the descriptor is dropped, and a frame whose
    // descriptor cannot be read is released.
    code = ParseProfileDescriptor(*frame, descriptor);
    if (code != kSuccess) {
        ReleaseFrame(frame);
    }
    return code;
}

std::int64_t LogicCamera::Grab3DData(LyxImage* cameraImage, Lyx3DIntArray* profile, LyxImage* grey)
{
    if (const std::int64_t code
        = Single3DPreconditions(cameraImage != nullptr && profile != nullptr && grey != nullptr);
        code != kSuccess) {
        return code;
    }
    // Cleared only after the preconditions pass: a refused call keeps the old profile, while a
    // grab that fails later leaves it empty.
    profile->Clear();
    RODIDEZORI::IImage* frame = nullptr;
    std::unique_lock<std::mutex> lock;
    // An incomplete frame counts as no frame here.
    if (const std::int64_t code = GrabProfileFrame(Lyx3DGrab_Data, kImageDataInvalid, frame, lock); code != kSuccess) {
        return code;
    }
    // As in GuardedIsOpen, only 1 means success, so a false result and an exception both end in
    // kImageFileFailed.
    const bool made = Guarded([&] {
        return std::int64_t { cameraImage->CreateImage(frame->GetImageData(),
            static_cast<std::int32_t>(frame->GetImageStep()), static_cast<std::int32_t>(frame->GetImageHeight()),
            static_cast<std::int32_t>(frame->GetImageWidth()), static_cast<std::int32_t>(frame->GetImageChannel()),
            LyxImageType_8U) };
    }) == 1;
    if (!made) {
        ReleaseFrame(frame);
        return kImageFileFailed;
    }
    const auto chunks = ChunksOf(*frame);
    const auto* data = static_cast<const std::uint8_t*>(chunks[1]->GetData());
    // Missing profile data is no failure here: the camera image is returned with an empty profile,
    // whereas Grab3DContour answers kChunkEmpty.
    if (data != nullptr) {
        std::vector<std::uint8_t> greyBytes;
        ForEachGroup(data, chunks[1]->GetLength(), 4, [&](const std::uint8_t* group) {
            // Bytes 1 and 2 are read high byte first and cut to the low 10 bits: 0x07 and 0x21
            // give 0x721, and the mask leaves 0x321, which is 801.
            profile->Append((group[1] << 8 | group[2]) & 0x3FF);
            greyBytes.push_back(group[1]);
        });
        MakeGreyRow(*grey, greyBytes);
    }
    ReleaseFrame(frame);
    return kSuccess;
}

std::int64_t LogicCamera::Grab3DContour(Lyx3DIntArray* profile, LyxImage* grey)
{
    if (const std::int64_t code = Single3DPreconditions(profile != nullptr && grey != nullptr); code != kSuccess) {
        return code;
    }
    profile->Clear();
    RODIDEZORI::IImage* frame = nullptr;
    std::unique_lock<std::mutex> lock;
    if (const std::int64_t code = GrabProfileFrame(Lyx3DGrab_Contour, kImageIncomplete, frame, lock);
        code != kSuccess) {
        return code;
    }
    const auto chunks = ChunksOf(*frame);
    const auto* data = static_cast<const std::uint8_t*>(chunks[1]->GetData());
    if (data == nullptr) {
        ReleaseFrame(frame);
        return kChunkEmpty;
    }
    LyxDataType accuracy = LyxDataType_Uint32;
    // The accuracy sets the group size, so it is read from the camera for each contour. The call
    // takes m_accuracyMutex while m_grabMutex is held; the accuracy methods do not take
    // m_grabMutex, so the two cannot block each other.
    GetGrabDataAccuracy(&accuracy);
    if (accuracy == LyxDataType_Uint32) {
        std::vector<std::uint8_t> greyBytes;
        ForEachGroup(data, chunks[1]->GetLength(), 4, [&](const std::uint8_t* group) {
            // Three bytes form the value, high byte first, and the fourth is the grey value: 1, 2,
            // 3, 200 appends 66051 and a grey pixel of 200.
            profile->Append(group[0] << 16 | group[1] << 8 | group[2]);
            greyBytes.push_back(group[3]);
        });
        MakeGreyRow(*grey, greyBytes);
    } else if (accuracy == LyxDataType_Uint16) {
        // 16-bit groups are two bytes, high byte first, so 1 and 2 give 258. They carry no grey
        // byte, so the grey image is left as it was.
        ForEachGroup(data, chunks[1]->GetLength(), 2,
            [&](const std::uint8_t* group) { profile->Append(group[0] << 8 | group[1]); });
    }
    ReleaseFrame(frame);
    return kSuccess;
}

std::int64_t LogicCamera::Grab3DBatchData(LyxRangeImage* range, LyxImage* intensity)
{
    if (range == nullptr || intensity == nullptr) {
        return kInvalidParameter;
    }
    if (!Is3DCamera()) {
        return kNotSupported;
    }
    if (const std::int64_t code = GrabPreconditions(); code != kSuccess) {
        return code;
    }
    // No frame is grabbed here: the batch threads take the frames, and this call waits for their
    // result for at most the grab timeout.
    ResultData result = m_pipeline.GetResultData(std::chrono::milliseconds(m_grabTimeout.load()));
    // The outputs are written only on success, so after a timeout the caller still has its earlier
    // images.
    if (result.code == kSuccess) {
        *range = result.range;
        *intensity = result.intensity;
    }
    // The result may carry a code straight from the batch threads' grab function, so it is mapped
    // here; SDK codes pass through unchanged.
    return ErrorCodeTrans(result.code, nullptr);
}

} // namespace LYXSDK
