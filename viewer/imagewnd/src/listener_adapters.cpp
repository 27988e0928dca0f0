// Text decoding of the adapters and the device-list adapter's bounded wait.
#include "listener_adapters.h"

#include <chrono>
#include <cstring>

namespace imagewnd {

// Decodes the logic's UTF-8 texts into Qt strings and hands device-list changes to the GUI,
// holding the notifying thread until the receiver is done or the time is up.
QString fromUtf8(const std::string& text)
{
    // Stops at the first NUL inside the text, so a five-byte "abc" padded with two NULs gives
    // three characters.
    return QString::fromUtf8(text.c_str(), int(strnlen(text.c_str(), text.size())));
}

QStringList toQStringList(const std::vector<std::string>& texts)
{
    QStringList list;
    for (const std::string& t : texts)
        list << fromUtf8(t);
    return list;
}

void DeviceListUpdate::OnUpdate(int source, std::vector<std::string> cardIds, std::vector<std::string> cameraIds)
{
    auto finish = DonePointer::create();
    emit ValueUpdate(source, toQStringList(cardIds), toQStringList(cameraIds), finish);
    // Waiting makes sense only after the emit, because the signal is what hands finish to the slot
    // that completes it.
    finish->waitFor(std::chrono::seconds(5));
}

} // namespace imagewnd
