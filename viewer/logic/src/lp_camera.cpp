// Line-profile camera: image modes, geometry reads and the profile-counting grab and deliver threads.
#include "lp_camera.h"

#include "rate_window.h"
#include "result_codes.h"
#include "utilities.h"

#include <RODIDEZORI/interfaces.h>
#include <array>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <list>

namespace viewerlogic {

namespace {
using namespace std::chrono_literals;

constexpr std::uint64_t kPublishPeriodMs = 200;
// Both mode numbers are also row indexes into kModeValues, so reordering that table means changing
// them too.
constexpr int kBatchMode = 2;
constexpr int kProfileMode = 1;
// Bytes of one profile in a batch buffer's second chunk, by depth.
constexpr std::uint64_t kProfileBytes16 = 6400;
constexpr std::uint64_t kProfileBytes32 = 12800;
// The buffer's header on top of the profile data.
constexpr std::uint64_t kChunkHeaderBytes = 24;

// The mode features in the order they are read and written, and their values per image mode.
constexpr std::array<const char*, 4> kModeFeatures
    = { "EnableExtraction", "EnableImage", "EnableCalibration", "BatchEnable" };
// The row index is the image mode and the columns follow kModeFeatures. GetGrabMode searches the
// rows and SetCameraImageMode writes one out, so no two rows may be equal; modes 1 and 2 differ
// only in BatchEnable.
constexpr std::array<std::array<bool, 4>, 3> kModeValues = { {
    { true, true, false, false },
    { true, false, true, false },
    { true, false, true, true },
} };

void ReleaseFrame(RODIDEZORI::IImage* frame)
{
    if (frame != nullptr) {
        frame->Release();
    }
}

// Integer features read as decimal text, booleans as "True"/"False".
bool ParseInteger(const std::string& text, long long& value)
{
    if (text == "True" || text == "true") {
        value = 1;
        return true;
    }
    if (text == "False" || text == "false") {
        value = 0;
        return true;
    }
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // The whole text must be consumed: "12ab" stores 12 in value yet returns false, so callers
    // must go by the result and not by value.
    return error == std::errc() && stop == end && !text.empty();
}

bool ParseNumber(const std::string& text, double& value)
{
    if (text.empty()) {
        return false;
    }
    char* stop = nullptr;
    value = std::strtod(text.c_str(), &stop);
    // strtod stops at the first character it can't use, so "112.0mm" is refused although value
    // already holds 112.
    return stop == text.c_str() + text.size();
}

// Gives 0 for text that is no number, is negative or exceeds 32 bits, such as "-1" or
// "4294967296"; a caller can't tell these from a real 0.
std::uint32_t ToCount(const std::string& text)
{
    long long value = 0;
    if (!ParseInteger(text, value) || value < 0 || value > 0xFFFFFFFFLL) {
        return 0;
    }
    return static_cast<std::uint32_t>(value);
}
} // namespace

LPCamera::LPCamera(RODIDEZORI::ICamera* connection, CameraHost* host, lyx::Clock& clock)
    : Camera(connection, host, clock)
{
}

LPCamera::~LPCamera()
{
    // The activity has to end here, while the object is still an LPCamera: once the base
    // destructor runs, virtual calls no longer reach the overrides below.
    EndActivity();
}

int LPCamera::OpenCamera(int mode)
{
    const int result = Camera::OpenCamera(mode);
    if (result != 0) {
        return result;
    }
    // Takes the mode from the camera, so m_imageMode matches the features it is already set to.
    GetGrabMode();
    std::string text;
    SetText(55, GetNodeValue("ZUpSizeInfo", text, true) == 0 ? text : "9");
    text.clear();
    SetText(56, GetNodeValue("ZDownSizeInfo", text, true) == 0 ? text : "-9");

    std::string lengthText = "3200";
    std::string sizeText = "112.0";
    GetNodeValue("OutlineLengthMax", lengthText, true);
    GetNodeValue("XSizeInfo", sizeText, true);
    // Texts that are no numbers, or a length of 0, would make the spacing meaningless: the presets stand in.
    long long length = 0;
    double size = 0;
    if (!ParseInteger(lengthText, length) || length <= 0) {
        length = 3200;
    }
    if (!ParseNumber(sizeText, size)) {
        size = 112.0;
    }
    // Spacing is size over length: the presets give 112.0 / 3200 = 0.035. The check above keeps
    // the divisor positive.
    SetText(52, Utilities::ToStringWithPrecision(static_cast<float>(size) / static_cast<float>(length), 6));
    SetNodeValue("CenterImageY", "Off", true);
    return 0;
}

int LPCamera::FirmwareUpgrade(const std::string&, int*, bool*)
{
    return result::kNotOffered;
}

// Derives the image mode from the four camera features. They are collected in a local array first,
// so a failed read leaves every member as it was.
void LPCamera::GetGrabMode()
{
    std::array<bool, 4> flags {};
    for (std::size_t i = 0; i < kModeFeatures.size(); ++i) {
        std::string text;
        long long value = 0;
        if (GetNodeValue(kModeFeatures[i], text, true) != 0) {
            return;
        }
        flags[i] = ParseInteger(text, value) && value != 0;
    }
    m_extraction = flags[0];
    m_image = flags[1];
    m_calibration = flags[2];
    m_batch = flags[3];
    // A combination found in no row of kModeValues counts as mode 0.
    int mode = 0;
    for (std::size_t candidate = 0; candidate < kModeValues.size(); ++candidate) {
        if (kModeValues[candidate] == flags) {
            mode = static_cast<int>(candidate);
        }
    }
    m_imageMode = mode;
}

// Writes the mode's row of kModeValues feature by feature and stops at the first failure. For a
// mode in the table, m_imageMode changes only after all four writes succeeded.
int LPCamera::SetCameraImageMode(int mode)
{
    if (mode < 0 || mode >= static_cast<int>(kModeValues.size())) {
        m_imageMode = mode;
        return result::kUnknownMode;
    }
    const std::array<bool, 4>& values = kModeValues[static_cast<std::size_t>(mode)];
    for (std::size_t i = 0; i < kModeFeatures.size(); ++i) {
        if (i != 0) {
            // The camera needs a moment between two mode switches.
            m_clock.sleep_for(10ms);
        }
        const int result = SetNodeValue(kModeFeatures[i], values[i] ? "1" : "0", true);
        if (result != 0) {
            return result;
        }
    }
    m_imageMode = mode;
    return 0;
}

LPCamera::Acquisition LPCamera::ReadAcquisition()
{
    Acquisition acquisition;
    acquisition.batchRequested = Text(57) == "1";
    std::string text = "100";
    GetNodeValue("BatchNumber", text, true);
    m_batchNumber = ToCount(text);
    GetNodeValue("AcquisitionLineCount", text, true);
    m_lineCount = ToCount(text);
    text = "0";
    GetNodeValue("OffsetY", text, true);
    SetText(58, text);

    std::string message;
    text.clear();
    long long scaler = 0;
    // m_scaler keeps its earlier value unless the read succeeds, the text parses and the number
    // fits an int.
    if (Utilities::GetNodeValue(m_remoteNodeMap, "Scaler", text, message) == 0 && ParseInteger(text, scaler)
        && scaler >= INT32_MIN && scaler <= INT32_MAX) {
        m_scaler = static_cast<int>(scaler);
    }
    // The preset contains no "16", so 32-bit profiles are assumed unless the camera's text says
    // otherwise.
    text = "Uint32_t";
    Utilities::GetNodeValue(m_remoteNodeMap, "DepthDataType", text, message);
    acquisition.depth16 = text.find("16") != std::string::npos;

    // ToCount also returns 0 for unusable text; the count is the divisor below, so it must not
    // stay 0.
    if (m_batchNumber == 0) {
        LogError("BatchNumber 0 holds no profile, one profile per buffer is assumed.");
        m_batchNumber = 1;
    }
    // Rounds up, so a partly filled last buffer counts: 1000 lines at 300 per buffer give 1299 /
    // 300 = 4 buffers. The 64-bit sum can't wrap.
    acquisition.buffersPerBatch = (std::uint64_t { m_lineCount } + m_batchNumber - 1) / m_batchNumber;
    return acquisition;
}

// Polls until the frame queue is empty. A pause or stop is checked first, so it yields false even
// when the queue has already drained. The token only goes to the sleep; the loop itself watches
// the two flags.
bool LPCamera::AwaitQueueDrained(const std::stop_token& run)
{
    while (true) {
        if (m_grabPause || m_grabStop) {
            return false;
        }
        if (m_frameQueue.Empty()) {
            return true;
        }
        m_clock.sleep_for(10ms, run);
    }
}

Camera::GrabRule LPCamera::NextGrabRule()
{
    const int mode = m_imageMode;
    // TakeFrame uses this copy, so a mode switched in between doesn't mix one mode's rule with
    // another's frame handling.
    m_passMode = mode;
    GrabRule rule;
    rule.publishAfterMs = kPublishPeriodMs;
    rule.abortIsTimeout = true;
    rule.nullFrameFails = true;
    rule.failuresAreFrames = false;
    rule.pausePublishesCounts = true;
    rule.displayIdSource = true;
    rule.frameIds = mode == kProfileMode ? FrameIds::Silent : FrameIds::EveryJump;
    rule.bandwidthShare = mode == kBatchMode ? static_cast<float>(m_batchNumber) : 1.0f;
    return rule;
}

void LPCamera::GrabWaking()
{
    if (m_grabPause) {
        // Each stop ends the batch request.
        SetText(57, "0");
    }
}

void LPCamera::GrabStarting()
{
    m_previousFrameId = 0;
    // TakeFrame relies on these values for the profile size and the batch end, so they are read
    // before the frames they describe.
    m_acquisition = ReadAcquisition();
}

// Counts the frame's profiles, hands the frame to the queue or releases it, and updates rate and
// bandwidth. Returns true when the requested batch is complete.
bool LPCamera::TakeFrame(RODIDEZORI::IImage* frame, RateWindow& window, GrabTotals& totals)
{
    const int mode = m_passMode;
    const std::uint64_t frameId = frame->GetImageFrameId();
    std::uint64_t profiles = 1;
    std::uint64_t payload = 0;
    if (mode == kProfileMode || mode == kBatchMode) {
        // Without a usable second chunk, the frame adds no profiles and no payload, but is still
        // queued or released below.
        profiles = 0;
        const std::list<RODIDEZORI::IChunk*> chunks = frame->GetChunks();
        if (chunks.size() >= 2 && *std::next(chunks.begin()) != nullptr) {
            const std::uint64_t length = (*std::next(chunks.begin()))->GetLength();
            // In batch mode the chunk length gives the count: 640000 bytes are 100 profiles at 16
            // bits and 50 at 32 bits.
            profiles = mode == kProfileMode ? 1 : length / (m_acquisition.depth16 ? kProfileBytes16 : kProfileBytes32);
            payload = length + kChunkHeaderBytes;
        }
    } else {
        payload = FormatPayload(*frame);
    }
    totals.frames += profiles;
    window.Count(profiles);
    // The frame id numbers the buffers of a batch; the last one is published at once, so the batch always ends.
    const bool batchEnds
        = m_acquisition.batchRequested && mode == kBatchMode && frameId >= m_acquisition.buffersPerBatch;
    if (mode == kBatchMode) {
        // Every frame of a batch is kept until delivered.
        if (m_acquisition.batchRequested && frameId > m_acquisition.buffersPerBatch) {
            // Buffers beyond the batch, such as frame 5 of a 4-buffer batch, never enter the
            // queue, so they are released here. Their profiles have already been counted.
            ReleaseFrame(frame);
        } else {
            m_frameQueue.Push(frame);
        }
    } else {
        QueueLatest(frame);
    }
    totals.rate = window.Compute(m_frameTakenAt);
    // Dividing by 125000 equals multiplying the bytes by 8 and dividing by 1,000,000: 1,250,000
    // bytes at a rate of 10 give 100.
    totals.bandwidth = totals.rate * static_cast<float>(static_cast<double>(payload) * 1.0 / 125000.0);
    return batchEnds;
}

bool LPCamera::ReadyToStop(const std::stop_token& run)
{
    return AwaitQueueDrained(run);
}

Camera::DeliveryRule LPCamera::NextDelivery()
{
    // Oldest first; a batch's buffers all go out, without pause; otherwise only the newest counts.
    const int mode = m_imageMode;
    // This one flag sets both keepQueue and its opposite, paced, so a batch is kept whole and
    // unpaced while other modes are paced.
    const bool batch = mode == kBatchMode;
    DeliveryRule rule;
    rule.mode = mode;
    rule.scaler = m_scaler;
    rule.oldestFirst = true;
    rule.keepQueue = batch;
    rule.paced = !batch;
    rule.onlineOnly = true;
    return rule;
}

} // namespace viewerlogic
