// CGL: the library object, the registry of every module and event handle given out, and GenTL dispatch.
#pragma once

#include "module.h"
#include "ref_count.h"

#include <GenTL/GenTL.h>
#include <atomic>
#include <functional>
#include <mutex>
#include <unordered_set>

namespace GenTL {

// Receives the GenTL calls for the library object and passes them on to modules and events that
// the caller knows as opaque handles. The modules and events given out are kept as raw pointers in
// two sets, so a handle can be matched against them before it is used. The four close calls share
// Close, and the three parent queries share GetParent. The object counts its own users through Ref
// and UnRef, apart from the counters that each module keeps. The process reaches it through g_pGL
// under g_mtxGL.
class CEventBase;

class CGL {
public:
    using OpenFactory = std::function<GC_ERROR(CPortBase* parent, CPortBase** child)>;

    // Starts with no system, no handles and an empty installer.
    CGL() = default;
    ~CGL();

    // What TLOpen runs first: the packet-filter installer, which returns at once when the service runs.
    using Installer = std::function<void()>;
    // Takes no lock, so it must not run while another thread may be in TLOpen: assigning a
    // std::function while it is being called is a data race.
    void SetInstaller(Installer installer) { installer_ = std::move(installer); }
    // A copy would hold the same raw module and event pointers under different mutexes and a
    // different call count.
    CGL(const CGL&) = delete;
    CGL& operator=(const CGL&) = delete;

    // A false result means that no reference was taken, so the caller must neither go on using the
    // object nor call UnRef. Each true result needs one UnRef, or a close that waits for the count
    // would not end.
    bool Ref() { return refs_.Take(); }
    void UnRef() { refs_.Give(); }
    // Gives access to the counter's closing side, such as BeginClose and WaitUntilUnused, which
    // Ref and UnRef do not offer.
    RefCount& Refs() { return refs_; }
    // Ends every wait for event data in every open module.
    void AbortWaits();

    // Entry points with their own shape (the library's start and end, the trigger diagnostic).
    static GC_ERROR GCInitLib();
    // Static because g_pGL is null while the library is not initialised, so there may be no object
    // to call it on.
    static GC_ERROR GCCloseLib();
    // Has the same parameters as the member WritePort, so the two need different names: C++ does
    // not allow a static and a non-static overload with identical parameters.
    static GC_ERROR GCWritePort(PORT_HANDLE port, uint64_t address, const void* buffer, size_t* size);

