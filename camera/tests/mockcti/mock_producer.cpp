// A scriptable GenTL producer for the camera layer's tests: all entry points over the script in mock_control.h.
#include "mock_control.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <utility>
#include <vector>

using namespace mockcti;

namespace {

// The one script and state behind the entry points. Handles given to callers are raw pointers to
// objects held in it, so those must keep their address while a handle is in use. Its mutex guards
// it on both sides, since tests reach the same object through mockcti_control.
Control g_control;

Module* ModuleOf(void* handle)
{
    return static_cast<Module*>(handle);
}

// Follows the two-call protocol: a null buffer asks for the size, a second call copies. The count
// includes the closing zero, so "DEV_1" needs 6 bytes. When the buffer is too small, nothing is
// written and *size keeps the caller's value.
GC_ERROR PutString(const std::string& text, void* buffer, std::size_t* size)
{
    if (size == nullptr) {
        return GC_ERR_INVALID_PARAMETER;
    }
    const std::size_t needed = text.size() + 1;
    if (buffer == nullptr) {
        *size = needed;
        return GC_ERR_SUCCESS;
    }
    if (*size < needed) {
        return GC_ERR_BUFFER_TOO_SMALL;
    }
    std::memcpy(buffer, text.c_str(), needed);
    *size = needed;
    return GC_ERR_SUCCESS;
}

// Same protocol as PutString for a fixed-size value, where T alone decides the byte count. The
// type is stored first, so a caller learns it from a size query and even from a call that then
// fails.
template <typename T>
GC_ERROR PutValue(T value, INFO_DATATYPE type, INFO_DATATYPE* piType, void* buffer, std::size_t* size)
{
    if (piType != nullptr) {
        *piType = type;
    }
    if (size == nullptr) {
        return GC_ERR_INVALID_PARAMETER;
    }
    if (buffer == nullptr) {
        *size = sizeof(T);
        return GC_ERR_SUCCESS;
    }
    if (*size < sizeof(T)) {
        return GC_ERR_BUFFER_TOO_SMALL;
    }
    std::memcpy(buffer, &value, sizeof(T));
    *size = sizeof(T);
    return GC_ERR_SUCCESS;
}

// Copies the four bytes in their given order instead of building a number, so {1, 2, 3, 4} lies in
// the caller's buffer as 1, 2, 3, 4 on a host of either byte order.
GC_ERROR PutBytes(const std::array<std::uint8_t, 4>& bytes, INFO_DATATYPE* piType, void* buffer, std::size_t* size)
{
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.data(), 4);
    return PutValue(value, INFO_DATATYPE_UINT32, piType, buffer, size);
}

// The injected fault of a call, or the error of a module whose device is unplugged.
GC_ERROR Failure(const char* call, const Module* m = nullptr)
{
    // An unplugged device outranks the scripted fault, and the hook is not asked then. Modules
    // without a device, and calls that pass null, depend on the hook alone.
    if (m != nullptr && m->device != nullptr && m->device->gone) {
        return GC_ERR_IO;
    }
    // The hook runs with the control mutex held, since every user of FAIL_ON locks first.
    return g_control.fault ? g_control.fault(call) : GC_ERR_SUCCESS;
}

// The devices still plugged in, in list order.
std::vector<Device*> Present(Interface* iface)
{
    // Indexes handed to callers are positions in this filtered list, so they shift when a device
    // goes: with A, B and C scripted and B gone, index 1 is C.
    std::vector<Device*> present;
    for (auto& d : iface->devices) {
        if (!d.gone) {
            present.push_back(&d);
        }
    }
    return present;
}

Device* FindDevice(Interface* iface, const char* id)
{
    if (iface == nullptr || id == nullptr) {
        return nullptr;
    }
    for (auto& d : iface->devices) {
        if (d.id == id && !d.gone) {
            return &d;
        }
    }
    return nullptr;
}

