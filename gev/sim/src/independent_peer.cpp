// Starting and stopping the independent peer process with an argument vector, never a shell string.
#include "gevsim/independent_peer.h"

#include "gev/discovery.h"
#include "gevsim/netns.h"

#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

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
    std::vector<std::string> args = { "ip", "netns", "exec", ns, kProgram, "-i", iface, "-s", kSerial };
    if (loss_per_thousand != 0) {
        args.insert(args.end(), { "-r", std::to_string(loss_per_thousand) });
    }
    pid_ = spawn_quiet(std::move(args));
    if (pid_ <= 0) {
        error_ = "could not start " + std::string(kProgram);
    }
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

std::list<DeviceParam> DiscoverPeer(const NetnsPair& ns, int attempts)
{
    std::list<DeviceParam> found;
    for (int attempt = 0; attempt < attempts && found.empty(); ++attempt) {
        if (!ns.run_in(ns.host_ns(), [&] { discovery(&found, 100, true); })) {
            break;
        }
    }
    return found;
}

} // namespace gev::test
