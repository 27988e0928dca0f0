// Starting and ending one GenTL event registration.
#include "notify.h"

#include "cti.h"
#include "result_codes.h"

namespace RODIDEZORI {

// Registers one GenTL event and ends it again; m_started guards both, so Stop does nothing without
// a successful Start.
int CNotify::Start()
{
    if (m_cti == nullptr || m_module == nullptr || m_listener == nullptr) {
        return result::kNotifyNotOpen;
    }
    if (m_started) {
        return result::kNotifyStarted;
    }
    if (m_cti->GCRegisterEvent(m_module, m_type, &m_event) != GC_ERR_SUCCESS) {
        return result::kNotifyRefused;
    }
    m_started = true;
    return 0;
}

void CNotify::Stop()
{
    if (!m_started) {
        return;
    }
    m_started = false;
    // Killed before it is unregistered, as the kill needs an event that still exists.
    m_cti->EventKill(m_event);
    m_cti->GCUnregisterEvent(m_module, m_type);
    m_event = nullptr;
}

} // namespace RODIDEZORI
