// Installing the packet-filter driver from its archive with administrator rights through sudo.
#pragma once

#include "command_runner.h"

#include <functional>
#include <lyx/clock.h>
#include <ostream>
#include <string>

namespace gev::install {

// What an installation needs from its surroundings; tests replace every part.
struct InstallContext {
    CommandRunner& runner;
    // True when the driver's service can be reached.
    std::function<bool()> present;
    lyx::Clock& clock;
    std::ostream& out;
    // The unpacked driver's program, started as the service; it returns once the service accepts clients.
    std::string service_program = "gevfilter";
};

// Unpacks `archive` (which must exist) into a fresh root-owned folder under /tmp, gives the driver to root and starts
// its service as root; every step must end with status 0, else the folder is removed again and false returned.
bool unpack_and_load(const std::string& archive, InstallContext& context);

// The utility library's installer results.
enum InstallResult : int {
    kAlreadyPresent = 1,
    kInstalled = 0, // installed and seen
    kNotSeen = -2, // not seen within 30 polls of 100 ms
    kStepFailed = -3, // no archive or a step failed (nothing is polled then)
};

int install_utility_driver(const std::string& archive, InstallContext& context);

// The producer's installer: silent; the archive gevfilter.tar in `module_dir` (ending in a slash).
// Nothing runs when the driver is present or the archive is missing.
void install_producer_driver(const std::string& module_dir, InstallContext& context);

} // namespace gev::install
