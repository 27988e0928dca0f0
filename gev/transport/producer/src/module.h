// CPortBase: the base of every producer module, with its tree, child id lists, events and port.
#pragma once

#include "ref_count.h"
#include "reg_map.h"

#include <GenTL/GenTL.h>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

namespace GenTL {

class CEventBase;
class CPortBase;
using IPort = CPortBase;

enum PORT_TYPE { PORT_TYPE_NONE = 0, PORT_TYPE_INTERFACES = 1, PORT_TYPE_DEVICES = 2, PORT_TYPE_STREAMS = 3 };

// Modules and events taken out of the tree by a close, children before their parents.
struct ClosedSet {
    std::vector<CPortBase*> modules;
    std::vector<CEventBase*> events;
};

struct CPortBaseData {
    explicit CPortBaseData(CPortBase* p, std::string i)
        : parent(p)
        , id(std::move(i))
    {
    }
    virtual ~CPortBaseData() = default;

    CPortBase* parent;
    const std::string id;
    // The last id list fetched; two threads may update it at once (two devices opened together).
    std::mutex ids_mutex;
    PORT_TYPE list_kind = PORT_TYPE_NONE;
    std::vector<std::string> child_ids;
    std::unordered_set<CPortBase*> children;
    std::mutex children_mutex;
    std::unordered_set<CEventBase*> events;
    std::mutex events_mutex;
    RefCount refs;
    std::string url;
    std::string description_root; // the served description's root element, which holds its versions
    std::string port_name;
    std::unique_ptr<CRegMap> map;
    std::mutex map_mutex; // the map's bytes: port reads and writes come from any thread
};

class CPortBase {
public:
    CPortBase(CPortBase* parent, std::string id);
    CPortBase(const CPortBase&) = delete;
    CPortBase& operator=(const CPortBase&) = delete;

    bool Ref() { return d_->refs.Take(); }
    void UnRef() { d_->refs.Give(); }
    // Marks the module closing, waits for the calls in progress, destroys it.
    void Release();

    virtual GC_ERROR TLOpenInterface(const char* id, CPortBase** out);
    virtual GC_ERROR IFOpenDevice(const char* id, DEVICE_ACCESS_FLAGS flags, CPortBase** out);
    virtual GC_ERROR DevGetPort(CPortBase** out);
    virtual GC_ERROR DevOpenDataStream(const char* id, CPortBase** out);
    virtual GC_ERROR DSAnnounceBufferEx(void* memory, size_t size, void* user, CPortBase** out, bool allocate);
    // Takes the buffer out of the tree; the caller finishes the closed set once it holds no lock.
    virtual GC_ERROR DSRevokeBuffer(CPortBase* buffer, void** memory, void** user, ClosedSet& closed);
    GC_ERROR GCRegisterEvent(EVENT_TYPE type, CEventBase** out);
    GC_ERROR GCUnregisterEvent(EVENT_TYPE type, CEventBase** out);

    GC_ERROR TLGetInfo(TL_INFO_CMD command, INFO_DATATYPE* type, void* buffer, size_t* size);
    GC_ERROR TLGetInterfaceInfo(
        const char* id, INTERFACE_INFO_CMD command, INFO_DATATYPE* type, void* buffer, size_t* size);
    GC_ERROR IFGetInfo(INTERFACE_INFO_CMD command, INFO_DATATYPE* type, void* buffer, size_t* size);
    GC_ERROR TLGetNumInterfaces(uint32_t* number) { return GetNumIds(PORT_TYPE_INTERFACES, number); }
    GC_ERROR TLGetInterfaceID(uint32_t index, char* id, size_t* size)
    {
        return GetIdByIndex(PORT_TYPE_INTERFACES, index, id, size);
    }
    GC_ERROR TLUpdateInterfaceList(bool8_t* changed, uint64_t timeout)
    {
        return UpdateIds(PORT_TYPE_INTERFACES, changed, timeout);
    }
    GC_ERROR IFGetNumDevices(uint32_t* number) { return GetNumIds(PORT_TYPE_DEVICES, number); }
    GC_ERROR IFGetDeviceID(uint32_t index, char* id, size_t* size)
    {
        return GetIdByIndex(PORT_TYPE_DEVICES, index, id, size);
    }
    GC_ERROR IFUpdateDeviceList(bool8_t* changed, uint64_t timeout)
    {
        return UpdateIds(PORT_TYPE_DEVICES, changed, timeout);
    }
    GC_ERROR DevGetNumDataStreams(uint32_t* number) { return GetNumIds(PORT_TYPE_STREAMS, number); }
    GC_ERROR DevGetDataStreamID(uint32_t index, char* id, size_t* size)
    {
        return GetIdByIndex(PORT_TYPE_STREAMS, index, id, size);
    }

