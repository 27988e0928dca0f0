// Event calls forwarded to the owning module with the event's type.
#include "event.h"

#include "module.h"

namespace GenTL {

// Carries each call on an event to the module that owns it, together with the event's type, and
// answers GC_ERR_ERROR when there is no owner.
void CEventBase::FinishClose()
{
    // Release calls BeginClose first: with new references refused, this wait can come to an end.
    refs_.WaitUntilUnused();
    // Nothing may touch the event after this line.
    delete this;
}

GC_ERROR CEventBase::EventGetData(void* buffer, size_t* size, uint64_t timeout)
{
    return owner_ ? owner_->EventGetData(type_, buffer, size, timeout, this) : GC_ERR_ERROR;
}

GC_ERROR CEventBase::EventGetDataInfo(
    const void* in, size_t in_size, EVENT_DATA_INFO_CMD command, INFO_DATATYPE* type, void* out, size_t* out_size)
{
    return owner_ ? owner_->EventGetDataInfo(type_, in, in_size, command, type, out, out_size) : GC_ERR_ERROR;
}

GC_ERROR CEventBase::EventGetInfo(EVENT_INFO_CMD command, INFO_DATATYPE* type, void* buffer, size_t* size)
{
    return owner_ ? owner_->EventGetInfo(type_, command, type, buffer, size) : GC_ERR_ERROR;
}

GC_ERROR CEventBase::EventFlush()
{
    return owner_ ? owner_->EventFlush(type_) : GC_ERR_ERROR;
}

GC_ERROR CEventBase::EventKill()
{
    return owner_ ? owner_->EventKill(type_) : GC_ERR_ERROR;
}

} // namespace GenTL
