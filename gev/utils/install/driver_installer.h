// Installing the packet-filter driver from its archive with administrator rights through sudo.
#pragma once

#include "command_runner.h"

#include <functional>
#include <iostream>
#include <lyx/clock.h>
#include <ostream>
#include <string>
#include <vector>

namespace gev::install {

inline constexpr const char* kSudo = "/usr/bin/sudo";

// What an installation needs from its surroundings; tests replace every part.
struct InstallContext {
    CommandRunner& runner;
    // True when the driver's service is there (whether or not it lets this user in).
    std::function<bool()> present;
    lyx::Clock& clock;
    // The utility installer's result lines.
    std::ostream& out;
    // The folders the archive may come from: the running program's and the loaded library's own, absolute.
    std::vector<std::string> own_folders;
    // Why nothing was installed, one line; never the consumer's standard output.
    std::ostream* err = &std::cerr;
    // The unpacked driver's program, started as the service; it returns once the service accepts clients.
    std::string service_program = "gevfilter";
    // sudo by its absolute path; tests put a stand-in there.
    std::string sudo = kSudo;
    // A root-owned folder that only root may write, for the unpacked archive's own folder.
    std::string work_parent = "/run";
};

// Unpacks `archive` into a fresh folder that root makes and only root may write, gives the driver to root, starts its
// service as root and removes the folder again. Nothing runs with administrator rights unless the archive and every
// folder above it belong to root and nobody else may write them, and it holds only plain files and folders under
// relative names; false then, with one line on `err`. Every step must end with status 0.
bool unpack_and_load(const std::string& archive, InstallContext& context);

// The utility library's installer results.
enum InstallResult : int {
    kAlreadyPresent = 1,
    kInstalled = 0, // installed and seen
    kNotSeen = -2, // not seen within 30 polls of 100 ms
    kStepFailed = -3, // no archive of ours, or a step failed (nothing is polled then)
};

// `archive`: a file name looked for in the own folders, or a path inside one of them.
int install_utility_driver(const std::string& archive, InstallContext& context);

// The producer's installer: silent on the consumer's output; the archive gevfilter.tar in the own folders.
// Nothing runs when the driver is present or the archive is missing.
void install_producer_driver(InstallContext& context);

} // namespace gev::install
