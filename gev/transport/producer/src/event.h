// CEventBase: one registered event type of a module; its calls go to the owning module.
#pragma once

#include "ref_count.h"

#include <GenTL/GenTL.h>

namespace GenTL {

class CPortBase;

class CEventBase {
public:
    CEventBase(CPortBase* owner, EVENT_TYPE type)
        : owner_(owner)
        , type_(type)
    {
    }
    CEventBase(const CEventBase&) = delete;
    CEventBase& operator=(const CEventBase&) = delete;

    bool Ref() { return refs_.Take(); }
    void UnRef() { refs_.Give(); }
    void BeginClose() { refs_.BeginClose(); }
    // Waits for the calls in progress on the event, then destroys it.
    void FinishClose();
    void Release()
    {
        BeginClose();
        FinishClose();
    }

    // Unregistered or closed: no new call begins on it.
    bool Closing() const { return refs_.Closing(); }
    CPortBase* GetPort() const { return owner_; }
    EVENT_TYPE GetId() const { return type_; }

    GC_ERROR EventGetData(void* buffer, size_t* size, uint64_t timeout);
    GC_ERROR EventGetDataInfo(
        const void* in, size_t in_size, EVENT_DATA_INFO_CMD command, INFO_DATATYPE* type, void* out, size_t* out_size);
    GC_ERROR EventGetInfo(EVENT_INFO_CMD command, INFO_DATATYPE* type, void* buffer, size_t* size);
    GC_ERROR EventFlush();
    GC_ERROR EventKill();

private:
    ~CEventBase() = default;

    CPortBase* owner_;
    EVENT_TYPE type_;
    RefCount refs_;
};

} // namespace GenTL
