// Camera information items as text, and the display texts that the image window writes back.
#include "camera.h"
#include "result_codes.h"
#include "utilities.h"

namespace viewerlogic {

namespace {
// Answers camera items as text from two sources: strings kept in m_texts under m_textMutex, and
// atomics that are formatted at the moment of the call. GetInfo tries the stored texts first and
// then the live values. SetInfo lets only the display texts through and stores them with SetText,
// which itself takes any index in range.
std::string Flag(bool value)
{
    return value ? "1" : "0";
}

bool IsTextItem(int item)
{
    return item == 0 || item == 1 || (item >= 31 && item <= 38) || (item >= 40 && item <= 43)
        || (item >= 50 && item <= 61) || (item >= 65 && item <= 68);
}

bool IsDisplayText(int item)
{
    // Each of these is also a text item, so GetInfo reads back what SetInfo stored.
    return (item >= 40 && item <= 43) || (item >= 50 && item <= 57) || item == 67 || item == 68;
}

std::string Rate(float value)
{
    return Utilities::ToStringWithPrecision(static_cast<double>(value), 3);
}
} // namespace

std::string Camera::Text(int item) const
{
    // The copy is made under the lock, so a concurrent SetText cannot change the returned string.
    // The index is not checked here: callers must pass one below kCameraItems.
    std::lock_guard<std::mutex> lock(m_textMutex);
    return m_texts[static_cast<std::size_t>(item)];
}

void Camera::SetText(int item, const std::string& text)
{
    if (item < 0 || static_cast<std::size_t>(item) >= kCameraItems) {
        return;
    }
    std::lock_guard<std::mutex> lock(m_textMutex);
    m_texts[static_cast<std::size_t>(item)] = text;
}

std::string Camera::GetInfo(ZuvozaVuv3::CAM_INFO info) const
{
    const int item = static_cast<int>(info);
    if (IsTextItem(item)) {
        return Text(item);
    }
    switch (item) {
    case 2:
        return Flag(m_occupied);
    case 3:
        return Flag(m_online);
    case 4:
        return Flag(m_opened);
    case 5:
        return Flag(m_focused);
    case 6:
        return std::to_string(m_kind.load());
    case 10:
        return Flag(m_grabbing);
    case 11:
        return std::to_string(m_frames.load());
    case 12:
        return Rate(m_acqRate);
    case 13:
        return Rate(m_bandwidth);
    case 14:
    case 15:
    case 16:
    case 18:
    case 19:
    case 20:
    case 21:
        return "0";
    case 17:
        return std::to_string(m_errors.load());
    case 22:
        return Rate(m_publishedDisplayRate);
    case 30:
        return Flag(m_inSubnet);
    // Items 62 to 64 mirror texts 35, 36 and 38; a text stored under 62 itself is not what this
    // returns.
    case 62:
        return Text(35);
    case 63:
        return Text(36);
    case 64:
        return Text(38);
    default:
        return {};
    }
}

int Camera::SetInfo(ZuvozaVuv3::CAM_INFO info, const std::string& text)
{
    const int item = static_cast<int>(info);
    if (!IsDisplayText(item)) {
        return result::kNotWritable;
    }
    SetText(item, text);
    // SetText has released m_textMutex by now, which matters because DisplayId takes it again.
    if (m_host != nullptr) {
        m_host->NotifyAcqStatisticUpdate(DisplayId(), true);
    }
    return 0;
}

} // namespace viewerlogic
