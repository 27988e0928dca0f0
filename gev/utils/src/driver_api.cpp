// IsDriverInstalled and InstallDriver of libgevutil: the service's presence test and the installer.
#include "driver_installer.h"
#include "gevutil/gev_camera_api.h"
#include "service_presence.h"

#include <iostream>
#include <lyx/paths.h>

extern "C" bool IsDriverInstalled()
{
    return gev::install::service_present_or_say("LyxGevService", std::cerr);
}

extern "C" int InstallDriver(const char* archive_path)
{
    static const int anchor = 0;
    gev::install::SpawnRunner runner;
    // The archive comes from this library's folder or the program's, never from the working folder.
    gev::install::InstallContext context { runner, [] { return IsDriverInstalled(); }, lyx::Clock::steady(), std::cout,
        { lyx::module_dir(&anchor).string(), lyx::executable_dir().string() } };
    return gev::install::install_utility_driver(archive_path != nullptr ? archive_path : "", context);
}
