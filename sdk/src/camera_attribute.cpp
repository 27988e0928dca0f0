// CameraAttribute: copied description facts, status, GigE Vision and USB3 Vision fields, address change.
#include "camera_attribute.h"

#include "ip_text.h"
#include "logic_camera.h"
#include "model_family.h"

#include <algorithm>

namespace LYXSDK {
namespace {

// Copies a camera description into a DeviceFacts record and answers the attribute's queries from
// that copy. resetAttribute finds or adds the matching record under m_mutex and publishes it
// through the atomic m_current, so the text getters read without a lock and return pointers into
// the record. FactsOf and Extra also check the transport type, so asking a USB3 camera for a GigE
// field yields an empty text, not null. The address change works on the live description instead
// and therefore holds m_mutex during the call.
constexpr char kEmpty[] = "";

// A std::string must not be built from a null pointer, so a missing text becomes an empty one.
std::string TextOf(const char* text)
{
    return text != nullptr ? text : std::string();
}

// Null is refused before TransIpToInt is called; ip may be used only when this returns true.
bool ToIp(std::uint32_t& ip, const char* text)
{
    return text != nullptr && TransIpToInt(ip, text);
}

} // namespace

DeviceFacts DeviceFacts::Of(RODIDEZORI::ICameraInfo& info)
{
    DeviceFacts facts;
    facts.tlType = info.GetTLType();
    facts.accessStatus = info.GetAccessStatus();
    facts.id = TextOf(info.GetID());
    facts.serial = TextOf(info.GetSN());
    facts.manufacturer = TextOf(info.GetManufacture());
    facts.model = TextOf(info.GetModel());
    facts.displayName = TextOf(info.GetDisplayName());
    facts.userName = TextOf(info.GetUserDefineName());
    facts.version = TextOf(info.GetVersion());
    // The item number is also the array index: items 1 to 9 fill slots 1 to 9 and slot 0 stays
    // unset. An item reported as null stays unset too, which the comparison treats as different
    // from an empty text.
    for (int item = kExtraCameraIp; item <= kExtraUsb3Speed; ++item) {
        if (const char* text = info.GetExInfo(static_cast<RODIDEZORI::EX_INFOID>(item))) {
            facts.extra[item] = text;
        }
    }
    return facts;
}

CameraAttribute::CameraAttribute(LogicCamera* owner, RODIDEZORI::ICameraInfo* info)
    : m_owner(owner)
{
    resetAttribute(owner, info);
}

CameraAttribute::~CameraAttribute() = default;

void CameraAttribute::resetAttribute(LogicCamera* owner, RODIDEZORI::ICameraInfo* info)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_owner = owner;
    // The deleter calls Release instead of delete. The assignment drops only this attribute's
    // share of the previous description, so a caller still holding a pointer from GetCameraInfo
    // keeps it alive.
    m_info = info != nullptr ? std::shared_ptr<RODIDEZORI::ICameraInfo>(info, InfoRelease {}) : nullptr;
    if (info == nullptr) {
        // Only the current pointer is cleared; the records in m_known stay, so texts handed out
        // earlier remain readable.
        m_current.store(nullptr, std::memory_order_release);
        return;
    }
    DeviceFacts facts = DeviceFacts::Of(*info);
    // The comparison covers every field, the access status included. A camera going from READWRITE
    // to BUSY and back makes two records, and the third reset finds the first one again.
    auto known = std::find_if(m_known.begin(), m_known.end(), [&](const auto& f) { return *f == facts; });
    if (known == m_known.end()) {
        // Each record has its own allocation, so its address holds when the vector grows and moves
        // its elements.
        m_known.push_back(std::make_unique<const DeviceFacts>(std::move(facts)));
        known = std::prev(m_known.end());
    }
    // Pairs with the acquire load in Facts: a reader that sees the new pointer also sees the
    // finished record behind it.
    m_current.store(known->get(), std::memory_order_release);
}

// The copy needs the lock because resetAttribute may be assigning m_info at the same moment.
std::shared_ptr<RODIDEZORI::ICameraInfo> CameraAttribute::GetCameraInfo() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_info;
}

