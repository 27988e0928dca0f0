// PhysicCamera: connection references, open and close, acquisition, Camera Link and IP change.
#include "physic_camera.h"

#include "api_log.h"
#include "physic_camera_use.h"
#include "sdk_codes.h"

#include <algorithm>
#include <cstring>

namespace LYXSDK {
namespace {

// The Camera Link protocol and serial-port items of a description.
constexpr auto kExtraClProtocol = static_cast<RODIDEZORI::EX_INFOID>(28);
constexpr auto kExtraClSerialPort = static_cast<RODIDEZORI::EX_INFOID>(29);

// The size must be at least 1, since size - 1 would wrap around at 0. A null text gives an empty
// string. With a size of 4, "COM12" is cut to "COM" and the terminator goes to out[3].
void CopyBounded(char* out, std::size_t size, const char* text)
{
    const std::size_t length = text != nullptr ? std::min(std::strlen(text), size - 1) : 0;
    if (length != 0) {
        std::memcpy(out, text, length);
    }
    out[length] = '\0';
}

// Keeps the sign while widening: -1 becomes 0xFFFFFFFFFFFFFFFF, not 0xFFFFFFFF.
std::uint64_t Widened(int value)
{
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(value));
}

} // namespace

PhysicCamera::PhysicCamera(DeviceAccess& access, lyx::Clock& clock)
    : m_access(access)
    , m_clock(clock)
{
}

PhysicCamera::~PhysicCamera() = default;

// Every non-null result needs exactly one UnRef. The count rises under the same lock that
// DeleteRefCam holds while it clears m_holder, so the camera cannot be released between the lookup
// and the increment.
PhysicCamera::RefCamera* PhysicCamera::Ref()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_holder == nullptr) {
        return nullptr;
    }
    ++m_holder->count;
    return m_holder;
}

// The holder may already be closed and no longer current; it stays allocated until its count
// reaches 0. With two operations running the count is 3: DeleteRefCam lowers it to 2, and the
// second UnRef reaches 0 and releases the camera. With release false, the holder is kept even at
// 0.
void PhysicCamera::UnRef(RefCamera* ref, bool release)
{
    if (ref == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    if (--ref->count > 0 || !release) {
        return;
    }
    DropLocked(ref);
}

void PhysicCamera::DropLocked(RefCamera* ref)
{
    ref->camera->Release();
    // This destroys the RefCamera, so the camera is released first and ref must not be used
    // afterwards.
    std::erase_if(m_holders, [ref](const auto& holder) { return holder.get() == ref; });
    if (m_holders.empty()) {
        m_holdersGone.notify_all();
    }
}

// A description takes precedence; the serial number is used only when there is none. A non-null
// result always comes with kSuccess, and the caller must then release the camera.
RODIDEZORI::ICamera* PhysicCamera::OpenCamera(
    RODIDEZORI::ICameraInfo* info, const std::string& serial, std::int64_t& code)
{
    RODIDEZORI::ICamera* camera = nullptr;
    if (info != nullptr) {
        camera = m_access.CreateCamera(info);
    } else if (serial.empty()) {
        code = kInvalidParameter;
        return nullptr;
    } else {
        camera = m_access.CreateCameraBySN(serial.c_str());
    }
    if (camera == nullptr) {
        code = kCreateCameraFailed;
        return nullptr;
    }
    const int result = camera->Open(RODIDEZORI::OPEN_EXCLUSIVE);
    if (result != 0) {
        // No holder exists yet to release the camera later, so a failed open has to do it here.
        camera->Release();
        code = kOpenFailed;
        ApiLogSystem().Write(3, "Open Camera error, return: %d .", result);
        return nullptr;
    }
    code = kSuccess;
    return camera;
}

std::int64_t PhysicCamera::NewRefCam(RODIDEZORI::ICameraInfo* info, const std::string& serial)
{
    // The shutdown waits for an open in progress, and none begins while it runs or after it.
    LayerGate::Pass pass(m_access.gate);
    // Held during the whole device open, so two threads cannot both find m_holder null and open
    // twice. Ref and UnRef wait for that time too.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!pass || m_retired) {
        return kInvalidHandle;
    }
    if (m_holder != nullptr) {
        return kAlreadyOpen;
    }
    // A description without a serial number falls back to the argument, which is empty when the
    // call comes from Open with a description.
    const std::string holderSerial = info != nullptr && info->GetSN() != nullptr ? info->GetSN() : serial;
    std::int64_t code = kSuccess;
    if (RODIDEZORI::ICamera* camera = OpenCamera(info, serial, code)) {
        auto holder = std::make_unique<RefCamera>();
        holder->camera = camera;
        holder->serial = holderSerial;
        // m_holders owns the object and m_holder only points to it. The address stays valid when
        // the vector grows, because only the unique_ptr moves.
        m_holder = holder.get();
        m_holders.push_back(std::move(holder));
    }
    return code;
}