    // Kept per thread, as the caller's next GCGetLastError reads it; `why` follows the code's name.
    GC_ERROR GCSetLastError(GC_ERROR code, const std::string& why = {});
    // For answers written through FillResult, `size` holds the buffer's capacity on entry and the
    // bytes needed on return; a null buffer asks for the size alone.
    GC_ERROR GCGetInfo(TL_INFO_CMD command, INFO_DATATYPE* type, void* buffer, size_t* size);
    GC_ERROR GCGetLastError(GC_ERROR* code, char* text, size_t* size);
    GC_ERROR GCReadPort(PORT_HANDLE port, uint64_t address, void* buffer, size_t* size);
    GC_ERROR WritePort(PORT_HANDLE port, uint64_t address, const void* buffer, size_t* size);
    GC_ERROR GCGetPortURL(PORT_HANDLE port, char* url, size_t* size);
    GC_ERROR GCGetPortInfo(PORT_HANDLE port, PORT_INFO_CMD command, INFO_DATATYPE* type, void* buffer, size_t* size);
    GC_ERROR GCRegisterEvent(EVENTSRC_HANDLE source, EVENT_TYPE type, EVENT_HANDLE* event);
    GC_ERROR GCUnregisterEvent(EVENTSRC_HANDLE source, EVENT_TYPE type);
    GC_ERROR EventGetData(EVENT_HANDLE event, void* buffer, size_t* size, uint64_t timeout);
    GC_ERROR EventGetDataInfo(EVENT_HANDLE event, const void* in, size_t in_size, EVENT_DATA_INFO_CMD command,
        INFO_DATATYPE* type, void* out, size_t* out_size);
    GC_ERROR EventGetInfo(EVENT_HANDLE event, EVENT_INFO_CMD command, INFO_DATATYPE* type, void* buffer, size_t* size);
    GC_ERROR EventFlush(EVENT_HANDLE event);
    GC_ERROR EventKill(EVENT_HANDLE event);
    GC_ERROR TLOpen(TL_HANDLE* system);
    // The close wrappers hand over the bare handle, so Close is not told which of the four entry
    // points was used.
    GC_ERROR TLClose(TL_HANDLE handle) { return Close(handle); }
    GC_ERROR TLGetInfo(TL_HANDLE system, TL_INFO_CMD command, INFO_DATATYPE* type, void* buffer, size_t* size);
    GC_ERROR TLGetNumInterfaces(TL_HANDLE system, uint32_t* number);
    GC_ERROR TLGetInterfaceID(TL_HANDLE system, uint32_t index, char* id, size_t* size);
    GC_ERROR TLGetInterfaceInfo(
        TL_HANDLE system, const char* id, INTERFACE_INFO_CMD command, INFO_DATATYPE* type, void* buffer, size_t* size);
    GC_ERROR TLOpenInterface(TL_HANDLE system, const char* id, IF_HANDLE* interface);
    GC_ERROR TLUpdateInterfaceList(TL_HANDLE system, bool8_t* changed, uint64_t timeout);
    GC_ERROR IFClose(IF_HANDLE handle) { return Close(handle); }
    GC_ERROR IFGetInfo(
        IF_HANDLE interface, INTERFACE_INFO_CMD command, INFO_DATATYPE* type, void* buffer, size_t* size);
    // May block: CPortBase::GetNumIds runs a discovery of its own, with a timeout of 3000, when
    // the module has not fetched a list yet.
    GC_ERROR IFGetNumDevices(IF_HANDLE interface, uint32_t* number);
    GC_ERROR IFGetDeviceID(IF_HANDLE interface, uint32_t index, char* id, size_t* size);
    GC_ERROR IFUpdateDeviceList(IF_HANDLE interface, bool8_t* changed, uint64_t timeout);
    GC_ERROR IFGetDeviceInfo(
        IF_HANDLE interface, const char* id, DEVICE_INFO_CMD command, INFO_DATATYPE* type, void* buffer, size_t* size);
    GC_ERROR IFOpenDevice(IF_HANDLE interface, const char* id, DEVICE_ACCESS_FLAGS flags, DEV_HANDLE* device);
    GC_ERROR DevGetPort(DEV_HANDLE device, PORT_HANDLE* port);
    GC_ERROR DevGetNumDataStreams(DEV_HANDLE device, uint32_t* number);
    GC_ERROR DevGetDataStreamID(DEV_HANDLE device, uint32_t index, char* id, size_t* size);
    GC_ERROR DevOpenDataStream(DEV_HANDLE device, const char* id, DS_HANDLE* stream);
    GC_ERROR DevGetInfo(DEV_HANDLE device, DEVICE_INFO_CMD command, INFO_DATATYPE* type, void* buffer, size_t* size);
    GC_ERROR DevClose(DEV_HANDLE handle) { return Close(handle); }
    GC_ERROR DSAnnounceBuffer(DS_HANDLE stream, void* memory, size_t size, void* user, BUFFER_HANDLE* buffer);
    // Differs from DSAnnounceBuffer in who supplies the memory, which is why it has no `memory`
    // parameter; CPortBase::DSAnnounceBufferEx covers both cases with its `allocate` flag.
    GC_ERROR DSAllocAndAnnounceBuffer(DS_HANDLE stream, size_t size, void* user, BUFFER_HANDLE* buffer);
    GC_ERROR DSFlushQueue(DS_HANDLE stream, ACQ_QUEUE_TYPE operation);
    GC_ERROR DSStartAcquisition(DS_HANDLE stream, ACQ_START_FLAGS flags, uint64_t count);
    GC_ERROR DSStopAcquisition(DS_HANDLE stream, ACQ_STOP_FLAGS flags);
    GC_ERROR DSGetInfo(DS_HANDLE stream, STREAM_INFO_CMD command, INFO_DATATYPE* type, void* buffer, size_t* size);
    GC_ERROR DSGetBufferID(DS_HANDLE stream, uint32_t index, BUFFER_HANDLE* buffer);
    GC_ERROR DSClose(DS_HANDLE handle) { return Close(handle); }
    // The module's own DSRevokeBuffer hands back a ClosedSet, which has to be finished with no
    // lock held, because finishing waits for running calls that may need that lock.
    GC_ERROR DSRevokeBuffer(DS_HANDLE stream, BUFFER_HANDLE buffer, void** memory, void** user);
    GC_ERROR DSQueueBuffer(DS_HANDLE stream, BUFFER_HANDLE buffer);
    GC_ERROR DSGetBufferInfo(DS_HANDLE stream, BUFFER_HANDLE buffer, BUFFER_INFO_CMD command, INFO_DATATYPE* type,
        void* value, size_t* size);
    GC_ERROR GCGetNumPortURLs(PORT_HANDLE port, uint32_t* number);
    GC_ERROR GCGetPortURLInfo(
        PORT_HANDLE port, uint32_t index, URL_INFO_CMD command, INFO_DATATYPE* type, void* buffer, size_t* size);
    GC_ERROR GCReadPortStacked(PORT_HANDLE port, PORT_REGISTER_STACK_ENTRY* entries, size_t* count);
    GC_ERROR GCWritePortStacked(PORT_HANDLE port, PORT_REGISTER_STACK_ENTRY* entries, size_t* count);
    GC_ERROR DSGetBufferChunkData(DS_HANDLE stream, BUFFER_HANDLE buffer, SINGLE_CHUNK_DATA* chunks, size_t* count);
    GC_ERROR IFGetParentTL(IF_HANDLE handle, TL_HANDLE* parent) { return GetParent(handle, parent); }
    GC_ERROR DevGetParentIF(DEV_HANDLE handle, IF_HANDLE* parent) { return GetParent(handle, parent); }
    GC_ERROR DSGetParentDev(DS_HANDLE handle, DEV_HANDLE* parent) { return GetParent(handle, parent); }
    GC_ERROR DSGetNumBufferParts(DS_HANDLE stream, BUFFER_HANDLE buffer, uint32_t* number);
    GC_ERROR DSGetBufferPartInfo(DS_HANDLE stream, BUFFER_HANDLE buffer, uint32_t index, BUFFER_PART_INFO_CMD command,
        INFO_DATATYPE* type, void* value, size_t* size);

