// Network namespaces for discovery tests: created with `ip` from argument vectors, removed at the end.
#include "gevsim/netns.h"

#include <fcntl.h>
#include <lyx/unique_fd.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Builds two network namespaces joined by a veth pair and runs functions inside either one. The
// constructor issues a chain of `ip` commands, each started by spawn_quiet and waited for, and the
// destructor deletes both namespaces. Check for success before using run_in, since a failed setup
// only leaves an error text.
extern char** environ;

namespace gev::test {

// Returns the child's pid, or -1 when it could not be started; the caller must reap it with
// waitpid. `words` must not be empty, because its first entry is the program looked up in PATH.
pid_t spawn_quiet(std::vector<std::string> words, int output)
{
    std::vector<char*> argv;
    // Iterates by reference because argv points into these strings, which must outlive the spawn
    // call.
    for (auto& w : words) {
        argv.push_back(w.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output >= 0) {
        posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

bool NetnsPair::ip(std::initializer_list<std::string> args)
{
    std::vector<std::string> words { "ip" };
    words.insert(words.end(), args.begin(), args.end());
    const pid_t pid = spawn_quiet(std::move(words));
    if (pid <= 0) {
        return false;
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) {
        return false;
    }
    // A child ended by a signal counts as failure too.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

NetnsPair::NetnsPair()
{
    // The pid keeps test processes running side by side apart: pid 4242 gives lyxgevh4242 and
    // lgh4242. The interface prefixes are short because Linux allows 15 characters.
    const std::string id = std::to_string(getpid());
    host_ = "lyxgevh" + id;
    device_ = "lyxgevd" + id;
    host_if_ = "lgh" + id;
    device_if_ = "lgd" + id;
    if (!ip({ "netns", "add", host_ })) {
        error_ = "cannot create network namespaces (needs root and iproute2)";
        return;
    }
    // Order matters: both namespaces must exist before the link is made, and the first failing
    // step stops the chain.
    if (!ip({ "netns", "add", device_ })
        || !ip({ "-n", host_, "link", "add", host_if_, "type", "veth", "peer", "name", device_if_, "netns", device_ })
        || !ip({ "-n", host_, "addr", "add", "10.213.0.1/24", "broadcast", "10.213.0.255", "dev", host_if_ })
        || !ip({ "-n", device_, "addr", "add", "10.213.0.2/24", "broadcast", "10.213.0.255", "dev", device_if_ })
        || !ip({ "-n", host_, "link", "set", host_if_, "up" })
        || !ip({ "-n", device_, "link", "set", device_if_, "up" }) || !ip({ "-n", host_, "link", "set", "lo", "up" })
        || !ip({ "-n", device_, "link", "set", "lo", "up" })) {
        error_ = "cannot set up the veth pair between the test namespaces";
        return;
    }
    ok_ = true;
}

// Also runs after a failed setup, so it clears whatever was created; errors from `ip` are ignored.
NetnsPair::~NetnsPair()
{
    // Deleting the namespaces removes the veth pair with them.
    ip({ "netns", "del", device_ });
    ip({ "netns", "del", host_ });
}

// setns moves only the calling thread, so a short-lived thread joins the namespace and the caller
// stays where it was. False means `fn` never ran. An exception leaving `fn` would end the process.
bool NetnsPair::run_in(const std::string& ns, const std::function<void()>& fn) const
{
    bool joined = false;
    std::thread worker([&] {
        lyx::UniqueFd fd(::open(("/var/run/netns/" + ns).c_str(), O_RDONLY | O_CLOEXEC));
        if (!fd || ::setns(fd.get(), CLONE_NEWNET) != 0) {
            return;
        }
        joined = true;
        fn();
    });
    worker.join();
    return joined;
}

} // namespace gev::test
