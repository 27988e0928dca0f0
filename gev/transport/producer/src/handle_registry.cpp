// Handle registry: handle lookup, opening children, closing subtrees and forwarding every GenTL call.
#include "handle_registry.h"

#include "buffer_module.h"
#include "call_guard.h"
#include "error_names.h"
#include "event.h"
#include "info_result.h"
#include "producer_info.h"
#include "system_module.h"

namespace GenTL {

// Turns the opaque handles of GenTL calls into live modules and events. A handle is valid while it
// is in modules_ or events_, guarded by port_mutex_ and event_mutex_; where both are needed,
// port_mutex_ is taken first. Opening lets the parent create the child with no lock held and
// registers it under the lock. Closing takes modules and events out of the sets under the locks,
// then waits for their running calls with the locks free. The forwarding methods hold a reference
// for the length of the call, and that is what a close waits for.
CGL::~CGL()
{
    // Modules below the system go with it, so closing this one is enough. The pointer is null if
    // no system was opened or it was closed already.
    if (system_ != nullptr) {
        Close(system_);
    }
}

// Only ends waits and removes nothing. GCCloseLib calls it before it waits for the running calls,
// and the lock keeps the set unchanged during the loop.
void CGL::AbortWaits()
{
    std::lock_guard lock(port_mutex_);
    for (CPortBase* module : modules_) {
        module->AbortWaits();
    }
}

// The handle is compared as a bare address first and used as an object only once it is found in
// the set, so a stale or invented handle gives null. Ref can still refuse a module that is
// closing. The caller owes the reference back, which is why the result goes straight into a Held.
CPortBase* CGL::RefPort(void* handle)
{
    auto* module = static_cast<CPortBase*>(handle);
    std::lock_guard lock(port_mutex_);
    return modules_.count(module) != 0 && module->Ref() ? module : nullptr;
}

// Works as RefPort does, on the set and lock of the events. A module's handle is not found here,
// nor an event's handle there.
CEventBase* CGL::RefEvent(void* handle)
{
    auto* event = static_cast<CEventBase*>(handle);
    std::lock_guard lock(event_mutex_);
    return events_.count(event) != 0 && event->Ref() ? event : nullptr;
}

// The registry lock is held only inside RefPort. While f runs there is just the reference, so a
// slow call on one module does not block calls on others, and a close of this module waits for f
// to return.
template <typename F> GC_ERROR CGL::OnPort(void* handle, F&& f)
{
    const Held<CPortBase> module(RefPort(handle));
    return module ? f(*module.get()) : GC_ERR_INVALID_HANDLE;
}

// EventGetData can wait in here for its whole time-out. It holds no registry lock meanwhile, so
// another thread can still kill or unregister the same event.
template <typename F> GC_ERROR CGL::OnEvent(void* handle, F&& f)
{
    const Held<CEventBase> event(RefEvent(handle));
    return event ? f(*event.get()) : GC_ERR_INVALID_HANDLE;
}

// Shared path of the calls that open a child: hold the parent, let the factory make the child,
// then enter it in the registry and in the parent under one lock. With unique_id, the id is
// checked again under that lock. The output handle stays null unless all of this succeeds.
GC_ERROR CGL::Open(void* parent_handle, void** out, const OpenFactory& factory, bool unique_id)
{
    if (!factory) {
        return GC_ERR_ERROR;
    }
    if (out == nullptr) {
        return GC_ERR_INVALID_PARAMETER;
    }
    *out = nullptr;
    // Held to the end of the method, so the parent cannot be destroyed while the factory runs. It
    // can still be closed, which the check for alive below finds out.
    const Held<CPortBase> held(RefPort(parent_handle));
    CPortBase* parent = held.get();
    if (parent == nullptr) {
        return GC_ERR_INVALID_HANDLE;
    }
    CPortBase* child = nullptr;
    GC_ERROR result = factory(parent, &child);
    // Collects what is detached under the lock, to be finished once the lock is released.
    ClosedSet orphan;
    CPortBase* twin = nullptr;
    if (result == GC_ERR_SUCCESS && child != nullptr) {
        std::lock_guard lock(port_mutex_);
        // Close takes a module out of the set before it waits for references, so a parent closed
        // during the factory's run is missing here although the object still exists.
        const bool alive = modules_.count(parent) != 0 && !parent->IsClosing();
        if (alive && unique_id && parent->HasChild(child->GetId(), child)) {
            // The factory's check for the id ran unlocked: two opens of one id at once both got this far.
            twin = child;
            result = GC_ERR_RESOURCE_IN_USE;
        } else {
            // A child that cannot be registered (no memory) goes as one whose parent was closed meanwhile.
            const bool registered = alive && NoThrow([&] {
                // The set comes first and is rolled back if the parent cannot take the child.
                // Registered therefore means present in both, and a failure leaves the child in
                // neither.
                modules_.insert(child);
                try {
                    parent->InsertChild(child);
                } catch (...) {
                    modules_.erase(child);
                    throw;
                }
                return GC_ERR_SUCCESS;
            }) == GC_ERR_SUCCESS;
            if (registered) {
                *out = child;
            } else {
                // A buffer of a live stream leaves the stream's own list as well.
                if (!alive || parent->DSRevokeBuffer(child, nullptr, nullptr, orphan) != GC_ERR_SUCCESS) {
                    // Reached when the parent is closed, or when it does not revoke the child as
                    // one of its buffers.
                    child->Detach(orphan);
                }
                result = alive ? GC_ERR_RESOURCE_EXHAUSTED : GC_ERR_INVALID_HANDLE;
            }
        }
    }
    if (twin != nullptr) {
        // Never in the tree and nothing of it runs yet: detaching it would stop what the first one started.
        twin->Release();
    }
    // Runs after the lock's scope has ended. After a successful open the set is empty.
    CPortBase::Finish(orphan);
    return result;
}

// Works in two phases: everything leaves the registry under both locks, so no new call can find
// it, then the calls already running are waited for.
GC_ERROR CGL::Close(void* handle)
{
    ClosedSet closed;
    {
        // Port lock before event lock, as in DSRevokeBuffer and GCRegisterEvent. The reverse order
        // in one place could deadlock with the others.
        std::lock_guard port_lock(port_mutex_);
        std::lock_guard event_lock(event_mutex_);
        auto* module = static_cast<CPortBase*>(handle);
        // A buffer leaves only through DSRevokeBuffer or its stream's close: closed alone it would stay in its
        // stream's lists (and in the core's queue) after it was destroyed.
        if (modules_.count(module) == 0 || dynamic_cast<CBuf*>(module) != nullptr) {
            return GC_ERR_INVALID_HANDLE;
        }
        // Once the parent has dropped the module, its id no longer counts as taken and can be
        // opened again.
        if (CPortBase* parent = module->GetParent()) {
            parent->RemoveChild(module);
        }
        module->Detach(closed);
        for (CPortBase* m : closed.modules) {
            modules_.erase(m);
            // Keeps the destructor from closing the system a second time.
            if (m == system_) {
                system_ = nullptr;
            }
        }
        for (CEventBase* e : closed.events) {
            events_.erase(e);
        }
    }
    // Calls still running in the closed modules end before they go; no registry lock is held meanwhile.
    CPortBase::Finish(closed);
    return GC_ERR_SUCCESS;
}

// The parent is returned as a bare handle without a reference. A later call looks it up again and
// fails if it was closed meanwhile. A module without a parent gives null and success.
GC_ERROR CGL::GetParent(void* handle, void** parent)
{
    if (parent == nullptr) {
        return GC_ERR_INVALID_PARAMETER;
    }
    *parent = nullptr;
    return OnPort(handle, [&](CPortBase& m) -> GC_ERROR {
        *parent = m.GetParent();
        return GC_ERR_SUCCESS;
    });
}

namespace {

struct LastError {
    GC_ERROR code = GC_ERR_SUCCESS;
    std::string why;
};
// One per thread, so a thread reads back its own last error and not that of a call running
// elsewhere.
thread_local LastError t_last_error;

} // namespace

// Hands the code back so that a failing method can record and return it in one statement, as
// GCRegisterEvent does.
GC_ERROR CGL::GCSetLastError(GC_ERROR code, const std::string& why)
{
    t_last_error = { code, why };
    return code;
}

GC_ERROR CGL::GCGetInfo(TL_INFO_CMD command, INFO_DATATYPE* type, void* buffer, size_t* size)
{
    return UGCGetInfo(command, type, buffer, size);
}

// Reading does not clear the stored error. With a reason the text is name, colon, reason:
// "GC_ERR_NOT_IMPLEMENTED: this module never signals events of type 5". Without one it is the name
// alone.
GC_ERROR CGL::GCGetLastError(GC_ERROR* code, char* text, size_t* size)
{
    if (code == nullptr) {
        return GC_ERR_INVALID_PARAMETER;
    }
    *code = t_last_error.code;
    const std::string& why = t_last_error.why;
    return FillString(why.empty() ? ErrorName(*code) : ErrorName(*code) + ": " + why, text, size);
}

// The system is the root and has no parent to hold, so it does not go through Open. The lock
// covers both the check and the insertion: two calls at once cannot both find the set empty.
GC_ERROR CGL::TLOpen(TL_HANDLE* system)
{
    if (system == nullptr) {
        return GC_ERR_INVALID_PARAMETER;
    }
    *system = nullptr;
    std::lock_guard lock(port_mutex_);
    // Its outcome does not matter: without the service the streams receive through sockets.
    if (installer_) {
        installer_();
    }
    // One registered module of whatever kind is enough to refuse, so the previous system must be
    // closed first.
    if (!modules_.empty()) {
        return GC_ERR_RESOURCE_IN_USE;
    }
    CTL* tl = CreateTL();
    if (tl == nullptr) {
        return GC_ERR_RESOURCE_IN_USE;
    }
    system_ = tl;
    modules_.insert(tl);
    *system = tl;
    return GC_ERR_SUCCESS;
}

// The factory runs before Open returns, so capturing the caller's id pointer is enough. Its
// HasChild check avoids creating an interface that is already open; the final true repeats the
// check under the lock.
GC_ERROR CGL::TLOpenInterface(TL_HANDLE system, const char* id, IF_HANDLE* interface)
{
    if (id == nullptr) {
        return GC_ERR_INVALID_ID;
    }
    return Open(
        system, interface,
        [id](CPortBase* parent, CPortBase** child) -> GC_ERROR {
            return parent->HasChild(id) ? GC_ERR_RESOURCE_IN_USE : parent->TLOpenInterface(id, child);
        },
        true);
}

// Here the early check also avoids opening a camera again that is already open through this
// interface.
GC_ERROR CGL::IFOpenDevice(IF_HANDLE interface, const char* id, DEVICE_ACCESS_FLAGS flags, DEV_HANDLE* device)
{
    if (id == nullptr) {
        return GC_ERR_INVALID_ID;
    }
    return Open(
        interface, device,
        [id, flags](CPortBase* parent, CPortBase** child) -> GC_ERROR {
            return parent->HasChild(id) ? GC_ERR_RESOURCE_IN_USE : parent->IFOpenDevice(id, flags, child);
        },
        true);
}

// No uniqueness is asked for: CDev answers with its one remote port each time and creates nothing
// new.
GC_ERROR CGL::DevGetPort(DEV_HANDLE device, PORT_HANDLE* port)
{
    return Open(
        device, port, [](CPortBase* parent, CPortBase** child) -> GC_ERROR { return parent->DevGetPort(child); });
}

GC_ERROR CGL::DevOpenDataStream(DEV_HANDLE device, const char* id, DS_HANDLE* stream)
{
    if (id == nullptr) {
        return GC_ERR_INVALID_ID;
    }
    return Open(
        device, stream,
        [id](CPortBase* parent, CPortBase** child) -> GC_ERROR {
            return parent->HasChild(id) ? GC_ERR_RESOURCE_IN_USE : parent->DevOpenDataStream(id, child);
        },
        true);
}

// False marks the memory as the caller's. Buffers carry no id given by the caller, so no
// uniqueness is asked for.
GC_ERROR CGL::DSAnnounceBuffer(DS_HANDLE stream, void* memory, size_t size, void* user, BUFFER_HANDLE* buffer)
{
    return Open(stream, buffer, [=](CPortBase* parent, CPortBase** child) -> GC_ERROR {
        return parent->DSAnnounceBufferEx(memory, size, user, child, false);
    });
}

// Null memory together with true asks the stream to provide the memory itself.
GC_ERROR CGL::DSAllocAndAnnounceBuffer(DS_HANDLE stream, size_t size, void* user, BUFFER_HANDLE* buffer)
{
    return Open(stream, buffer, [=](CPortBase* parent, CPortBase** child) -> GC_ERROR {
        return parent->DSAnnounceBufferEx(nullptr, size, user, child, true);
    });
}

// Takes no references: the port lock is held from the lookup of both handles until the buffer has
// left the registry. The stream decides whether the buffer may go, and a refusal leaves the
// registry as it was.
GC_ERROR CGL::DSRevokeBuffer(DS_HANDLE stream, BUFFER_HANDLE buffer, void** memory, void** user)
{
    ClosedSet closed;
    GC_ERROR result;
    {
        std::lock_guard lock(port_mutex_);
        auto* ds = static_cast<CPortBase*>(stream);
        auto* buf = static_cast<CPortBase*>(buffer);
        if (modules_.count(ds) == 0 || modules_.count(buf) == 0) {
            return GC_ERR_INVALID_HANDLE;
        }
        result = ds->DSRevokeBuffer(buf, memory, user, closed);
        if (result == GC_ERR_SUCCESS) {
            for (CPortBase* m : closed.modules) {
                modules_.erase(m);
            }
            std::lock_guard event_lock(event_mutex_);
            for (CEventBase* e : closed.events) {
                events_.erase(e);
            }
        }
    }
    // Waits for calls still using the buffer, an information query for example, so it has to come
    // after the locks are released.
    CPortBase::Finish(closed);
    return result;
}

// Needs two references, one on the stream and one on the buffer, so that neither is destroyed
// while queueing. The buffer is looked up through the stream and not in the registry; if the
// stream does not give it, the handle counts as invalid.
GC_ERROR CGL::DSQueueBuffer(DS_HANDLE stream, BUFFER_HANDLE buffer)
{
    return OnPort(stream, [buffer](CPortBase& ds) -> GC_ERROR {
        const Held<CPortBase> buf(ds.RefChild(static_cast<CPortBase*>(buffer)));
        return buf ? ds.DSQueueBuffer(buf.get()) : GC_ERR_INVALID_HANDLE;
    });
}

// The output is written on success only. The handle carries no reference, so a revoke can make it
// invalid before the caller uses it.
GC_ERROR CGL::DSGetBufferID(DS_HANDLE stream, uint32_t index, BUFFER_HANDLE* buffer)
{
    if (buffer == nullptr) {
        return GC_ERR_INVALID_PARAMETER;
    }
    return OnPort(stream, [&](CPortBase& ds) -> GC_ERROR {
        CPortBase* found = nullptr;
        const GC_ERROR result = ds.DSGetBufferID(index, &found);
        if (result == GC_ERR_SUCCESS) {
            *buffer = found;
        }
        return result;
    });
}

GC_ERROR CGL::GCRegisterEvent(EVENTSRC_HANDLE source, EVENT_TYPE type, EVENT_HANDLE* event)
{
    if (event == nullptr) {
        return GC_ERR_INVALID_PARAMETER;
    }
    *event = nullptr;
    auto* module = static_cast<CPortBase*>(source);
    // Registered under both registry locks, so that a close of the module cannot slip in between.
    std::lock_guard port_lock(port_mutex_);
    if (modules_.count(module) == 0 || module->IsClosing()) {
        return GC_ERR_INVALID_HANDLE;
    }
    std::lock_guard event_lock(event_mutex_);
    if (!module->SignalsEvent(type)) {
        // A registration that succeeded would give a consumer a wait that nothing ever ends.
        return GCSetLastError(GC_ERR_NOT_IMPLEMENTED, Format("this module never signals events of type %d", type));
    }
    CEventBase* created = nullptr;
    // The module creates the event, but its handle becomes usable only through the insertion
    // below. If the module refuses, the caller's handle stays null.
    const GC_ERROR result = module->GCRegisterEvent(type, &created);
    if (result == GC_ERR_SUCCESS) {
        events_.insert(created);
        *event = created;
    }
    return result;
}

// Names the event by module and type, not by its handle. The order matters: out of the module and
// the registry first, so that no new call begins, then the waits are ended, then the event is
// destroyed.
GC_ERROR CGL::GCUnregisterEvent(EVENTSRC_HANDLE source, EVENT_TYPE type)
{
    return OnPort(source, [&](CPortBase& m) -> GC_ERROR {
        CEventBase* removed = nullptr;
        {
            std::lock_guard lock(event_mutex_);
            const GC_ERROR r = m.GCUnregisterEvent(type, &removed);
            if (r != GC_ERR_SUCCESS) {
                return r;
            }
            events_.erase(removed);
        }
        // Its waits end now, not at their time-outs. The module's reference is held until they have: a close of
        // the module meanwhile no longer knows the event and would destroy the module under them.
        m.EndWaits(type);
        // Blocks until the last call on the event has returned, so it runs outside event_mutex_.
        // Before EndWaits it could sit through a full time-out.
        removed->FinishClose();
        return GC_ERR_SUCCESS;
    });
}

GC_ERROR CGL::EventGetData(EVENT_HANDLE event, void* buffer, size_t* size, uint64_t timeout)
{
    return OnEvent(event, [&](CEventBase& e) -> GC_ERROR { return e.EventGetData(buffer, size, timeout); });
}

GC_ERROR CGL::EventGetDataInfo(EVENT_HANDLE event, const void* in, size_t in_size, EVENT_DATA_INFO_CMD command,
    INFO_DATATYPE* type, void* out, size_t* out_size)
{
    return OnEvent(event,
        [&](CEventBase& e) -> GC_ERROR { return e.EventGetDataInfo(in, in_size, command, type, out, out_size); });
}

GC_ERROR CGL::EventGetInfo(EVENT_HANDLE event, EVENT_INFO_CMD command, INFO_DATATYPE* type, void* buffer, size_t* size)
{
    return OnEvent(event, [&](CEventBase& e) -> GC_ERROR { return e.EventGetInfo(command, type, buffer, size); });
}

GC_ERROR CGL::EventFlush(EVENT_HANDLE event)
{
    return OnEvent(event, [](CEventBase& e) -> GC_ERROR { return e.EventFlush(); });
}

// Gets through while another thread waits in EventGetData on the same event, since both hold a
// reference and neither holds a lock.
GC_ERROR CGL::EventKill(EVENT_HANDLE event)
{
    return OnEvent(event, [](CEventBase& e) -> GC_ERROR { return e.EventKill(); });
}

// Modules of all kinds share one set, so the port functions accept any registered module's handle.
// What its registers answer is up to the module.
GC_ERROR CGL::GCReadPort(PORT_HANDLE port, uint64_t address, void* buffer, size_t* size)
{
    return OnPort(port, [&](CPortBase& m) -> GC_ERROR { return m.GCReadPort(address, buffer, size); });
}

// The timing wrapper GCWritePort calls this one, so the exported function reaches the module
// through both.
GC_ERROR CGL::WritePort(PORT_HANDLE port, uint64_t address, const void* buffer, size_t* size)
{
    return OnPort(port, [&](CPortBase& m) -> GC_ERROR { return m.GCWritePort(address, buffer, size); });
}

GC_ERROR CGL::GCGetPortURL(PORT_HANDLE port, char* url, size_t* size)
{
    return OnPort(port, [&](CPortBase& m) -> GC_ERROR { return m.GCGetPortURL(url, size); });
}

GC_ERROR CGL::GCGetPortInfo(PORT_HANDLE port, PORT_INFO_CMD command, INFO_DATATYPE* type, void* buffer, size_t* size)
{
    return OnPort(port, [&](CPortBase& m) -> GC_ERROR { return m.GCGetPortInfo(command, type, buffer, size); });
}

GC_ERROR CGL::GCGetNumPortURLs(PORT_HANDLE port, uint32_t* number)
{
    return OnPort(port, [&](CPortBase& m) -> GC_ERROR { return m.GCGetNumPortURLs(number); });
}

GC_ERROR CGL::GCGetPortURLInfo(
    PORT_HANDLE port, uint32_t index, URL_INFO_CMD command, INFO_DATATYPE* type, void* buffer, size_t* size)
{
    return OnPort(
        port, [&](CPortBase& m) -> GC_ERROR { return m.GCGetPortURLInfo(index, command, type, buffer, size); });
}

// The entries and their count go to the module untouched, and the whole stack runs under a single
// reference.
GC_ERROR CGL::GCReadPortStacked(PORT_HANDLE port, PORT_REGISTER_STACK_ENTRY* entries, size_t* count)
{
    return OnPort(port, [&](CPortBase& m) -> GC_ERROR { return m.GCReadPortStacked(entries, count); });
}

GC_ERROR CGL::GCWritePortStacked(PORT_HANDLE port, PORT_REGISTER_STACK_ENTRY* entries, size_t* count)
{
    return OnPort(port, [&](CPortBase& m) -> GC_ERROR { return m.GCWritePortStacked(entries, count); });
}

// The kind of module is not checked, here or in the forwarding methods below. A device handle
// passed as a system reaches the device's own TLGetInfo, whose answer is returned.
GC_ERROR CGL::TLGetInfo(TL_HANDLE system, TL_INFO_CMD command, INFO_DATATYPE* type, void* buffer, size_t* size)
{
    return OnPort(system, [&](CPortBase& m) -> GC_ERROR { return m.TLGetInfo(command, type, buffer, size); });
}

GC_ERROR CGL::TLGetNumInterfaces(TL_HANDLE system, uint32_t* number)
{
    return OnPort(system, [&](CPortBase& m) -> GC_ERROR { return m.TLGetNumInterfaces(number); });
}

GC_ERROR CGL::TLGetInterfaceID(TL_HANDLE system, uint32_t index, char* id, size_t* size)
{
    return OnPort(system, [&](CPortBase& m) -> GC_ERROR { return m.TLGetInterfaceID(index, id, size); });
}

GC_ERROR CGL::TLGetInterfaceInfo(
    TL_HANDLE system, const char* id, INTERFACE_INFO_CMD command, INFO_DATATYPE* type, void* buffer, size_t* size)
{
    return OnPort(
        system, [&](CPortBase& m) -> GC_ERROR { return m.TLGetInterfaceInfo(id, command, type, buffer, size); });
}

// A search may use up its time-out. Only the system's reference is held meanwhile, so calls on
// other modules go on.
GC_ERROR CGL::TLUpdateInterfaceList(TL_HANDLE system, bool8_t* changed, uint64_t timeout)
{
    return OnPort(system, [&](CPortBase& m) -> GC_ERROR { return m.TLUpdateInterfaceList(changed, timeout); });
}

GC_ERROR CGL::IFGetInfo(
    IF_HANDLE interface, INTERFACE_INFO_CMD command, INFO_DATATYPE* type, void* buffer, size_t* size)
{
    return OnPort(interface, [&](CPortBase& m) -> GC_ERROR { return m.IFGetInfo(command, type, buffer, size); });
}

GC_ERROR CGL::IFGetNumDevices(IF_HANDLE interface, uint32_t* number)
{
    return OnPort(interface, [&](CPortBase& m) -> GC_ERROR { return m.IFGetNumDevices(number); });
}

GC_ERROR CGL::IFGetDeviceID(IF_HANDLE interface, uint32_t index, char* id, size_t* size)
{
    return OnPort(interface, [&](CPortBase& m) -> GC_ERROR { return m.IFGetDeviceID(index, id, size); });
}

// As with the interface list, the search holds a reference on the interface and no registry lock.
GC_ERROR CGL::IFUpdateDeviceList(IF_HANDLE interface, bool8_t* changed, uint64_t timeout)
{
    return OnPort(interface, [&](CPortBase& m) -> GC_ERROR { return m.IFUpdateDeviceList(changed, timeout); });
}

GC_ERROR CGL::IFGetDeviceInfo(
    IF_HANDLE interface, const char* id, DEVICE_INFO_CMD command, INFO_DATATYPE* type, void* buffer, size_t* size)
{
    return OnPort(
        interface, [&](CPortBase& m) -> GC_ERROR { return m.IFGetDeviceInfo(id, command, type, buffer, size); });
}

GC_ERROR CGL::DevGetNumDataStreams(DEV_HANDLE device, uint32_t* number)
{
    return OnPort(device, [&](CPortBase& m) -> GC_ERROR { return m.DevGetNumDataStreams(number); });
}

GC_ERROR CGL::DevGetDataStreamID(DEV_HANDLE device, uint32_t index, char* id, size_t* size)
{
    return OnPort(device, [&](CPortBase& m) -> GC_ERROR { return m.DevGetDataStreamID(index, id, size); });
}

GC_ERROR CGL::DevGetInfo(DEV_HANDLE device, DEVICE_INFO_CMD command, INFO_DATATYPE* type, void* buffer, size_t* size)
{
    return OnPort(device, [&](CPortBase& m) -> GC_ERROR { return m.DevGetInfo(command, type, buffer, size); });
}

GC_ERROR CGL::DSFlushQueue(DS_HANDLE stream, ACQ_QUEUE_TYPE operation)
{
    return OnPort(stream, [&](CPortBase& m) -> GC_ERROR { return m.DSFlushQueue(operation); });
}

GC_ERROR CGL::DSStartAcquisition(DS_HANDLE stream, ACQ_START_FLAGS flags, uint64_t count)
{
    return OnPort(stream, [&](CPortBase& m) -> GC_ERROR { return m.DSStartAcquisition(flags, count); });
}

// A close of the stream that comes at the same time waits until this call has returned.
GC_ERROR CGL::DSStopAcquisition(DS_HANDLE stream, ACQ_STOP_FLAGS flags)
{
    return OnPort(stream, [&](CPortBase& m) -> GC_ERROR { return m.DSStopAcquisition(flags); });
}

GC_ERROR CGL::DSGetInfo(DS_HANDLE stream, STREAM_INFO_CMD command, INFO_DATATYPE* type, void* buffer, size_t* size)
{
    return OnPort(stream, [&](CPortBase& m) -> GC_ERROR { return m.DSGetInfo(command, type, buffer, size); });
}

// The buffer functions look at the buffer handle only.
GC_ERROR CGL::DSGetBufferInfo(
    DS_HANDLE, BUFFER_HANDLE buffer, BUFFER_INFO_CMD command, INFO_DATATYPE* type, void* value, size_t* size)
{
    // Buffers are found here because Open registered them like other modules. The reference makes
    // a concurrent revoke wait until the answer is written.
    return OnPort(buffer, [&](CPortBase& m) -> GC_ERROR { return m.BufGetInfo(command, type, value, size); });
}

GC_ERROR CGL::DSGetBufferChunkData(DS_HANDLE, BUFFER_HANDLE buffer, SINGLE_CHUNK_DATA* chunks, size_t* count)
{
    return OnPort(buffer, [&](CPortBase& m) -> GC_ERROR { return m.BufGetChunkData(chunks, count); });
}

GC_ERROR CGL::DSGetNumBufferParts(DS_HANDLE, BUFFER_HANDLE buffer, uint32_t* number)
{
    return OnPort(buffer, [&](CPortBase& m) -> GC_ERROR { return m.BufGetNumParts(number); });
}

// The index goes on unchecked, so the buffer itself has to judge its range.
GC_ERROR CGL::DSGetBufferPartInfo(DS_HANDLE, BUFFER_HANDLE buffer, uint32_t index, BUFFER_PART_INFO_CMD command,
    INFO_DATATYPE* type, void* value, size_t* size)
{
    return OnPort(
        buffer, [&](CPortBase& m) -> GC_ERROR { return m.BufGetPartInfo(index, command, type, value, size); });
}

} // namespace GenTL