    virtual GC_ERROR IFGetDeviceInfo(
        const char* id, DEVICE_INFO_CMD command, INFO_DATATYPE* type, void* buffer, size_t* size);
    virtual GC_ERROR DevGetInfo(DEVICE_INFO_CMD command, INFO_DATATYPE* type, void* buffer, size_t* size);
    virtual GC_ERROR DSFlushQueue(ACQ_QUEUE_TYPE operation);
    virtual GC_ERROR DSStartAcquisition(ACQ_START_FLAGS flags, uint64_t count);
    virtual GC_ERROR DSStopAcquisition(ACQ_STOP_FLAGS flags);
    virtual GC_ERROR DSGetInfo(STREAM_INFO_CMD command, INFO_DATATYPE* type, void* buffer, size_t* size);
    virtual GC_ERROR DSGetBufferID(uint32_t index, CPortBase** out);
    virtual GC_ERROR DSQueueBuffer(CPortBase* buffer);
    virtual GC_ERROR BufGetInfo(BUFFER_INFO_CMD command, INFO_DATATYPE* type, void* buffer, size_t* size);
    virtual GC_ERROR BufGetChunkData(SINGLE_CHUNK_DATA* chunks, size_t* count);
    virtual GC_ERROR BufGetNumParts(uint32_t* number);
    virtual GC_ERROR BufGetPartInfo(
        uint32_t index, BUFFER_PART_INFO_CMD command, INFO_DATATYPE* type, void* buffer, size_t* size);

    virtual GC_ERROR GCReadPort(uint64_t address, void* buffer, size_t* size);
    virtual GC_ERROR GCWritePort(uint64_t address, const void* buffer, size_t* size);
    virtual GC_ERROR GCGetPortURL(char* url, size_t* size);
    virtual GC_ERROR GCGetPortInfo(PORT_INFO_CMD command, INFO_DATATYPE* type, void* buffer, size_t* size);
    virtual GC_ERROR GCGetNumPortURLs(uint32_t* number);
    virtual GC_ERROR GCGetPortURLInfo(
        uint32_t index, URL_INFO_CMD command, INFO_DATATYPE* type, void* buffer, size_t* size);
    GC_ERROR GCReadPortStacked(PORT_REGISTER_STACK_ENTRY* entries, size_t* count);
    GC_ERROR GCWritePortStacked(PORT_REGISTER_STACK_ENTRY* entries, size_t* count);

    // `event` is the registration waited on: once it is unregistered the wait ends.
    virtual GC_ERROR EventGetData(
        EVENT_TYPE type, void* buffer, size_t* size, uint64_t timeout, const CEventBase* event);
    virtual GC_ERROR EventGetDataInfo(EVENT_TYPE type, const void* in, size_t in_size, EVENT_DATA_INFO_CMD command,
        INFO_DATATYPE* out_type, void* out, size_t* out_size);
    virtual GC_ERROR EventGetInfo(
        EVENT_TYPE type, EVENT_INFO_CMD command, INFO_DATATYPE* out_type, void* buffer, size_t* size);
    virtual GC_ERROR EventFlush(EVENT_TYPE type);
    virtual GC_ERROR EventKill(EVENT_TYPE type);
    // Event kinds this module delivers; registration of any other is refused.
    virtual bool SignalsEvent(EVENT_TYPE) const { return false; }
    // Ends every wait for event data at once, for good (the module or the library is closing).
    virtual void AbortWaits() { }
    // Wakes the waits for events of `type`, whose registration has just ended.
    virtual void EndWaits(EVENT_TYPE) { }

    const std::string& GetId() const { return d_->id; }
    CPortBase* GetParent() const { return d_->parent; }
    bool IsClosing() const { return d_->refs.Closing(); }
    void InsertChild(CPortBase* child);
    void RemoveChild(CPortBase* child);
    bool HasChild(const std::string& id, const CPortBase* except = nullptr);
    // The child with one more reference, or null when it is not a child or is closing.
    CPortBase* RefChild(CPortBase* child);
    CPortBase* RefChild(const std::string& id);

    // Takes this module, its subtree and their events out of the tree and marks them closing.
    void Detach(ClosedSet& closed);
    // Waits for the calls still running in the closed modules and events, then destroys them.
    static void Finish(ClosedSet& closed);

    // Registers of the module's map and its register description (kind of XmlKind).
    GC_ERROR InitXml(int kind, uint32_t address, const char* name, const char* port_name);

protected:
    virtual ~CPortBase();

    virtual GC_ERROR TLGetInterfaceIdList(std::vector<std::string>& ids, uint64_t timeout);
    virtual GC_ERROR IFGetDeviceIdList(std::vector<std::string>& ids, uint64_t timeout);
    virtual GC_ERROR DevGetDataStreamIdList(std::vector<std::string>& ids);
    virtual GC_ERROR OnInitRegs(CRegMap& map);
    virtual void OnReadPort(CRegMap&, uint64_t, void*, size_t*) { }
    virtual void OnWritePort(CRegMap&, uint64_t, const void*, size_t*) { }
    // Called once when the module leaves the tree, before its children are closed.
    virtual void OnDetach() { }
    // First and last step of closing; the remote device port keeps working for its device instead.
    virtual void BeginClose() { d_->refs.BeginClose(); }
    virtual void FinishClose();

    GC_ERROR UpdateIds(PORT_TYPE kind, bool8_t* changed, uint64_t timeout);
    GC_ERROR GetNumIds(PORT_TYPE kind, uint32_t* number);
    GC_ERROR GetIdByIndex(PORT_TYPE kind, uint32_t index, char* id, size_t* size);

    CRegMap* Map() { return d_->map.get(); }
    // The port's one URL as the consumer reads it.
    virtual std::string UrlText() { return d_->url; }

private:
    std::unique_ptr<CPortBaseData> d_;
};

} // namespace GenTL
