// The installer and the service program together: opens that find no service at the same moment start one, not
// several; the others leave it alone.
#include "driver_installer.h"
#include "install_fixture.h"
#include "service_presence.h"

#include <atomic>
#include <barrier>
#include <csignal>
#include <gtest/gtest.h>
#include <lyx/unique_fd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>

namespace gevfilter {
namespace {

namespace fs = std::filesystem;
using namespace gev::install::test;

// Processes whose program is the service's.
std::vector<pid_t> service_processes()
{
    std::vector<pid_t> found;
    std::error_code ignored;
    const fs::path program = fs::canonical(GEVFILTER_PROGRAM, ignored);
    for (const auto& entry : fs::directory_iterator("/proc", ignored)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::error_code error;
        if (fs::read_symlink(entry.path() / "exe", error) == program) {
            found.push_back(static_cast<pid_t>(std::stoi(name)));
        }
    }
    return found;
}

TEST(ServiceStart, ConcurrentOpensStartExactlyOneService)
{
    const fs::path own = make_root_only_folder();
    if (own.empty()) {
        GTEST_SKIP() << "needs root and a /run that only root may write";
    }
    if (!service_processes().empty()) {
        GTEST_SKIP() << "a service of this build runs already";
    }
    const fs::path lib = own / "lib", work = own / "work";
    fs::create_directories(lib);
    fs::create_directories(work);
    ::chmod(lib.c_str(), 0755);
    ::chmod(work.c_str(), 0755);
    const std::string socket = (own / "LyxGevService.sock").string();
    // The archive's program is the real service at a socket of this test's, in a network namespace of its own (its
    // capture rings then watch that namespace's loopback only).
    write_file(lib / "gevfilter.tar",
        service_archive("exec /usr/bin/unshare --net " + std::string(GEVFILTER_PROGRAM) + " --socket " + socket
            + " --group root \"$@\"\n"));
    const fs::path sudo = make_stand_in_sudo(own);

    constexpr int kOpens = 4;
    std::barrier together(kOpens);
    std::atomic<int> installed { 0 }, already { 0 }, failed { 0 };
    std::vector<std::thread> opens;
    for (int i = 0; i < kOpens; ++i) {
        opens.emplace_back([&] {
            gev::install::SpawnRunner runner;
            std::ostringstream out, err;
            gev::install::InstallContext context { runner,
                [&] { return gev::install::service_presence(socket).present; }, lyx::Clock::steady(), out,
                { lib.string() }, &err };
            context.sudo = sudo.string();
            context.work_parent = work.string();
            together.arrive_and_wait();
            const int result = gev::install::install_utility_driver("gevfilter.tar", context);
            (result == 0 ? installed : result == 1 ? already : failed)++;
        });
    }
    for (auto& t : opens) {
        t.join();
    }
    const std::vector<pid_t> running = service_processes();
    EXPECT_EQ(running.size(), 1u);
    EXPECT_EQ(failed, 0);
    EXPECT_GE(installed, 1);
    EXPECT_EQ(installed + already, kOpens);
    EXPECT_TRUE(gev::install::service_presence(socket).present);
    EXPECT_TRUE(fs::is_empty(work)); // every start's folder went
    // The one service answers at the socket; ended by its id, it removes its socket.
    lyx::UniqueFd probe(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
    sockaddr_un where {};
    where.sun_family = AF_UNIX;
    std::strncpy(where.sun_path, socket.c_str(), sizeof where.sun_path - 1);
    EXPECT_EQ(::connect(probe.get(), reinterpret_cast<sockaddr*>(&where), sizeof where), 0);
    ucred peer {};
    socklen_t size = sizeof peer;
    EXPECT_EQ(::getsockopt(probe.get(), SOL_SOCKET, SO_PEERCRED, &peer, &size), 0);
    probe.reset();
    for (pid_t pid : running) {
        EXPECT_EQ(pid, peer.pid);
        ::kill(pid, SIGTERM); // the service this test started
    }
    for (int i = 0; i < 5000 && !service_processes().empty(); ++i) {
        ::usleep(1000);
    }
    EXPECT_TRUE(service_processes().empty());
    EXPECT_FALSE(fs::exists(socket));
    EXPECT_FALSE(gev::install::service_presence(socket).present);
    fs::remove_all(own);
}

} // namespace
} // namespace gevfilter
