// Card items as text and the frame-grabber card's open and close.
#include "card.h"

#include "result_codes.h"
#include "utilities.h"

namespace viewerlogic {

namespace {
// Presents a card's fields as text and forwards open, close and feature access to the device
// object the card owns. Without a device, the calls that return a code give kNoConnection or
// kCardNotOpen and the map getters give null. Open sets the opened flag that Close requires.
std::string Flag(bool value)
{
    return value ? "1" : "0";
}
} // namespace

std::string Card::GetInfo(ZuvozaVuv3::CARD_INFO item) const
{
    switch (static_cast<int>(item)) {
    case 0:
        return m_id;
    case 1:
        return std::to_string(m_type);
    case 2:
        return Flag(m_flag);
    case 3:
        return Flag(m_opened);
    case 4:
        return Flag(m_focused);
    case 5:
        return std::to_string(m_cameraCount);
    case 6:
        return m_interfaceName;
    case 7:
        return m_mac;
    case 8:
        return m_ip;
    case 9:
        return m_mask;
    case 10:
        return m_gateway;
    default:
        break;
    }
    // The array starts at item 11, so item 19 reads m_texts[8].
    if (item >= 11 && item <= 19) {
        return m_texts[static_cast<std::size_t>(item - 11)];
    }
    return {};
}

int Card::Open()
{
    if (!m_device) {
        return result::kNoConnection;
    }
    const int result = m_device->OpenCamera(1);
    if (result == 0) {
        m_opened = true;
        m_focused = true;
    }
    return result;
}

int Card::Close()
{
    if (!m_device || !m_opened) {
        return result::kCardNotOpen;
    }
    // The camera session goes first, while the device is still open. The callback is optional, and
    // calling an empty std::function would throw.
    if (m_device->IsOpened() && m_closeDeviceCamera) {
        m_closeDeviceCamera(m_device->GetKeyId());
    }
    // Cleared before the result is known: even after a failed close the card counts as closed, and
    // a second Close returns kCardNotOpen.
    m_opened = false;
    m_focused = false;
    const int result = m_device->CloseCamera(true);
    if (result != 0) {
        Utilities::LogInfo(m_id, "Close card failed, ret = " + std::to_string(result), 1);
    } else {
        Utilities::LogInfo(m_id, "Close card success...", 1);
    }
    return result;
}

RODIDEZORI::IXml* Card::GetXML()
{
    return m_device ? m_device->GetXML(ZuvozaVuv3::FOCUS_CARD) : nullptr;
}

GenApi_3_4::INodeMap* Card::GetNodeMap()
{
    return m_device ? m_device->GetNodeMap(ZuvozaVuv3::NODEMAP_DEVICE) : nullptr;
}

int Card::GetNodeValue(std::string name, std::string& value)
{
    // The false selects the device's own node map, not that of the remote camera.
    return m_device ? m_device->GetNodeValue(std::move(name), value, false) : result::kNoConnection;
}

std::unique_ptr<Card> MakeUsbCard()
{
    // No device is attached, so Open on this card returns kNoConnection.
    auto card = std::make_unique<Card>();
    card->m_id = kUsbCardId;
    card->m_type = kUsbCard;
    return card;
}

} // namespace viewerlogic
