// The service's lock (an open-file-description lock, so threads and processes alike see it) and the presence test.
#include "service_presence.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <lyx/iokit.h>
#include <mutex>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace gev::install {

// Tells whether a service runs by a lock on a file beside its socket, and lets the service take
// that lock. The service side calls take_service_lock and must keep the returned descriptor,
// because the kernel drops the lock once that open file is closed, even after a crash. The asking
// side goes through service_present_or_say to service_presence, which looks at the lock first and
// tries a connection only when it sees none.
std::string service_lock_path(const std::string& socket_path)
{
    return socket_path + ".lock";
}

namespace {

flock whole_file(short type)
{
    flock l {};
    l.l_type = type;
    l.l_whence = SEEK_SET;
    return l; // start 0, length 0: the whole file; l_pid 0 as these locks need
}

// The lock is held by some process; only asked, never taken, so a test never stands in a starting service's way.
bool lock_held(const std::string& socket_path)
{
    lyx::UniqueFd fd(::open(service_lock_path(socket_path).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (!fd) {
        return false;
    }
    flock l = whole_file(F_WRLCK);
    // F_OFD_GETLK overwrites l with a conflicting lock, or sets l_type to F_UNLCK when there is
    // none. Asking about a write lock makes a holder of either kind conflict.
    return ::fcntl(fd.get(), F_OFD_GETLK, &l) == 0 && l.l_type != F_UNLCK;
}

} // namespace

Presence service_presence(const std::string& socket_path)
{
    Presence p;
    if (lock_held(socket_path)) {
        p.present = true;
        // AT_EACCESS checks with the effective ids, as a connection would. Another error, such as
        // ENOENT for a missing socket file, leaves refused false while present stays true.
        p.refused = ::faccessat(AT_FDCWD, socket_path.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES;
        return p;
    }
    return socket_answers(socket_path);
}

Presence socket_answers(const std::string& socket_path)
{
    Presence p;
    sockaddr_un where {};
    // The path must leave room for the closing zero: with the 108 bytes Linux gives sun_path, 107
    // characters pass and 108 do not.
    if (socket_path.empty() || socket_path.size() >= sizeof where.sun_path) {
        return p;
    }
    where.sun_family = AF_UNIX;
    std::memcpy(where.sun_path, socket_path.data(), socket_path.size());
    // Non-blocking, so that a full listen queue gives EAGAIN at once instead of making the caller
    // wait.
    lyx::UniqueFd fd(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd) {
        return p;
    }
    if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&where), sizeof where) == 0) {
        p.present = true;
    } else if (errno == EACCES || errno == EAGAIN) {
        p.present = true;
        p.refused = errno == EACCES;
    }
    return p;
}

bool service_present_or_say(const std::string& class_name, std::ostream& err)
{
    const std::string socket = lyx::iokit::service_socket_path(class_name);
    const Presence p = service_presence(socket);
    if (p.refused) {
        static std::once_flag said;
        std::call_once(said, [&] {
            err << "gevfilter: the packet-filter service at " << socket
                << " does not admit this user (not in its group); frames are received without it." << std::endl;
        });
    }
    return p.present;
}

lyx::UniqueFd take_service_lock(const std::string& socket_path, std::string* why)
{
    const std::string path = service_lock_path(socket_path);
    const auto fail = [&](const std::string& what) {
        if (why != nullptr) {
            *why = path + ": " + what;
        }
        return lyx::UniqueFd {};
    };
    lyx::UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644));
    if (!fd) {
        return fail(std::strerror(errno));
    }
    struct stat st { };
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return fail("not a regular file");
    }
    // The umask may have cut the mode given to open: 077 turns 0644 into 0600, and lock_held could
    // then not open the file for other users.
    [[maybe_unused]] const int mode = ::fchmod(fd.get(), 0644); // readable to all, so that anyone can see it is held
    flock l = whole_file(F_WRLCK);
    if (::fcntl(fd.get(), F_OFD_SETLK, &l) != 0) {
        return fail(errno == EAGAIN || errno == EACCES ? "held by a running service" : std::strerror(errno));
    }
    return fd;
}

} // namespace gev::install
