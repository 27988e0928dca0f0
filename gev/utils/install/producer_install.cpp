// The producer's installer over the real runner, the service's presence test and its own folder.
#include "producer_install.h"

#include "driver_installer.h"
#include "service_presence.h"

#include <lyx/iokit.h>
#include <lyx/paths.h>
#include <sstream>

namespace gev::install {

void InstallDriver()
{
    static const int anchor = 0;
    SpawnRunner runner;
    std::ostringstream quiet;
    InstallContext context { runner, [] { return service_present_or_say("LyxGevService", std::cerr); },
        lyx::Clock::steady(), quiet, { lyx::module_dir(&anchor).string() } };
    install_producer_driver(context);
}

} // namespace gev::install
