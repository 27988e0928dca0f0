// Starting and stopping the independent peer process with an argument vector, never a shell string.
#include "gevsim/independent_peer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace gev::test {

bool IndependentPeer::available()
{
    for (const char* dir : { "/usr/bin/", "/usr/local/bin/" }) {
        if (::access((std::string(dir) + kProgram).c_str(), X_OK) == 0) {
            return true;
        }
    }
    return false;
}

IndependentPeer::IndependentPeer(const std::string& ns, const std::string& iface, unsigned loss_per_thousand)
{
    if (!available()) {
        error_ = std::string(kProgram) + " is not installed (package aravis-tools)";
        return;
    }
    std::vector<std::string> args = { "ip", "netns", "exec", ns, kProgram, "-i", iface, "-s", "PEER0001" };
    if (loss_per_thousand != 0) {
        args.insert(args.end(), { "-r", std::to_string(loss_per_thousand) });
    }
    std::vector<char*> argv;
    for (auto& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int r = posix_spawnp(&pid, "ip", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (r != 0) {
        error_ = "could not start " + std::string(kProgram);
        return;
    }
    pid_ = pid;
}

IndependentPeer::~IndependentPeer()
{
    if (pid_ <= 0) {
        return;
    }
    // `ip netns exec` runs the peer in its own process: the signal reaches the peer itself.
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
}

} // namespace gev::test