// Answers an item in full from the script. Refusal is checked before the switch, so even an
// unknown id can be made to report GC_ERR_NOT_AVAILABLE; otherwise it gives GC_ERR_INVALID_ID.
GC_ERROR WholeDeviceInfo(const Device& d, DEVICE_INFO_CMD cmd, INFO_DATATYPE* piType, void* buffer, std::size_t* size)
{
    if (d.refusedItems.count(cmd) != 0) {
        return GC_ERR_NOT_AVAILABLE;
    }
    auto text = [&](const std::string& s) {
        if (piType) {
            *piType = INFO_DATATYPE_STRING;
        }
        return PutString(s, buffer, size);
    };
    switch (cmd) {
    case DEVICE_INFO_ID:
        return text(d.id);
    case DEVICE_INFO_VENDOR:
        return text(d.vendor);
    case DEVICE_INFO_MODEL:
        return text(d.model);
    case DEVICE_INFO_TLTYPE:
        return text(d.tltype);
    case DEVICE_INFO_DISPLAYNAME:
        return text(d.displayName);
    case DEVICE_INFO_ACCESS_STATUS:
        return PutValue(d.accessStatus, INFO_DATATYPE_INT32, piType, buffer, size);
    case DEVICE_INFO_USER_DEFINED_NAME:
        return text(d.userName);
    case DEVICE_INFO_SERIAL_NUMBER:
        return text(d.serial);
    case DEVICE_INFO_VERSION:
        return text(d.version);
    case DEVICE_INFO_TIMESTAMP_FREQUENCY:
        return PutValue(d.timestampFrequency, INFO_DATATYPE_UINT64, piType, buffer, size);
    // The ids from here on are matched as plain numbers. Four-byte fields go out as a UINT32
    // through PutBytes, the adapter name as text.
    case 1100:
        return PutValue(d.mac, INFO_DATATYPE_UINT64, piType, buffer, size);
    case 1101:
        return PutBytes(d.ip, piType, buffer, size);
    case 1102:
        return PutBytes(d.mask, piType, buffer, size);
    case 1103:
        return PutBytes(d.gateway, piType, buffer, size);
    case 1104:
        return text(d.adapterName);
    case 1105:
        return PutBytes(d.adapterIp, piType, buffer, size);
    case 1106:
        return PutBytes(d.adapterMask, piType, buffer, size);
    default:
        return GC_ERR_INVALID_ID;
    }
}

// Puts the script's truncation on top of WholeDeviceInfo. Only the copying call is cut; a size
// query still reports the full size. With an id of "DEV_1" and a limit of 3, the query says 6, but
// the copy writes "DEV" without a closing zero and reports 3.
GC_ERROR DeviceInfo(const Device& d, DEVICE_INFO_CMD cmd, INFO_DATATYPE* piType, void* buffer, std::size_t* size)
{
    const auto shortened = d.shortItems.find(cmd);
    if (shortened == d.shortItems.end() || buffer == nullptr || size == nullptr) {
        return WholeDeviceInfo(d, cmd, piType, buffer, size);
    }
    // The whole item is fetched here first, so the caller's buffer need only hold the cut part. An
    // item longer than this array fails with GC_ERR_BUFFER_TOO_SMALL whatever the caller offers.
    std::array<std::uint8_t, 1024> whole {};
    std::size_t n = whole.size();
    if (const GC_ERROR err = WholeDeviceInfo(d, cmd, piType, whole.data(), &n); err != GC_ERR_SUCCESS) {
        return err;
    }
    n = std::min(n, shortened->second);
    if (*size < n) {
        return GC_ERR_BUFFER_TOO_SMALL;
    }
    std::memcpy(buffer, whole.data(), n);
    *size = n;
    return GC_ERR_SUCCESS;
}

// Takes base, size and filled size from the script's overrides when set, and from the buffer
// otherwise. It is marked maybe_unused because its one caller is left out under
// MOCKCTI_WITHOUT_BUFFER_INFO. The explicit template arguments fix the byte count, so a flag is
// written as one bool8_t and not as an int.
[[maybe_unused]] GC_ERROR BufferInfo(
    const Buffer& b, BUFFER_INFO_CMD cmd, INFO_DATATYPE* t, void* out, std::size_t* size)
{
    const Frame& f = b.frame;
    if (f.refusedItems.count(cmd) != 0) {
        return GC_ERR_NOT_AVAILABLE;
    }
    switch (cmd) {
    case BUFFER_INFO_BASE:
        // nullBase wins over reportedBase, which wins over the buffer's real address.
        return PutValue<void*>(
            f.nullBase ? nullptr : (f.reportedBase ? f.reportedBase : b.base), INFO_DATATYPE_PTR, t, out, size);
    case BUFFER_INFO_SIZE:
        return PutValue<std::size_t>(f.reportedSize.value_or(b.size), INFO_DATATYPE_SIZET, t, out, size);
    case BUFFER_INFO_USER_PTR:
        return PutValue<void*>(b.priv, INFO_DATATYPE_PTR, t, out, size);
    case BUFFER_INFO_TIMESTAMP:
        return PutValue<std::uint64_t>(f.timestamp, INFO_DATATYPE_UINT64, t, out, size);
    case BUFFER_INFO_IS_INCOMPLETE:
        return PutValue<bool8_t>(f.incomplete, INFO_DATATYPE_BOOL8, t, out, size);
    case BUFFER_INFO_SIZE_FILLED:
        return PutValue<std::size_t>(f.reportedFilled.value_or(b.filled), INFO_DATATYPE_SIZET, t, out, size);
    case BUFFER_INFO_WIDTH:
        return PutValue<std::size_t>(f.width, INFO_DATATYPE_SIZET, t, out, size);
    case BUFFER_INFO_HEIGHT:
        return PutValue<std::size_t>(f.height, INFO_DATATYPE_SIZET, t, out, size);
    case BUFFER_INFO_XOFFSET:
    case BUFFER_INFO_YOFFSET:
    case BUFFER_INFO_XPADDING:
    case BUFFER_INFO_YPADDING:
        return PutValue<std::size_t>(0, INFO_DATATYPE_SIZET, t, out, size);
    case BUFFER_INFO_FRAMEID:
        return PutValue<std::uint64_t>(f.frameId, INFO_DATATYPE_UINT64, t, out, size);
    case BUFFER_INFO_IMAGEPRESENT:
        return PutValue<bool8_t>(1, INFO_DATATYPE_BOOL8, t, out, size);
    case BUFFER_INFO_IMAGEOFFSET:
        return PutValue<std::size_t>(f.imageOffset, INFO_DATATYPE_SIZET, t, out, size);
    case BUFFER_INFO_PAYLOADTYPE:
        return PutValue<std::size_t>(PAYLOAD_TYPE_IMAGE, INFO_DATATYPE_SIZET, t, out, size);
    case BUFFER_INFO_PIXELFORMAT:
        return PutValue<std::uint64_t>(f.pixelFormat, INFO_DATATYPE_UINT64, t, out, size);
    case BUFFER_INFO_CONTAINS_CHUNKDATA:
        return PutValue<bool8_t>(f.containsChunks, INFO_DATATYPE_BOOL8, t, out, size);
    default:
        return GC_ERR_NOT_IMPLEMENTED;
    }
}

} // namespace

