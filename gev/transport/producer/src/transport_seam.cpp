// The producer's access to discovery and device creation of the transport core.
#include "transport_seam.h"

#include "gev/discovery.h"

#include <mutex>

namespace GenTL {
namespace {

// Keeps one process-wide set of transport functions that starts as the core's own and can be
// swapped at run time. CurrentTransport and SetTransport hold this mutex whenever they use
// current(), because it returns a bare reference.
std::mutex g_mutex;

Transport& current()
{
    static Transport transport = DefaultTransport();
    return transport;
}

} // namespace

Transport DefaultTransport()
{
    Transport t;
    t.discovery = [](std::list<gev::DeviceParam>* list, unsigned int timeout_ms, bool broadcast) {
        return gev::discovery(list, timeout_ms, broadcast);
    };
    t.pattern_discovery = [](gev::DeviceParam* pattern, int mode, unsigned int timeout_ms) {
        return gev::patternDiscovery(pattern, mode, timeout_ms);
    };
    t.create_device = [](gev::DeviceParam* record) { return gev::createDevice(record); };
    return t;
}

Transport CurrentTransport()
{
    std::lock_guard lock(g_mutex);
    // The copy is finished before the lock is released, so a slow discovery does not hold the
    // mutex.
    return current();
}

void SetTransport(Transport transport)
{
    std::lock_guard lock(g_mutex);
    current() = std::move(transport);
}

} // namespace GenTL
