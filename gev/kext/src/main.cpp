// gevfilter: the packet-filter service process; --daemon returns once the socket accepts clients.
#include "service.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <lyx/iokit.h>
#include <lyx/unique_fd.h>
#include <signal.h>
#include <string>
#include <sys/resource.h>
#include <syslog.h>
#include <unistd.h>

namespace {

void usage()
{
    std::fputs("usage: gevfilter [--socket PATH] [--group NAME] [--log-level 1-7] [--max-buffers N] "
               "[--max-bytes N] [--max-total-bytes N] [--max-user-bytes N] [--reserved-bytes N] [--daemon]\n",
        stderr);
}

// A background service writes its lines to the system log, as a kernel module writes to the kernel's.
void to_syslog(const char* line)
{
    syslog(LOG_INFO, "%s", line);
}

bool number(const char* text, unsigned long long& value)
{
    char* end = nullptr;
    errno = 0;
    value = std::strtoull(text, &end, 10);
    return errno == 0 && end != text && *end == '\0';
}

} // namespace

int main(int argc, char** argv)
{
    gevfilter::ServerOptions options;
    options.socket_path = lyx::iokit::service_socket_path("LyxGevService");
    std::string group = "gevfilter";
    bool group_given = false, daemon = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        unsigned long long v = 0;
        const bool numeric = value != nullptr && number(value, v);
        bool ok = true;
        if (a == "--daemon") {
            daemon = true;
            continue;
        }
        if (a == "--socket" && value != nullptr) {
            options.socket_path = value;
        } else if (a == "--group" && value != nullptr) {
            group = value;
            group_given = true;
        } else if (a == "--log-level" && numeric) {
            ok = zub_set_print_level(static_cast<uint32_t>(v)) == 0;
        } else if (a == "--max-buffers" && numeric && v > 0 && v <= 32768) { // the filled queue holds 32768
            options.limits.max_buffers = static_cast<uint32_t>(v);
        } else if (a == "--max-bytes" && numeric && v > 0) {
            options.limits.max_bytes = v;
        } else if (a == "--max-total-bytes" && numeric && v > 0) {
            options.max_total_bytes = v;
        } else if (a == "--max-user-bytes" && numeric && v > 0) {
            options.max_user_bytes = v;
        } else if (a == "--reserved-bytes" && numeric && v > 0) {
            options.reserved_bytes = v;
        } else {
            ok = false;
        }
        if (!ok) {
            usage();
            return 2;
        }
        ++i;
    }
    if (struct group* g = ::getgrnam(group.c_str()); g != nullptr) {
        options.group = g->gr_gid;
    } else if (group_given) {
        std::fprintf(stderr, "gevfilter: no group %s\n", group.c_str());
        return 2;
    }

    // The socket's folder is made readable to all; the socket itself is 0660 for the group.
    std::error_code made;
    const std::filesystem::path folder = std::filesystem::path(options.socket_path).parent_path();
    if (!folder.empty() && !std::filesystem::exists(folder, made)) {
        std::filesystem::create_directories(folder, made);
        std::filesystem::permissions(folder, std::filesystem::perms(0755), made);
    }

    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGTERM);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGHUP);
    // Every descriptor the system allows this process: the clients' share of them is bounded below it.
    rlimit files {};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
    // The service keeps no caller's folder busy, nor looks anything up relative to it.
    if (::chdir("/") != 0) {
        return 1;
    }
    int ready[2] = { -1, -1 };
    if (daemon) {
        if (::pipe(ready) != 0) {
            return 1;
        }
        const pid_t child = ::fork();
        if (child < 0) {
            return 1;
        }
        if (child > 0) {
            ::close(ready[1]);
            char ok = 0;
            const bool started = ::read(ready[0], &ok, 1) == 1 && ok == 1;
            return started ? 0 : 1;
        }
        ::close(ready[0]);
        ::setsid();
        openlog("gevfilter", LOG_PID, LOG_DAEMON);
        zub_set_log_sink(to_syslog);
    }
    // The engine's threads inherit the blocked stop signals; this thread waits for them.
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
    gevfilter::LyxGevService service;
    std::string error;
    if (!service.start(options, &error)) {
        std::fprintf(stderr, "gevfilter: %s\n", error.c_str());
        return 1;
    }
    if (daemon) {
        const char ok = 1;
        [[maybe_unused]] const auto n = ::write(ready[1], &ok, 1);
        ::close(ready[1]);
        lyx::UniqueFd null(::open("/dev/null", O_RDWR | O_CLOEXEC));
        for (int fd : { 0, 1, 2 }) {
            ::dup2(null.get(), fd);
        }
    }
    int signal = 0;
    sigwait(&stop_signals, &signal);
    service.stop();
    return 0;
}
