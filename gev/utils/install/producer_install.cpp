// The producer's installer over the real runner, the filter-driver client's presence test and its own folder.
#include "producer_install.h"

#include "driver_installer.h"
#include "gev/discovery.h"

#include <lyx/paths.h>
#include <sstream>

namespace gev::install {

void InstallDriver()
{
    static const int anchor = 0;
    const std::string module_dir = lyx::module_dir(&anchor).string() + "/";
    SpawnRunner runner;
    std::ostringstream quiet;
    InstallContext context { runner, [] { return gev::isDriverInstalled(); }, lyx::Clock::steady(), quiet };
    install_producer_driver(module_dir, context);
}

} // namespace gev::install