bool PhysicCamera::DeleteRefCam()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_holder == nullptr) {
        return false;
    }
    // Cleared before the close, so that the next Ref returns null. Operations already running keep
    // their own pointer to the holder.
    RefCamera* ref = std::exchange(m_holder, nullptr);
    ref->camera->Close();
    // Gives back the initial reference from NewRefCam. If operations remain, the last UnRef drops
    // the holder instead.
    if (--ref->count == 0) {
        DropLocked(ref);
    }
    return true;
}

void PhysicCamera::Retire()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set before the connection is dropped; otherwise NewRefCam could install a new holder in
        // between, and the wait below would not end.
        m_retired = true;
    }
    DeleteRefCam();
    // Each operation still on the connection gives it back when it ends; the last one releases the camera.
    std::unique_lock<std::mutex> lock(m_mutex);
    // Returns at once when no holder is left. A thread that itself holds a reference must not call
    // this, as it would wait for itself.
    m_holdersGone.wait(lock, [this] { return m_holders.empty(); });
}

std::int64_t PhysicCamera::Open(RODIDEZORI::ICameraInfo* info)
{
    // A connection whose device closed or went offline is stale: drop it before opening anew.
    if (!IsOpen(nullptr)) {
        DeleteRefCam();
    }
    return NewRefCam(info, std::string());
}

// Drops nothing beforehand: while a holder exists, even one that went offline, the answer is
// kAlreadyOpen.
std::int64_t PhysicCamera::Open(const std::string& serial)
{
    return NewRefCam(nullptr, serial);
}

// Without a description the device must be open and online. With one, the online state counts only
// for TL_GEV and TL_U3V; for other types being open is enough.
bool PhysicCamera::IsOpen(RODIDEZORI::ICameraInfo* info)
{
    Use use(*this);
    if (!use) {
        return false;
    }
    if (info != nullptr) {
        const auto type = info->GetTLType();
        if (type != RODIDEZORI::TL_GEV && type != RODIDEZORI::TL_U3V) {
            return use->IsOpen();
        }
    }
    return use->IsOpen() && use->IsOnline();
}

std::int64_t PhysicCamera::Close()
{
    return DeleteRefCam() ? kSuccess : kNotOpen;
}

bool PhysicCamera::IsGrabbing()
{
    Use use(*this);
    return use && use->IsOpen() && use->IsGrabbing();
}

std::int64_t PhysicCamera::StartGrab(RODIDEZORI::GRAB_STRATEGY strategy, int frameCount)
{
    Use use(*this);
    if (!use || !use->IsOpen()) {
        return kStartGrabFailed;
    }
    if (use->IsGrabbing()) {
        ApiLogSystem().Write(3, "StartGrabAction error: isGrabbing error.");
        return kAlreadyGrabbing;
    }
    // 0 and -1 both ask for an unlimited stream.
    const int count = frameCount == 0 ? -1 : frameCount;
    if (use->StartGrab(strategy, Widened(count)) != 0) {
        return kStartGrabFailed;
    }
    // A zero result from the start call is not enough; the camera must also report that it is
    // grabbing.
    return use->IsGrabbing() ? kSuccess : kStartGrabFailed;
}

std::int64_t PhysicCamera::StopGrab()
{
    Use use(*this);
    if (!use) {
        return kNotGrabbing;
    }
    // The camera's own result is ignored, so stopping an idle stream also gives kSuccess.
    use->StopGrab();
    return kSuccess;
}