// Loads the pointer once, so the type check and the returned record belong together even if a
// reset happens in between.
const DeviceFacts* CameraAttribute::FactsOf(RODIDEZORI::TL_TYPE type) const
{
    const DeviceFacts* facts = Facts();
    return facts != nullptr && facts->tlType == type ? facts : nullptr;
}

const char* CameraAttribute::Extra(RODIDEZORI::TL_TYPE type, DeviceExtraItem item) const
{
    const DeviceFacts* facts = FactsOf(type);
    return facts != nullptr && facts->extra[item] ? facts->extra[item]->c_str() : kEmpty;
}

LyxProtocolType CameraAttribute::ProtocolType() const
{
    const DeviceFacts* facts = Facts();
    // The number is carried over unchanged, so both enumerations must agree value for value.
    return facts != nullptr ? static_cast<LyxProtocolType>(facts->tlType) : LyxProtocol_Unknown;
}

// The returned pointer outlives a later reset, because its record is kept until the attribute is
// destroyed.
#define LYX_ATTRIBUTE_TEXT(operation, field)                                                                           \
    const char* CameraAttribute::operation() const                                                                     \
    {                                                                                                                  \
        const DeviceFacts* facts = Facts();                                                                            \
        return facts != nullptr ? facts->field.c_str() : kEmpty;                                                       \
    }
#define LYX_ATTRIBUTE_TYPED_TEXT(operation, type, field)                                                               \
    const char* CameraAttribute::operation() const                                                                     \
    {                                                                                                                  \
        const DeviceFacts* facts = FactsOf(type);                                                                      \
        return facts != nullptr ? facts->field.c_str() : kEmpty;                                                       \
    }

LYX_ATTRIBUTE_TEXT(CameraModel, model)
LYX_ATTRIBUTE_TEXT(CameraName, displayName)
LYX_ATTRIBUTE_TEXT(CameraManufactureName, manufacturer)
LYX_ATTRIBUTE_TEXT(CameraSerialNumber, serial)
LYX_ATTRIBUTE_TYPED_TEXT(GigeCameraVersion, RODIDEZORI::TL_GEV, version)
LYX_ATTRIBUTE_TYPED_TEXT(GigeCameraID, RODIDEZORI::TL_GEV, id)
LYX_ATTRIBUTE_TYPED_TEXT(GigeUserdefName, RODIDEZORI::TL_GEV, userName)
LYX_ATTRIBUTE_TYPED_TEXT(Usb3CameraVersion, RODIDEZORI::TL_U3V, version)
LYX_ATTRIBUTE_TYPED_TEXT(Usb3DisplayName, RODIDEZORI::TL_U3V, displayName)
LYX_ATTRIBUTE_TYPED_TEXT(Usb3UserdefName, RODIDEZORI::TL_U3V, userName)
#undef LYX_ATTRIBUTE_TEXT
#undef LYX_ATTRIBUTE_TYPED_TEXT

const char* CameraAttribute::GigeCameraIp() const
{
    return Extra(RODIDEZORI::TL_GEV, kExtraCameraIp);
}
const char* CameraAttribute::GigeCameraMac() const
{
    return Extra(RODIDEZORI::TL_GEV, kExtraCameraMac);
}
const char* CameraAttribute::GigeCameraMask() const
{
    return Extra(RODIDEZORI::TL_GEV, kExtraCameraMask);
}
const char* CameraAttribute::GigeCameraGateway() const
{
    return Extra(RODIDEZORI::TL_GEV, kExtraCameraGateway);
}
const char* CameraAttribute::GigeAdapterName() const
{
    return Extra(RODIDEZORI::TL_GEV, kExtraAdapterName);
}
const char* CameraAttribute::GigeAdapterIP() const
{
    return Extra(RODIDEZORI::TL_GEV, kExtraAdapterIp);
}
const char* CameraAttribute::GigeAdapterMask() const
{
    return Extra(RODIDEZORI::TL_GEV, kExtraAdapterMask);
}
const char* CameraAttribute::Usb3CameraGUID() const
{
    return Extra(RODIDEZORI::TL_U3V, kExtraUsb3Guid);
}
const char* CameraAttribute::Usb3GenCPVersion() const
{
    return kEmpty;
}
const char* CameraAttribute::Usb3U3VVersion() const
{
    return kEmpty;
}
const char* CameraAttribute::Usb3FamilyName() const
{
    return kEmpty;
}

