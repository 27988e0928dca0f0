// Module base: default answers, reference counting, the module tree, child id lists and events.
#include "module.h"

#include "event.h"
#include "info_result.h"
#include "producer_info.h"

namespace GenTL {

// Supplies what all modules share: refusing defaults, child and event bookkeeping, cached id
// lists, register setup and an orderly shutdown. Closing has two phases: Detach marks a subtree as
// closing and collects it, then Finish waits for running calls and deletes the objects. Id queries
// go through GetNumIds, which has UpdateIds call the virtual list method if nothing was fetched
// yet. The state lives in d_, where children, events and ids have a mutex each.
CPortBase::CPortBase(CPortBase* parent, std::string id)
    : d_(std::make_unique<CPortBaseData>(parent, std::move(id)))
{
}

CPortBase::~CPortBase() = default;

void CPortBase::Release()
{
    // The explicit qualification bypasses overrides, so even a module that changes how it closes
    // is really destroyed here.
    CPortBase::BeginClose();
    CPortBase::FinishClose();
}

void CPortBase::FinishClose()
{
    // BeginClose must come first, so that no new reference can arrive once the wait is over. A
    // caller that still holds a reference of its own would wait for itself, and nothing may touch
    // the object afterwards.
    d_->refs.WaitUntilUnused();
    delete this;
}

// The refusing defaults from here on let a caller invoke any operation on any kind of module: one
// that does not override it answers with an error code.
GC_ERROR CPortBase::TLOpenInterface(const char*, CPortBase**)
{
    return GC_ERR_NOT_IMPLEMENTED;
}
GC_ERROR CPortBase::IFOpenDevice(const char*, DEVICE_ACCESS_FLAGS, CPortBase**)
{
    return GC_ERR_NOT_IMPLEMENTED;
}
GC_ERROR CPortBase::DevGetPort(CPortBase**)
{
    return GC_ERR_NOT_IMPLEMENTED;
}
GC_ERROR CPortBase::DevOpenDataStream(const char*, CPortBase**)
{
    return GC_ERR_NOT_IMPLEMENTED;
}
GC_ERROR CPortBase::DSAnnounceBufferEx(void*, size_t, void*, CPortBase**, bool)
{
    return GC_ERR_NOT_IMPLEMENTED;
}
GC_ERROR CPortBase::DSRevokeBuffer(CPortBase*, void**, void**, ClosedSet&)
{
    return GC_ERR_NOT_IMPLEMENTED;
}
GC_ERROR CPortBase::IFGetDeviceInfo(const char*, DEVICE_INFO_CMD, INFO_DATATYPE*, void*, size_t*)
{
    return GC_ERR_NOT_IMPLEMENTED;
}
GC_ERROR CPortBase::DevGetInfo(DEVICE_INFO_CMD, INFO_DATATYPE*, void*, size_t*)
{
    return GC_ERR_NOT_IMPLEMENTED;
}
GC_ERROR CPortBase::DSFlushQueue(ACQ_QUEUE_TYPE)
{
    return GC_ERR_NOT_IMPLEMENTED;
}
GC_ERROR CPortBase::DSStartAcquisition(ACQ_START_FLAGS, uint64_t)
{
    return GC_ERR_NOT_IMPLEMENTED;
}
GC_ERROR CPortBase::DSStopAcquisition(ACQ_STOP_FLAGS)
{
    return GC_ERR_NOT_IMPLEMENTED;
}
GC_ERROR CPortBase::DSGetInfo(STREAM_INFO_CMD, INFO_DATATYPE*, void*, size_t*)
{
    return GC_ERR_NOT_IMPLEMENTED;
}
GC_ERROR CPortBase::DSGetBufferID(uint32_t, CPortBase**)
{
    return GC_ERR_NOT_IMPLEMENTED;
}
GC_ERROR CPortBase::DSQueueBuffer(CPortBase*)
{
    return GC_ERR_NOT_IMPLEMENTED;
}
GC_ERROR CPortBase::BufGetInfo(BUFFER_INFO_CMD, INFO_DATATYPE*, void*, size_t*)
{
    return GC_ERR_NOT_IMPLEMENTED;
}
GC_ERROR CPortBase::BufGetChunkData(SINGLE_CHUNK_DATA*, size_t*)
{
    return GC_ERR_NOT_IMPLEMENTED;
}
GC_ERROR CPortBase::BufGetNumParts(uint32_t*)
{
    return GC_ERR_NOT_IMPLEMENTED;
}
GC_ERROR CPortBase::BufGetPartInfo(uint32_t, BUFFER_PART_INFO_CMD, INFO_DATATYPE*, void*, size_t*)
{
    return GC_ERR_NOT_IMPLEMENTED;
}
GC_ERROR CPortBase::EventGetData(EVENT_TYPE, void*, size_t*, uint64_t, const CEventBase*)
{
    return GC_ERR_NOT_IMPLEMENTED;
}
GC_ERROR CPortBase::EventGetDataInfo(
    EVENT_TYPE, const void*, size_t, EVENT_DATA_INFO_CMD, INFO_DATATYPE*, void*, size_t*)
{
    return GC_ERR_NOT_IMPLEMENTED;
}
GC_ERROR CPortBase::EventGetInfo(EVENT_TYPE, EVENT_INFO_CMD, INFO_DATATYPE*, void*, size_t*)
{
    return GC_ERR_NOT_IMPLEMENTED;
}
GC_ERROR CPortBase::EventFlush(EVENT_TYPE)
{
    return GC_ERR_NOT_IMPLEMENTED;
}
GC_ERROR CPortBase::EventKill(EVENT_TYPE)
{
    return GC_ERR_NOT_IMPLEMENTED;
}
GC_ERROR CPortBase::TLGetInterfaceIdList(std::vector<std::string>&, uint64_t)
{
    return GC_ERR_NOT_IMPLEMENTED;
}
GC_ERROR CPortBase::IFGetDeviceIdList(std::vector<std::string>&, uint64_t)
{
    return GC_ERR_NOT_IMPLEMENTED;
}
GC_ERROR CPortBase::DevGetDataStreamIdList(std::vector<std::string>&)
{
    return GC_ERR_NOT_IMPLEMENTED;
}
// Succeeds, unlike the other defaults, because InitXml discards the map on any other result; a
// module without extra registers need not override it.
GC_ERROR CPortBase::OnInitRegs(CRegMap&)
{
    return GC_ERR_SUCCESS;
}

GC_ERROR CPortBase::TLGetInfo(TL_INFO_CMD command, INFO_DATATYPE* type, void* buffer, size_t* size)
{
    return UGCGetInfo(command, type, buffer, size);
}

GC_ERROR CPortBase::TLGetInterfaceInfo(
    const char* id, INTERFACE_INFO_CMD command, INFO_DATATYPE* type, void* buffer, size_t* size)
{
    return UTLGetInterfaceInfo(id, command, type, buffer, size);
}

GC_ERROR CPortBase::IFGetInfo(INTERFACE_INFO_CMD command, INFO_DATATYPE* type, void* buffer, size_t* size)
{
    // Passes the module's own id, so the answer comes from the same lookup as a query by id
    // through TLGetInterfaceInfo.
    return UTLGetInterfaceInfo(d_->id.c_str(), command, type, buffer, size);
}

void CPortBase::InsertChild(CPortBase* child)
{
    std::lock_guard lock(d_->children_mutex);
    d_->children.insert(child);
}

void CPortBase::RemoveChild(CPortBase* child)
{
    std::lock_guard lock(d_->children_mutex);
    d_->children.erase(child);
}

// `except` lets a child that is already inserted be checked against its siblings without matching
// itself. The answer holds for the moment of the call, as the lock is gone on return.
bool CPortBase::HasChild(const std::string& id, const CPortBase* except)
{
    std::lock_guard lock(d_->children_mutex);
    for (CPortBase* child : d_->children) {
        if (child != except && child->GetId() == id) {
            return true;
        }
    }
    return false;
}

CPortBase* CPortBase::RefChild(CPortBase* child)
{
    std::lock_guard lock(d_->children_mutex);
    // Membership is tested by address before the pointer is dereferenced, so a stale one is
    // harmless to pass. Taking the reference under the same lock keeps Detach from emptying the
    // set in between.
    return d_->children.count(child) != 0 && child->Ref() ? child : nullptr;
}

CPortBase* CPortBase::RefChild(const std::string& id)
{
    std::lock_guard lock(d_->children_mutex);
    for (CPortBase* child : d_->children) {
        // A closing child refuses Ref, so the search goes on and can still find a newer child with
        // the same id.
        if (child->GetId() == id && child->Ref()) {
            return child;
        }
    }
    return nullptr;
}

void CPortBase::Detach(ClosedSet& closed)
{
    // Closing is marked before the waits are aborted, so no new call can take a reference and
    // begin waiting afterwards.
    BeginClose();
    AbortWaits();
    OnDetach();
    std::unordered_set<CPortBase*> children;
    {
        std::lock_guard lock(d_->children_mutex);
        // Swapping the set into a local lets the recursion run without this module's lock. It
        // covers the children's entries; the entry of the topmost module in its own parent's set
        // is left to RemoveChild.
        children.swap(d_->children);
    }
    for (CPortBase* child : children) {
        child->Detach(closed);
    }
    {
        std::lock_guard lock(d_->events_mutex);
        for (CEventBase* event : d_->events) {
            // Marked under the lock but not waited for here, since a call still running may need
            // this mutex.
            event->BeginClose();
            closed.events.push_back(event);
        }
        d_->events.clear();
    }
    // Added after the recursion, so a device with one stream yields the stream first and then the
    // device.
    closed.modules.push_back(this);
}

// Blocks until the calls in progress have ended, so the caller must hold neither a lock they need
// nor a reference to a collected object.
void CPortBase::Finish(ClosedSet& closed)
{
    // Event calls run in their owners, so events go first; children precede their parents.
    for (CEventBase* event : closed.events) {
        event->FinishClose();
    }
    for (CPortBase* module : closed.modules) {
        module->FinishClose();
    }
    // Drops the pointers just deleted, which makes a second Finish on the same set do nothing.
    closed = {};
}

GC_ERROR CPortBase::GCRegisterEvent(EVENT_TYPE type, CEventBase** out)
{
    if (out == nullptr) {
        return GC_ERR_ERROR;
    }
    // Held from the search to the insertion, so two threads cannot both register an event of the
    // same type.
    std::lock_guard lock(d_->events_mutex);
    for (CEventBase* event : d_->events) {
        if (event->GetId() == type) {
            return GC_ERR_RESOURCE_IN_USE;
        }
    }
    auto* event = new CEventBase(this, type);
    d_->events.insert(event);
    *out = event;
    return GC_ERR_SUCCESS;
}

GC_ERROR CPortBase::GCUnregisterEvent(EVENT_TYPE type, CEventBase** out)
{
    if (out == nullptr) {
        return GC_ERR_ERROR;
    }
    std::lock_guard lock(d_->events_mutex);
    for (CEventBase* event : d_->events) {
        if (event->GetId() == type) {
            // Erasing inside the range loop is valid because the function returns without
            // advancing the iterator. The event itself lives on, and the caller has to finish it.
            d_->events.erase(event);
            // The registry drops the handle before it waits for the calls on the event.
            event->BeginClose();
            *out = event;
            return GC_ERR_SUCCESS;
        }
    }
    return GC_ERR_INVALID_HANDLE;
}

GC_ERROR CPortBase::UpdateIds(PORT_TYPE kind, bool8_t* changed, uint64_t timeout)
{
    // The standard lets a consumer leave out the changed flag; consumers of ours do.
    bool8_t ignored = 0;
    if (changed == nullptr) {
        changed = &ignored;
    }
    std::vector<std::string> ids;
    // Stays in force for a kind that the switch does not handle.
    GC_ERROR result = GC_ERR_INVALID_HANDLE;
    switch (kind) {
    case PORT_TYPE_INTERFACES:
        result = TLGetInterfaceIdList(ids, timeout);
        break;
    case PORT_TYPE_DEVICES:
        result = IFGetDeviceIdList(ids, timeout);
        break;
    case PORT_TYPE_STREAMS:
        result = DevGetDataStreamIdList(ids);
        break;
    default:
        break;
    }
    if (result != GC_ERR_SUCCESS) {
        // A failed fetch leaves the cached list and its kind as they were.
        return result;
    }
    // Taken after the fetch, which may last the whole timeout, so readers of the cached list are
    // not held up. The comparison that follows respects order: A, B followed by B, A counts as
    // changed.
    std::lock_guard lock(d_->ids_mutex);
    d_->list_kind = kind;
    *changed = ids != d_->child_ids ? 1 : 0;
    if (*changed) {
        d_->child_ids = std::move(ids);
    }
    return GC_ERR_SUCCESS;
}

GC_ERROR CPortBase::GetNumIds(PORT_TYPE kind, uint32_t* number)
{
    bool fetched = false;
    {
        std::lock_guard lock(d_->ids_mutex);
        fetched = d_->list_kind != PORT_TYPE_NONE;
    }
    if (!fetched) {
        bool8_t changed = 0;
        // The lock is released by now because UpdateIds takes it itself. The result can be
        // ignored: after a failure list_kind does not become `kind`, so the check below reports
        // it. Asking an interface for streams, for example, ends in GC_ERR_INVALID_HANDLE.
        UpdateIds(kind, &changed, 3000);
    }
    std::lock_guard lock(d_->ids_mutex);
    if (d_->list_kind != kind) {
        return GC_ERR_INVALID_HANDLE;
    }
    if (number == nullptr) {
        return GC_ERR_INVALID_PARAMETER;
    }
    *number = static_cast<uint32_t>(d_->child_ids.size());
    return GC_ERR_SUCCESS;
}

GC_ERROR CPortBase::GetIdByIndex(PORT_TYPE kind, uint32_t index, char* id, size_t* size)
{
    uint32_t count = 0;
    if (const GC_ERROR result = GetNumIds(kind, &count); result != GC_ERR_SUCCESS) {
        return result;
    }
    std::string chosen;
    {
        // Read again under the lock: another update may have shortened the list since it was counted.
        std::lock_guard lock(d_->ids_mutex);
        if (d_->list_kind != kind || index >= d_->child_ids.size()) {
            return GC_ERR_INVALID_INDEX;
        }
        // Copied so that the caller's buffer is filled after the lock is released. With two ids,
        // the indices 0 and 1 get this far.
        chosen = d_->child_ids[index];
    }
    return FillString(chosen, id, size);
}

GC_ERROR CPortBase::InitXml(int kind, uint32_t address, const char* name, const char* port_name)
{
    std::string content;
    ULoadResXml(kind, content);
    d_->port_name = port_name;
    // Address and length are written in hexadecimal: SITLI at 0x700 with 4096 bytes gives
    // "Local:SITLI.xml;700;1000;".
    d_->url = Format("Local:%s.xml;%x;%x;", name, address, static_cast<uint32_t>(content.size()));
    // Keeps the text up to, but without, the '>' that ends the root tag. If the tag is missing,
    // both searches yield npos and the whole content is kept.
    d_->description_root = content.substr(0, content.find('>', content.find("<RegisterDescription")));
    // Sized to end with the description: 4096 bytes at 0x700 make 5888. The module's own registers
    // therefore have to fit below `address`.
    d_->map = std::make_unique<CRegMap>(address + content.size());
    d_->map->AddReg(address, content.size(), RA_READ, content);
    const GC_ERROR result = OnInitRegs(*d_->map);
    // A failed setup takes back the URL, port name and map, so Map() returns null again.
    if (result != GC_ERR_SUCCESS) {
        d_->url.clear();
        d_->port_name.clear();
        d_->map.reset();
    }
    return result;
}

} // namespace GenTL
