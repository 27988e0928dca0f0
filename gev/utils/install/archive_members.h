// The members of a tar archive before root unpacks it: only plain files and folders under relative names.
#pragma once

#include <string>

namespace gev::install {

// True when every member of the tar archive at `path` is a regular file or a folder whose name is relative and holds
// no ".." part, and a regular file `required` (a member name) is among them. Links, devices, long-name and extended
// headers, a bad checksum or a cut archive give false with `why` set.
bool archive_members_safe(const std::string& path, const std::string& required, std::string* why);

} // namespace gev::install