// No rule turns the reported speed into an answer, and the access layer never reports one.
bool CameraAttribute::Usb3SpeedSupport() const
{
    return false;
}

// Decided from the model text alone; without a description the answer is false, so such a camera
// counts as 2D.
bool CameraAttribute::Is3DCamera() const
{
    const DeviceFacts* facts = Facts();
    return facts != nullptr && IsModel3D(facts->model);
}

bool CameraAttribute::IsSLCamera() const
{
    const DeviceFacts* facts = Facts();
    return facts != nullptr && IsModelStructuredLight(facts->model);
}

LyxCameraStatus CameraAttribute::CameraStatus() const
{
    const DeviceFacts* facts = Facts();
    if (facts == nullptr) {
        return LyxCameraStatus_Unavailable;
    }
    switch (facts->accessStatus) {
    case RODIDEZORI::DEVICE_STATUS_READWRITE:
    case RODIDEZORI::DEVICE_STATUS_READONLY:
        // A camera that could be opened is still reported as OtherSubnet when the address check
        // fails, which includes addresses that cannot be read. USB3 cameras skip this check.
        if (facts->tlType == RODIDEZORI::TL_GEV && !GigeIsNetSegmentConsistent()) {
            return LyxCameraStatus_OtherSubnet;
        }
        return LyxCameraStatus_Available;
    case RODIDEZORI::DEVICE_STATUS_BUSY:
    case RODIDEZORI::DEVICE_STATUS_OPEN_READWRITE:
    case RODIDEZORI::DEVICE_STATUS_OPEN_READONLY:
        return LyxCameraStatus_InUse;
    default:
        return LyxCameraStatus_Unavailable;
    }
}

bool CameraAttribute::GigeIsNetSegmentConsistent() const
{
    if (FactsOf(RODIDEZORI::TL_GEV) == nullptr) {
        return false;
    }
    std::uint32_t adapterIp = 0, adapterMask = 0, cameraIp = 0, cameraMask = 0;
    if (!ToIp(adapterIp, GigeAdapterIP()) || !ToIp(adapterMask, GigeAdapterMask()) || !ToIp(cameraIp, GigeCameraIp())
        || !ToIp(cameraMask, GigeCameraMask())) {
        return false;
    }
    return (adapterIp & adapterMask) == (cameraIp & cameraMask);
}

bool CameraAttribute::GigeSetCameraAddress(const char* ip, const char* mask, const char* gateway, bool persistent)
{
    if (FactsOf(RODIDEZORI::TL_GEV) == nullptr) {
        return false;
    }
    std::uint32_t ipValue = 0, maskValue = 0, gatewayValue = 0;
    if (!ToIp(ipValue, ip)) {
        return false;
    }
    // Only a null mask falls back to the adapter's mask; a given mask that cannot be read fails
    // the call.
    if (!ToIp(maskValue, mask != nullptr ? mask : GigeAdapterMask())) {
        return false;
    }
    if (gateway != nullptr) {
        if (!ToIp(gatewayValue, gateway)) {
            return false;
        }
    } else {
        // The network's first host: the last octet sits in the highest byte.
        gatewayValue = (ipValue & maskValue) | 0x01000000u;
    }
    // Held throughout, so that a rediscovery cannot release the description while the change uses it.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_info || m_owner == nullptr) {
        return false;
    }
    // m_mutex is not recursive, so nothing called from here may come back to resetAttribute or
    // GetCameraInfo of this attribute on the same thread. The texts are rebuilt from the parsed
    // values, not passed on as the caller wrote them.
    return m_owner->SetGevIpAddress(*m_info, TransIpToString(ipValue).c_str(), TransIpToString(maskValue).c_str(),
        TransIpToString(gatewayValue).c_str(), persistent);
}

} // namespace LYXSDK