// C linkage gives the symbol a plain name that a test can look up in the loaded producer. The
// mutex is not held on return, so the caller must lock it around changes while another thread may
// be inside an entry point.
extern "C" GC_IMPORT_EXPORT Control* mockcti_control()
{
    return &g_control;
}

#define LOCK std::lock_guard lock(g_control.mutex)
// Returns early from the entry point that uses it. __func__ expands there, so the hook gets that
// function's name, such as GCReadPort. It must follow the lock, and its place decides which
// counters and logs still record a failed call.
#define FAIL_ON(module)                                                                                                \
    if (const GC_ERROR injected = Failure(__func__, module); injected != GC_ERR_SUCCESS) {                             \
        return injected;                                                                                               \
    }

GC_API GCGetInfo(TL_INFO_CMD, INFO_DATATYPE*, void*, size_t*)
{
    return GC_ERR_NOT_IMPLEMENTED;
}
GC_API GCGetLastError(GC_ERROR*, char*, size_t*)
{
    return GC_ERR_NOT_IMPLEMENTED;
}

// Calls are counted before anything can fail, so refused attempts show up too. A scripted failure
// leaves the library uninitialised.
GC_API GCInitLib(void)
{
    LOCK;
    ++g_control.initLibCalls;
    if (g_control.initLibResult != GC_ERR_SUCCESS) {
        return g_control.initLibResult;
    }
    if (g_control.initialised) {
        return GC_ERR_RESOURCE_IN_USE;
    }
    g_control.initialised = true;
    return GC_ERR_SUCCESS;
}

GC_API GCCloseLib(void)
{
    LOCK;
    ++g_control.closeLibCalls;
    if (!g_control.initialised) {
        return GC_ERR_NOT_INITIALIZED;
    }
    g_control.initialised = false;
    return GC_ERR_SUCCESS;
}

GC_API GCReadPort(PORT_HANDLE hPort, uint64_t iAddress, void* pBuffer, size_t* piSize)
{
    LOCK;
    Module* m = ModuleOf(hPort);
    if (m == nullptr || pBuffer == nullptr || piSize == nullptr) {
        return GC_ERR_INVALID_PARAMETER;
    }
    FAIL_ON(m);
    // Logged after the injected fault but before the lookup: reads of unmapped addresses appear in
    // the log, injected failures do not.
    ++m->reads;
    m->readLog.emplace_back(iAddress, *piSize);
    if (!m->regs.read(iAddress, pBuffer, *piSize)) {
        return GC_ERR_ACCESS_DENIED;
    }
    // Only the reported count is changed. The bytes copied above still have the requested length.
    if (m->reportedReadSize) {
        *piSize = *m->reportedReadSize;
    }
    return GC_ERR_SUCCESS;
}

GC_API GCWritePort(PORT_HANDLE hPort, uint64_t iAddress, const void* pBuffer, size_t* piSize)
{
    LOCK;
    Module* m = ModuleOf(hPort);
    if (m == nullptr || pBuffer == nullptr || piSize == nullptr) {
        return GC_ERR_INVALID_PARAMETER;
    }
    FAIL_ON(m);
    m->regs.write(iAddress, pBuffer, *piSize);
    return GC_ERR_SUCCESS;
}

