// Entry points of the camera access layer: start and stop, discovery, camera creation.
#pragma once

#include "genicamwrap_export.h"

#include <RODIDEZORI/camera_types.h>
#include <RODIDEZORI/interfaces.h>
#include <RODIDEZORI/ref.h>
#include <RODIDEZORI/simple_log.h>
#include <cstdint>
#include <list>
#include <string>

namespace RODIDEZORI {

class CCtiManager;
// The producer manager; null while the layer is not started.
GENICAMWRAP_EXPORT extern CCtiManager* g_pCtiManager;

GENICAMWRAP_EXPORT void Init();
GENICAMWRAP_EXPORT void UnInit();
// Each returned info carries one reference for the caller (ICameraInfo::Release).
GENICAMWRAP_EXPORT std::list<ICameraInfo*> DiscoveryByTLType(std::uint64_t tlTypeMask);
GENICAMWRAP_EXPORT std::list<ICameraInfo*> Discovery(const char* ctiFileName);
GENICAMWRAP_EXPORT ICamera* CreateCamera(ICameraInfo* info);
GENICAMWRAP_EXPORT ICamera* CreateCameraBySN(const char* serialNumber);
GENICAMWRAP_EXPORT std::list<std::string> GetCLProtocols();
GENICAMWRAP_EXPORT std::list<std::string> GetCLSerials();
GENICAMWRAP_EXPORT ICamera* CreateCameraWithCLCamOnly();

} // namespace RODIDEZORI
