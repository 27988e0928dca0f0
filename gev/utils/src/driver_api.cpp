// IsDriverInstalled and InstallDriver of libgevutil: the filter-driver client's open test and the installer.
#include "driver_installer.h"
#include "gev/filter_drv.h"
#include "gevutil/gev_camera_api.h"

#include <iostream>

extern "C" bool IsDriverInstalled()
{
    gev::CFilterDrv client;
    return client.IsOpen();
}

extern "C" int InstallDriver(const char* archive_path)
{
    gev::install::SpawnRunner runner;
    gev::install::InstallContext context { runner, [] { return IsDriverInstalled(); }, lyx::Clock::steady(),
        std::cout };
    return gev::install::install_utility_driver(archive_path != nullptr ? archive_path : "", context);
}