GC_API GCGetPortURL(PORT_HANDLE hPort, char* sURL, size_t* piSize)
{
    LOCK;
    Module* m = ModuleOf(hPort);
    if (m == nullptr) {
        return GC_ERR_INVALID_HANDLE;
    }
    ++m->urlQueries;
    if (m->url.empty()) {
        return GC_ERR_NOT_AVAILABLE;
    }
    // In this mode a URL of 20 characters is reported as 20, where PutString would say 21.
    if (m->urlWithoutZero && piSize != nullptr) {
        // The characters alone, and an error when they do not fit.
        if (sURL != nullptr) {
            if (*piSize < m->url.size()) {
                return GC_ERR_ERROR;
            }
            std::memcpy(sURL, m->url.data(), m->url.size());
        }
        *piSize = m->url.size();
        return GC_ERR_SUCCESS;
    }
    return PutString(m->url, sURL, piSize);
}

GC_API GCGetPortInfo(PORT_HANDLE, PORT_INFO_CMD, INFO_DATATYPE*, void*, size_t*)
{
    return GC_ERR_NOT_IMPLEMENTED;
}

GC_API GCRegisterEvent(EVENTSRC_HANDLE hEventSrc, EVENT_TYPE iEventID, EVENT_HANDLE* phEvent)
{
    LOCK;
    Module* m = ModuleOf(hEventSrc);
    if (m == nullptr || phEvent == nullptr) {
        return GC_ERR_INVALID_PARAMETER;
    }
    if (!m->registeredEvents.insert(iEventID).second) {
        return GC_ERR_RESOURCE_IN_USE;
    }
    if (m->kind == Kind::Stream && iEventID == EVENT_NEW_BUFFER) {
        m->stream->newBufferRegistered = true;
        // Drops a kill left from an earlier registration; otherwise the first EventGetData would
        // end in GC_ERR_ABORT.
        m->stream->killPending = false;
    }
    // The event handle is the module; the event type is implied by its use.
    *phEvent = m;
    return GC_ERR_SUCCESS;
}

GC_API GCUnregisterEvent(EVENTSRC_HANDLE hEventSrc, EVENT_TYPE iEventID)
{
    LOCK;
    Module* m = ModuleOf(hEventSrc);
    if (m == nullptr || m->registeredEvents.erase(iEventID) == 0) {
        return GC_ERR_INVALID_HANDLE;
    }
    if (m->kind == Kind::Stream && iEventID == EVENT_NEW_BUFFER) {
        m->stream->newBufferRegistered = false;
    }
    return GC_ERR_SUCCESS;
}

// Waits for a finished buffer of a stream and hands out its handle and private pointer. The
// unique_lock lets the condition variable release the mutex during the wait, so that deliver,
// EventKill and setGone can get in and wake it. Afterwards the outcomes are checked in order:
// fault or unplugged device, abort, then a buffer.
GC_API EventGetData(EVENT_HANDLE hEvent, void* pBuffer, size_t* piSize, uint64_t iTimeout)
{
    std::unique_lock lock(g_control.mutex);
    Module* m = ModuleOf(hEvent);
    if (m == nullptr || m->kind != Kind::Stream || pBuffer == nullptr || piSize == nullptr) {
        return GC_ERR_INVALID_HANDLE;
    }
    if (*piSize < sizeof(EVENT_NEW_BUFFER_DATA)) {
        return GC_ERR_BUFFER_TOO_SMALL;
    }
    Stream& s = *m->stream;
    ++s.waitsBegun;
    FAIL_ON(m);
    // Each way out of the wait has a term here, and the code below rests on it: once the device is
    // present and no abort is due, either nextHandle is set or output is not empty, so front is
    // valid.
    const auto ready = [&] {
        return !s.output.empty() || s.nextHandle.has_value() || s.killPending || !s.newBufferRegistered
            || m->device->gone;
    };
    // GENTL_INFINITE, and any wait longer than a day, waits for the event alone.
    constexpr std::uint64_t kDayMs = 86400000;
    // wait_for adds the timeout to the current time, which a huge count could overflow; shorter
    // waits stay far from that. A timeout of 0 only polls, since ready is tested before any
    // waiting.
    if (iTimeout >= kDayMs) {
        s.changed.wait(lock, ready);
    } else if (!s.changed.wait_for(lock, std::chrono::milliseconds(iTimeout), ready)) {
        return GC_ERR_TIMEOUT;
    }
    // Asked a second time because the device may have gone, or a fault been set, during the wait.
    // The hook therefore sees two calls for one that gets this far.
    FAIL_ON(m);
    // An abort comes before waiting buffers, which stay in output for a later call. Clearing the
    // flag makes one EventKill end one wait.
    if (s.killPending || !s.newBufferRegistered) {
        s.killPending = false;
        return GC_ERR_ABORT;
    }
    Buffer* b = nullptr;
    // A scripted handle is used once and goes ahead of real buffers. It is written through below,
    // so it must point to a Buffer that exists.
    if (s.nextHandle) {
        b = static_cast<Buffer*>(*std::exchange(s.nextHandle, std::nullopt));
    } else {
        b = s.output.front();
        s.output.pop_front();
    }
    b->delivered = true;
    EVENT_NEW_BUFFER_DATA data { b, b->priv };
    std::memcpy(pBuffer, &data, sizeof data);
    *piSize = sizeof data;
    return GC_ERR_SUCCESS;
}

