// Card: a parent node of cameras (network adapter, USB pseudo-card, frame grabber).
#pragma once

#include "result_codes.h"
#include "viewerlogic/viewer_types.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace GenApi_3_4 {
struct INodeMap;
}
namespace RODIDEZORI {
class IXml;
}

namespace viewerlogic {

constexpr std::uint16_t kNetworkCard = 1;
constexpr std::uint16_t kUsbCard = 2;
constexpr std::uint16_t kGrabberCard = 4;
constexpr char kUsbCardId[] = "usbCard";

// The device object behind a frame-grabber card (a Camera Link camera).
class CardDevice {
public:
    virtual ~CardDevice() = default;
    virtual int OpenCamera(int mode) = 0;
    // The device is open as a camera of its own.
    virtual bool IsOpened() = 0;
    virtual std::string GetKeyId() = 0;
    virtual int CloseCamera(bool notify) = 0;
    virtual RODIDEZORI::IXml* GetXML(ZuvozaVuv3::FOCUS_TYPE which) = 0;
    virtual GenApi_3_4::INodeMap* GetNodeMap(ZuvozaVuv3::NodeMapType which) = 0;
    virtual int GetNodeValue(std::string name, std::string& value, bool remote) = 0;
    // A device that takes no writes answers -1.
    virtual int SetNodeValue(std::string, std::string, bool) { return result::kNotWritable; }
};

class Card {
public:
    Card() = default;
    Card(const Card&) = delete;
    Card& operator=(const Card&) = delete;

    // Items of CARD_INFO as text; anything above 19 is empty.
    std::string GetInfo(ZuvozaVuv3::CARD_INFO item) const;

    // -1 without a device; else the device's OpenCamera(1), and on 0 the card is opened and focused.
    int Open();
    // -1 without a device or when not opened; else closes the device and logs the outcome.
    int Close();
    RODIDEZORI::IXml* GetXML();
    GenApi_3_4::INodeMap* GetNodeMap();
    int GetNodeValue(std::string name, std::string& value);

    std::unique_ptr<CardDevice> m_device;
    // Closes the device's own camera session in the registry before the card closes it.
    std::function<void(const std::string& keyId)> m_closeDeviceCamera;

    std::string m_id; // item 0
    std::uint16_t m_type = 0; // item 1
    bool m_flag = false; // item 2
    bool m_opened = false; // item 3
    bool m_focused = false; // item 4
    std::uint8_t m_cameraCount = 0; // item 5
    std::string m_interfaceName; // item 6
    std::string m_mac; // item 7
    std::string m_ip; // item 8
    std::string m_mask; // item 9
    std::string m_gateway; // item 10
    std::array<std::string, 9> m_texts; // items 11 to 19; 19 is the id of the grabber's camera
};

// The USB pseudo-card that carries every USB3 Vision camera.
std::unique_ptr<Card> MakeUsbCard();

} // namespace viewerlogic