    CPortBase* RefPort(void* handle);
    CEventBase* RefEvent(void* handle);
    // `unique_id`: no two children of the parent may have the child's id (interfaces, devices, streams).
    GC_ERROR Open(void* parent, void** out, const OpenFactory& factory, bool unique_id = false);
    // Pointers to a closed module, its subtree and their events must be out of modules_ and
    // events_ before CPortBase::Finish deletes the objects, or a later lookup would match freed
    // memory.
    GC_ERROR Close(void* handle);
    GC_ERROR GetParent(void* handle, void** parent);

private:
    // Declared without a body, so the definition must be visible wherever it is instantiated.
    template <typename F> GC_ERROR OnPort(void* handle, F&& f);
    template <typename F> GC_ERROR OnEvent(void* handle, F&& f);

    // Counts the users of this object; every module has a separate counter in its CPortBaseData.
    RefCount refs_;
    // A single pointer, so it can refer to one system module at a time.
    CPortBase* system_ = nullptr;
    // Lookup hashes and compares addresses, so a stale or foreign handle can be turned down
    // without being dereferenced.
    std::unordered_set<CPortBase*> modules_;
    // Not recursive: code that holds it must not call anything that locks it again, nor wait for
    // calls that may need it.
    std::mutex port_mutex_;
    std::unordered_set<CEventBase*> events_;
    std::mutex event_mutex_;
    // Empty until SetInstaller has run; calling an empty std::function throws
    // std::bad_function_call, so test it first.
    Installer installer_;
};

// The library object of the process while initialised; null otherwise (guarded by g_mtxGL).
extern std::mutex g_mtxGL;
// The mutex protects the pointer, not the object's lifetime: code that goes on using the object
// after unlocking needs a reference taken with Ref while the lock was held.
extern CGL* g_pGL;

} // namespace GenTL