GC_API EventGetDataInfo(EVENT_HANDLE, const void*, size_t, EVENT_DATA_INFO_CMD, INFO_DATATYPE*, void*, size_t*)
{
    return GC_ERR_NOT_IMPLEMENTED;
}

GC_API EventGetInfo(EVENT_HANDLE, EVENT_INFO_CMD, INFO_DATATYPE*, void*, size_t*)
{
    return GC_ERR_NOT_IMPLEMENTED;
}

GC_API EventFlush(EVENT_HANDLE)
{
    return GC_ERR_SUCCESS;
}

// The flag stays set when nobody is waiting, so a kill sent early ends the next EventGetData. For
// modules other than streams the call does nothing and succeeds.
GC_API EventKill(EVENT_HANDLE hEvent)
{
    LOCK;
    Module* m = ModuleOf(hEvent);
    if (m == nullptr) {
        return GC_ERR_INVALID_HANDLE;
    }
    if (m->kind == Kind::Stream) {
        m->stream->killPending = true;
        m->stream->changed.notify_all();
    }
    return GC_ERR_SUCCESS;
}

GC_API TLOpen(TL_HANDLE* phTL)
{
    LOCK;
    if (!g_control.initialised) {
        return GC_ERR_NOT_INITIALIZED;
    }
    if (phTL == nullptr) {
        return GC_ERR_INVALID_PARAMETER;
    }
    g_control.tlOpen = true;
    *phTL = &g_control.system;
    return GC_ERR_SUCCESS;
}

GC_API TLClose(TL_HANDLE)
{
    LOCK;
    g_control.tlOpen = false;
    return GC_ERR_SUCCESS;
}

GC_API TLGetInfo(TL_HANDLE, TL_INFO_CMD, INFO_DATATYPE*, void*, size_t*)
{
    return GC_ERR_NOT_IMPLEMENTED;
}

// reportedInterfaceCount can make the count disagree with the list. With one interface and a
// reported count of 3, TLGetInterfaceID still refuses index 1.
GC_API TLGetNumInterfaces(TL_HANDLE, uint32_t* piNumIfaces)
{
    LOCK;
    *piNumIfaces = g_control.reportedInterfaceCount.value_or(static_cast<uint32_t>(g_control.interfaces.size()));
    return GC_ERR_SUCCESS;
}

GC_API TLGetInterfaceID(TL_HANDLE, uint32_t iIndex, char* sID, size_t* piSize)
{
    LOCK;
    if (iIndex >= g_control.interfaces.size()) {
        return GC_ERR_INVALID_INDEX;
    }
    return PutString(g_control.interfaces[iIndex].id, sID, piSize);
}

GC_API TLGetInterfaceInfo(TL_HANDLE, const char*, INTERFACE_INFO_CMD, INFO_DATATYPE*, void*, size_t*)
{
    return GC_ERR_NOT_IMPLEMENTED;
}

GC_API TLOpenInterface(TL_HANDLE, const char* sIfaceID, IF_HANDLE* phIface)
{
    LOCK;
    for (auto& i : g_control.interfaces) {
        if (sIfaceID != nullptr && i.id == sIfaceID) {
            *phIface = &i.module;
            return GC_ERR_SUCCESS;
        }
    }
    return GC_ERR_INVALID_ID;
}

GC_API TLUpdateInterfaceList(TL_HANDLE, bool8_t* pbChanged, uint64_t)
{
    if (pbChanged != nullptr) {
        *pbChanged = 0;
    }
    return GC_ERR_SUCCESS;
}

GC_API IFClose(IF_HANDLE)
{
    return GC_ERR_SUCCESS;
}

GC_API IFGetInfo(IF_HANDLE hIface, INTERFACE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    LOCK;
    Module* m = ModuleOf(hIface);
    if (m == nullptr || m->iface == nullptr) {
        return GC_ERR_INVALID_HANDLE;
    }
    if (piType != nullptr) {
        *piType = INFO_DATATYPE_STRING;
    }
    switch (iInfoCmd) {
    case INTERFACE_INFO_ID:
        return PutString(m->iface->id, pBuffer, piSize);
    case INTERFACE_INFO_TLTYPE:
        return PutString(m->iface->tltype, pBuffer, piSize);
    default:
        return GC_ERR_NOT_IMPLEMENTED;
    }
}