std::int64_t PhysicCamera::Grab(RODIDEZORI::IImage** image, int timeoutMs)
{
    // Takes the plain reference because the holder itself is compared with m_holder after the
    // wait. m_mutex is not held during the grab, so another thread can close the camera meanwhile.
    RefCamera* ref = Ref();
    if (ref == nullptr) {
        return kNotOpen;
    }
    std::int64_t code = kNotGrabbing;
    if (ref->camera->IsGrabbing()) {
        m_grabTimer.startStatistical();
        code = ref->camera->GrabImage(image, Widened(timeoutMs));
        m_grabTimer.stopStatistical();
    }
    bool closed = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Also true when the camera was closed and opened again during the wait, since m_holder
        // then points to a different holder.
        closed = ref != m_holder;
    }
    // Closed while the grab waited: the frame's buffer ends with the connection, so it goes back now.
    if (closed && image != nullptr && *image != nullptr) {
        (*image)->Release();
        *image = nullptr;
        code = kNotOpen;
    }
    // Must follow the release of the image: this may be the last reference, and it would release
    // the camera the buffer belongs to.
    UnRef(ref, true);
    return code;
}

// Without a connection the count is left untouched and the result is still kSuccess, so callers
// should initialize it.
std::int64_t PhysicCamera::GetGrabBufferCount(unsigned& count)
{
    Use use(*this);
    if (use) {
        count = static_cast<unsigned>(use->GetAnnounceBufCount());
    }
    return kSuccess;
}

std::int64_t PhysicCamera::SetGrabBufferCount(unsigned count)
{
    Use use(*this);
    if (use) {
        use->SetAnnounceBufCount(count);
    }
    return kSuccess;
}

std::int64_t PhysicCamera::ClearPayloadBuffer()
{
    Use use(*this);
    if (use) {
        use->ClearImageBuffer();
    }
    return kSuccess;
}

std::int64_t PhysicCamera::RegisterNotify(
    RODIDEZORI::NOTIFY_SRC source, RODIDEZORI::NOTIFY_TYPE type, RODIDEZORI::INotify* listener)
{
    Use use(*this);
    return use ? std::int64_t { use->RegisterNotify(source, type, listener) } : std::int64_t { kNotOpen };
}

std::int64_t PhysicCamera::SetCLCameraParam(const char* protocol, const char* serialPort)
{
    Use use(*this);
    return use ? std::int64_t { use->SetCLParam(protocol, serialPort) } : std::int64_t { kInvalidHandle };
}

std::int64_t PhysicCamera::GetCLCameraParam(
    char* protocol, std::size_t protocolSize, char* serialPort, std::size_t serialPortSize)
{
    Use use(*this);
    if (!use) {
        return kInvalidHandle;
    }
    // CopyBounded relies on this check for its non-zero sizes.
    if (protocol == nullptr || protocolSize == 0 || serialPort == nullptr || serialPortSize == 0) {
        return kInvalidParameter;
    }
    RODIDEZORI::ICameraInfo* info = use->GetCameraInfo();
    // A missing description gives two empty strings and still kSuccess.
    CopyBounded(protocol, protocolSize, info != nullptr ? info->GetExInfo(kExtraClProtocol) : nullptr);
    CopyBounded(serialPort, serialPortSize, info != nullptr ? info->GetExInfo(kExtraClSerialPort) : nullptr);
    return kSuccess;
}

// Needs no open connection, as the device is addressed by its serial number. Any non-zero result
// is reported as kInvalidParameter.
std::int64_t PhysicCamera::SetGevIpAddress(
    RODIDEZORI::ICameraInfo& info, const char* ip, const char* mask, const char* gateway, bool persistent)
{
    const char* serial = info.GetSN();
    if (serial == nullptr || ip == nullptr || mask == nullptr || gateway == nullptr) {
        return kInvalidParameter;
    }
    return m_access.SetCameraIP(serial, ip, mask, gateway, persistent) == 0 ? kSuccess : kInvalidParameter;
}

std::int64_t PhysicCamera::SearchCameras(std::list<RODIDEZORI::ICameraInfo*>& cameras)
{
    cameras = m_access.Discovery();
    return kSuccess;
}

std::int64_t PhysicCamera::SearchCamerasByProtocolType(std::uint64_t mask, std::list<RODIDEZORI::ICameraInfo*>& cameras)
{
    cameras = m_access.DiscoveryByTLType(mask);
    return kSuccess;
}

} // namespace LYXSDK
