// CameraAttribute: a logical camera's view of its latest device description, with model family and status.
#pragma once

#include <LYXSDK/LyxTypes.h>
#include <RODIDEZORI/interfaces.h>
#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace LYXSDK {

class LogicCamera;

// Extra information items of a description (GetExInfo identifiers 1 to 9).
enum DeviceExtraItem : int {
    kExtraCameraIp = 1,
    kExtraCameraMac = 2,
    kExtraCameraMask = 3,
    kExtraCameraGateway = 4,
    kExtraAdapterName = 5,
    kExtraAdapterIp = 6,
    kExtraAdapterMask = 7,
    kExtraUsb3Guid = 8,
    kExtraUsb3Speed = 9,
};

// Everything the attribute reports of one description, copied once and never changed afterwards.
struct DeviceFacts {
    RODIDEZORI::TL_TYPE tlType = RODIDEZORI::TL_UNKNOWN;
    RODIDEZORI::DEVICE_STATUS accessStatus = RODIDEZORI::DEVICE_STATUS_UNKNOWN;
    std::string id, serial, manufacturer, model, displayName, userName, version;
    std::array<std::optional<std::string>, 10> extra;

    static DeviceFacts Of(RODIDEZORI::ICameraInfo& info);
    bool operator==(const DeviceFacts&) const = default;
};

class CameraAttribute {
public:
    // Takes over the description's reference (null allowed).
    CameraAttribute(LogicCamera* owner, RODIDEZORI::ICameraInfo* info);
    virtual ~CameraAttribute();
    CameraAttribute(const CameraAttribute&) = delete;
    CameraAttribute& operator=(const CameraAttribute&) = delete;

    // Takes over the new description; the one held so far is released once its last user is done with it.
    void resetAttribute(LogicCamera* owner, RODIDEZORI::ICameraInfo* info);
    // Held by the caller for as long as it uses it: a rediscovery may replace it meanwhile.
    std::shared_ptr<RODIDEZORI::ICameraInfo> GetCameraInfo() const;

    LyxProtocolType ProtocolType() const;
    const char* CameraModel() const;
    const char* CameraName() const;
    const char* CameraManufactureName() const;
    const char* CameraSerialNumber() const;
    LyxCameraStatus CameraStatus() const;
    bool Is3DCamera() const;
    bool IsSLCamera() const;

    const char* GigeCameraVersion() const;
    const char* GigeCameraID() const;
    const char* GigeUserdefName() const;
    const char* GigeCameraIp() const;
    const char* GigeCameraMac() const;
    const char* GigeCameraMask() const;
    const char* GigeCameraGateway() const;
    const char* GigeAdapterName() const;
    const char* GigeAdapterIP() const;
    const char* GigeAdapterMask() const;
    bool GigeIsNetSegmentConsistent() const;
    bool GigeSetCameraAddress(const char* ip, const char* mask, const char* gateway, bool persistent);

    const char* Usb3CameraVersion() const;
    const char* Usb3CameraGUID() const;
    const char* Usb3DisplayName() const;
    const char* Usb3UserdefName() const;
    const char* Usb3GenCPVersion() const;
    const char* Usb3U3VVersion() const;
    const char* Usb3FamilyName() const;
    bool Usb3SpeedSupport() const;

private:
    // Null while there is no description.
    const DeviceFacts* Facts() const { return m_current.load(std::memory_order_acquire); }
    const DeviceFacts* FactsOf(RODIDEZORI::TL_TYPE type) const;
    const char* Extra(RODIDEZORI::TL_TYPE type, DeviceExtraItem item) const;

    struct InfoRelease {
        void operator()(RODIDEZORI::ICameraInfo* info) const { info->Release(); }
    };

    mutable std::mutex m_mutex;
    LogicCamera* m_owner;
    std::shared_ptr<RODIDEZORI::ICameraInfo> m_info;
    // Texts handed out point into these records, so every distinct record stays until the attribute ends;
    // a rediscovery with the same facts reuses its record, which bounds the list.
    std::vector<std::unique_ptr<const DeviceFacts>> m_known;
    std::atomic<const DeviceFacts*> m_current { nullptr };
};

} // namespace LYXSDK