GC_API IFGetNumDevices(IF_HANDLE hIface, uint32_t* piNumDevices)
{
    LOCK;
    Interface* i = ModuleOf(hIface)->iface;
    *piNumDevices = i->reportedCount.value_or(static_cast<uint32_t>(Present(i).size()));
    return GC_ERR_SUCCESS;
}

GC_API IFGetDeviceID(IF_HANDLE hIface, uint32_t iIndex, char* sIDeviceID, size_t* piSize)
{
    LOCK;
    Interface* i = ModuleOf(hIface)->iface;
    ++i->idQueries;
    const auto devices = Present(i);
    if (iIndex >= devices.size()) {
        // With answersAnyIndex, an index past the end gets an invented id, such as DEV_7 for index
        // 7; opening it fails unless a device has that very id.
        return i->answersAnyIndex ? PutString("DEV_" + std::to_string(iIndex), sIDeviceID, piSize)
                                  : GC_ERR_INVALID_INDEX;
    }
    return PutString(devices[iIndex]->id, sIDeviceID, piSize);
}

// Nothing is refreshed here, because the other calls filter by the gone flag each time. The call
// counts itself and gives the scripted result.
GC_API IFUpdateDeviceList(IF_HANDLE hIface, bool8_t* pbChanged, uint64_t)
{
    LOCK;
    Interface* i = ModuleOf(hIface)->iface;
    ++i->updates;
    FAIL_ON(nullptr);
    if (pbChanged != nullptr) {
        *pbChanged = 0;
    }
    return i->failUpdate ? GC_ERR_ERROR : GC_ERR_SUCCESS;
}

GC_API IFGetDeviceInfo(IF_HANDLE hIface, const char* sDeviceID, DEVICE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
    void* pBuffer, size_t* piSize)
{
    LOCK;
    Device* d = FindDevice(ModuleOf(hIface)->iface, sDeviceID);
    return d ? DeviceInfo(*d, iInfoCmd, piType, pBuffer, piSize) : GC_ERR_INVALID_ID;
}

// Access flags are recorded before the failure checks, so a refused open still shows what was
// asked for, while opens counts successes only. A device can be open once at a time, until
// DevClose clears the flag.
GC_API IFOpenDevice(IF_HANDLE hIface, const char* sDeviceID, DEVICE_ACCESS_FLAGS iOpenFlags, DEV_HANDLE* phDevice)
{
    LOCK;
    Device* d = FindDevice(ModuleOf(hIface)->iface, sDeviceID);
    if (d == nullptr) {
        return GC_ERR_INVALID_ID;
    }
    d->lastAccessFlags = iOpenFlags;
    FAIL_ON(nullptr);
    if (d->openResult != GC_ERR_SUCCESS) {
        return d->openResult;
    }
    if (d->open) {
        return GC_ERR_RESOURCE_IN_USE;
    }
    d->open = true;
    ++d->opens;
    *phDevice = &d->dev;
    return GC_ERR_SUCCESS;
}

GC_API DevGetPort(DEV_HANDLE hDevice, PORT_HANDLE* phRemoteDevice)
{
    LOCK;
    *phRemoteDevice = &ModuleOf(hDevice)->device->remote;
    return GC_ERR_SUCCESS;
}

GC_API DevGetNumDataStreams(DEV_HANDLE hDevice, uint32_t* piNumDataStreams)
{
    LOCK;
    *piNumDataStreams = ModuleOf(hDevice)->device->streamCount;
    return GC_ERR_SUCCESS;
}

GC_API DevGetDataStreamID(DEV_HANDLE hDevice, uint32_t iIndex, char* sDataStreamID, size_t* piSize)
{
    LOCK;
    if (iIndex >= ModuleOf(hDevice)->device->streamCount) {
        return GC_ERR_INVALID_INDEX;
    }
    return PutString("DS" + std::to_string(iIndex), sDataStreamID, piSize);
}

// The id is ignored because a Device holds a single Stream: with streamCount at 2, DS0 and DS1
// lead to the same one.
GC_API DevOpenDataStream(DEV_HANDLE hDevice, const char*, DS_HANDLE* phDataStream)
{
    LOCK;
    *phDataStream = &ModuleOf(hDevice)->device->stream.module;
    return GC_ERR_SUCCESS;
}

GC_API DevGetInfo(DEV_HANDLE hDevice, DEVICE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    LOCK;
    return DeviceInfo(*ModuleOf(hDevice)->device, iInfoCmd, piType, pBuffer, piSize);
}

GC_API DevClose(DEV_HANDLE hDevice)
{
    LOCK;
    ModuleOf(hDevice)->device->open = false;
    return GC_ERR_SUCCESS;
}

