// Whether a file may be handed to root: it and every folder above it belong to root and nobody else may write them.
#pragma once

#include <string>
#include <vector>

namespace gev::install {

// True when `path` (resolved through its links) is a regular file owned by root, not writable by group or others, and
// every folder from it up to "/" is owned by root and not writable by group or others (a sticky /tmp counts as
// writable). Else false with `why` naming the first path that fails and how. `resolved` gets the path checked, which is
// the one to use.
bool root_only_file(const std::string& path, std::string* resolved, std::string* why);

// The archive a caller asks for, looked up only in `own_folders` (the folders of the running program and of the loaded
// library, absolute): a bare file name in each in turn, a path only when its folder is one of them. Empty with `why`
// set when there is none; the result is not yet checked for ownership.
std::string archive_in_own_folder(
    const std::string& requested, const std::vector<std::string>& own_folders, std::string* why);

} // namespace gev::install
