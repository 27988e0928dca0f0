// Whether the packet-filter service runs, told without connecting to it, and the lock that keeps it to one.
#pragma once

#include <lyx/unique_fd.h>
#include <ostream>
#include <string>

namespace gev::install {

// The lock file beside the service's socket, held by the running service.
std::string service_lock_path(const std::string& socket_path);

struct Presence {
    bool present = false;
    // Present, but its socket refuses this user (no write permission): a connection would get EACCES.
    bool refused = false;
};

// Present when a service holds the lock beside `socket_path`; for a service without the lock, when a connection
// answers, is refused with EACCES or finds the queue full.
Presence service_presence(const std::string& socket_path);
// The second half of it: a connection to `socket_path` answers, is refused with EACCES or finds the queue full.
Presence socket_answers(const std::string& socket_path);

// The presence test of the service of IOKit class `class_name` at its socket; when the service refuses this user,
// one line on `err` says so (once a process), since the frames then come over the socket path.
bool service_present_or_say(const std::string& class_name, std::ostream& err);

// Takes the service's lock for as long as the returned descriptor stays open; an invalid one with `why` set when
// another process holds it or it cannot be made. The lock file is never a link and is left in place.
lyx::UniqueFd take_service_lock(const std::string& socket_path, std::string* why);

} // namespace gev::install