// The memory stays the caller's. deliver writes straight into it, so it must remain valid until
// DSRevokeBuffer.
GC_API DSAnnounceBuffer(DS_HANDLE hDataStream, void* pBuffer, size_t iSize, void* pPrivate, BUFFER_HANDLE* phBuffer)
{
    LOCK;
    Stream& s = *ModuleOf(hDataStream)->stream;
    if (pBuffer == nullptr || phBuffer == nullptr) {
        return GC_ERR_INVALID_PARAMETER;
    }
    Buffer& b = s.buffers.emplace_back();
    b.base = pBuffer;
    b.size = iSize;
    b.priv = pPrivate;
    s.announcedSizes.push_back(iSize);
    *phBuffer = &b;
    return GC_ERR_SUCCESS;
}

GC_API DSAllocAndAnnounceBuffer(DS_HANDLE hDataStream, size_t iSize, void* pPrivate, BUFFER_HANDLE* phBuffer)
{
    LOCK;
    Stream& s = *ModuleOf(hDataStream)->stream;
    FAIL_ON(&s.module);
    // A negative allocLimit means no limit. Otherwise it caps the buffers present now, announced
    // ones included: at 3 the fourth allocation fails, and revoking one makes room again.
    if (s.allocLimit >= 0 && s.buffers.size() >= static_cast<std::size_t>(s.allocLimit)) {
        return GC_ERR_RESOURCE_EXHAUSTED;
    }
    Buffer& b = s.buffers.emplace_back();
    b.owned.resize(iSize);
    // base points into owned, so owned must not be resized after this. A non-empty owned is also
    // how DSRevokeBuffer tells producer memory, for which it returns null, from the caller's.
    b.base = b.owned.data();
    b.size = iSize;
    b.priv = pPrivate;
    s.announcedSizes.push_back(iSize);
    *phBuffer = &b;
    return GC_ERR_SUCCESS;
}

// Moved buffers keep the frame description they had, as no new data arrives. Discarded ones
// already have queued false, so DSQueueBuffer accepts them again. Other operations are only
// logged.
GC_API DSFlushQueue(DS_HANDLE hDataStream, ACQ_QUEUE_TYPE iOperation)
{
    LOCK;
    Stream& s = *ModuleOf(hDataStream)->stream;
    s.flushes.push_back(iOperation);
    if (iOperation == ACQ_QUEUE_INPUT_TO_OUTPUT) {
        for (Buffer* b : s.input) {
            b->queued = false;
            s.output.push_back(b);
        }
        s.input.clear();
    } else if (iOperation == ACQ_QUEUE_OUTPUT_DISCARD) {
        s.output.clear();
    }
    return GC_ERR_SUCCESS;
}

GC_API DSStartAcquisition(DS_HANDLE hDataStream, ACQ_START_FLAGS, uint64_t iNumToAcquire)
{
    LOCK;
    Stream& s = *ModuleOf(hDataStream)->stream;
    ++s.startCalls;
    FAIL_ON(&s.module);
    if (s.startResult != GC_ERR_SUCCESS) {
        return s.startResult;
    }
    if (s.started) {
        return GC_ERR_RESOURCE_IN_USE;
    }
    s.started = true;
    // Only recorded; deliver goes by started and does not count this down.
    s.toAcquire = iNumToAcquire;
    return GC_ERR_SUCCESS;
}

// Both queues stay as they are: delivered buffers can still be fetched, and queued ones are used
// after the next start.
GC_API DSStopAcquisition(DS_HANDLE hDataStream, ACQ_STOP_FLAGS)
{
    LOCK;
    Stream& s = *ModuleOf(hDataStream)->stream;
    ++s.stopCalls;
    s.started = false;
    return GC_ERR_SUCCESS;
}

GC_API DSGetInfo(DS_HANDLE, STREAM_INFO_CMD, INFO_DATATYPE*, void*, size_t*)
{
    return GC_ERR_NOT_IMPLEMENTED;
}

GC_API DSGetBufferID(DS_HANDLE hDataStream, uint32_t iIndex, BUFFER_HANDLE* phBuffer)
{
    LOCK;
    Stream& s = *ModuleOf(hDataStream)->stream;
    if (iIndex >= s.buffers.size()) {
        return GC_ERR_INVALID_INDEX;
    }
    *phBuffer = &*std::next(s.buffers.begin(), iIndex);
    return GC_ERR_SUCCESS;
}

GC_API DSClose(DS_HANDLE)
{
    return GC_ERR_SUCCESS;
}

