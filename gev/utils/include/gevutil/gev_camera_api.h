// C exports of the GEV utility libraries: camera search and IP change (all three), driver check and install.
#pragma once

#include "gevutil/camera_information.h"

#include <list>
#include <string>

#define GEVUTIL_API __attribute__((visibility("default")))

// SetCameraIP results. The three failures below -2 stay apart so callers that accept -4 accept only it.
enum : long {
    kSetIpOk = 0,
    kSetIpNoCamera = -1,
    kSetIpNotTaken = -2,
    kSetIpNoControlSocket = -3,
    kSetIpIncomplete = -4,
    kSetIpPersistentFailed = -5,
    kSetIpBadAddressText = -7,
};

// InstallDriver results.
enum : int {
    kInstallAlready = 1,
    kInstallDone = 0,
    kInstallNotSeen = -2,
    kInstallStepFailed = -3,
};

extern "C" {
GEVUTIL_API void SearchCamera(std::list<CameraInformation>* cameras);
GEVUTIL_API long SetCameraIP(const std::string& serial, const std::string& ip, const std::string& mask,
    const std::string& gateway, bool persistent);
#ifndef GEVUTIL_SOCKET_ONLY
GEVUTIL_API bool IsDriverInstalled();
GEVUTIL_API int InstallDriver(const char* archive_path);
#endif
}