GC_API DSRevokeBuffer(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, void** pBuffer, void** pPrivate)
{
    LOCK;
    Stream& s = *ModuleOf(hDataStream)->stream;
    ++s.revokeCalls;
    auto it = std::find_if(s.buffers.begin(), s.buffers.end(), [&](const Buffer& b) { return &b == hBuffer; });
    if (it == s.buffers.end()) {
        return GC_ERR_INVALID_HANDLE;
    }
    // The queues hold bare pointers, so the buffer has to leave them before the erase below
    // destroys it.
    std::erase(s.input, &*it);
    std::erase(s.output, &*it);
    if (pBuffer != nullptr) {
        *pBuffer = it->owned.empty() ? it->base : nullptr;
    }
    if (pPrivate != nullptr) {
        *pPrivate = it->priv;
    }
    s.buffers.erase(it);
    return GC_ERR_SUCCESS;
}

GC_API DSQueueBuffer(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer)
{
    LOCK;
    Stream& s = *ModuleOf(hDataStream)->stream;
    ++s.queueCalls;
    FAIL_ON(&s.module);
    auto* b = static_cast<Buffer*>(hBuffer);
    const bool known = std::any_of(s.buffers.begin(), s.buffers.end(), [&](const Buffer& x) { return &x == b; });
    // Membership is tested before b->queued is read, so a handle that is not in the stream is
    // refused without being dereferenced.
    if (!known || b->queued) {
        ++s.queueErrors;
        return GC_ERR_INVALID_HANDLE;
    }
    b->queued = true;
    b->delivered = false;
    // A buffer put back before its event was fetched loses that frame; left in output, it would
    // sit in both queues at once.
    std::erase(s.output, b);
    s.input.push_back(b);
    return GC_ERR_SUCCESS;
}

#ifndef MOCKCTI_WITHOUT_BUFFER_INFO
GC_API DSGetBufferInfo(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, BUFFER_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
    void* pBuffer, size_t* piSize)
{
    LOCK;
    FAIL_ON(ModuleOf(hDataStream));
    auto* b = static_cast<Buffer*>(hBuffer);
    return b ? BufferInfo(*b, iInfoCmd, piType, pBuffer, piSize) : GC_ERR_INVALID_HANDLE;
}
#endif

GC_API GCGetNumPortURLs(PORT_HANDLE, uint32_t*)
{
    return GC_ERR_NOT_IMPLEMENTED;
}

GC_API GCGetPortURLInfo(PORT_HANDLE, uint32_t, URL_INFO_CMD, INFO_DATATYPE*, void*, size_t*)
{
    return GC_ERR_NOT_IMPLEMENTED;
}

GC_API GCReadPortStacked(PORT_HANDLE, PORT_REGISTER_STACK_ENTRY*, size_t*)
{
    return GC_ERR_NOT_IMPLEMENTED;
}
GC_API GCWritePortStacked(PORT_HANDLE, PORT_REGISTER_STACK_ENTRY*, size_t*)
{
    return GC_ERR_NOT_IMPLEMENTED;
}

#ifndef MOCKCTI_WITHOUT_CHUNK_DATA
// reportedChunkCount changes the count query alone. With 2 chunks and a reported 5, the query says
// 5, while the copy needs room for 2 and sets the count to 2.
GC_API DSGetBufferChunkData(DS_HANDLE, BUFFER_HANDLE hBuffer, SINGLE_CHUNK_DATA* pChunkData, size_t* piNumChunks)
{
    LOCK;
    auto* b = static_cast<Buffer*>(hBuffer);
    if (b == nullptr || piNumChunks == nullptr) {
        return GC_ERR_INVALID_PARAMETER;
    }
    const auto& chunks = b->frame.chunks;
    if (pChunkData == nullptr) {
        *piNumChunks = b->frame.reportedChunkCount.value_or(chunks.size());
        return GC_ERR_SUCCESS;
    }
    if (*piNumChunks < chunks.size()) {
        return GC_ERR_BUFFER_TOO_SMALL;
    }
    std::copy(chunks.begin(), chunks.end(), pChunkData);
    *piNumChunks = chunks.size();
    return GC_ERR_SUCCESS;
}
#endif

GC_API IFGetParentTL(IF_HANDLE, TL_HANDLE* phSystem)
{
    *phSystem = &g_control.system;
    return GC_ERR_SUCCESS;
}

GC_API DevGetParentIF(DEV_HANDLE, IF_HANDLE*)
{
    return GC_ERR_NOT_IMPLEMENTED;
}
GC_API DSGetParentDev(DS_HANDLE, DEV_HANDLE*)
{
    return GC_ERR_NOT_IMPLEMENTED;
}
GC_API DSGetNumBufferParts(DS_HANDLE, BUFFER_HANDLE, uint32_t*)
{
    return GC_ERR_NOT_IMPLEMENTED;
}
GC_API DSGetBufferPartInfo(DS_HANDLE, BUFFER_HANDLE, uint32_t, BUFFER_PART_INFO_CMD, INFO_DATATYPE*, void*, size_t*)
{
    return GC_ERR_NOT_IMPLEMENTED;
}
