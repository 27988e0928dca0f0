// posix_spawn runner: argument vectors in, exit statuses and optional captured output out.
#include "command_runner.h"

#include <cerrno>
#include <fcntl.h>
#include <lyx/unique_fd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace gev::install {

namespace {

// Runs one program per call and waits for its end. The child's output target and working folder
// are recorded as file actions before the spawn, and the wrapper class releases them on each
// return path. After the spawn the parent drains the pipe, if there is one, and only then collects
// the exit status. Returning early leaves that status at -1.
class FileActions {
public:
    FileActions() { posix_spawn_file_actions_init(&actions_); }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

} // namespace

CommandResult SpawnRunner::run(const std::vector<std::string>& argv, bool capture_output)
{
    CommandResult result;
    if (argv.empty() || argv[0].empty() || argv[0][0] != '/') {
        return result;
    }
    // exec_argv hands out writable pointers, so it gets a copy that lives until the spawn is done.
    std::vector<std::string> words = argv;
    std::vector<char*> args = gev::install::exec_argv(words);

    FileActions actions;
    lyx::UniqueFd read_end, write_end;
    if (capture_output) {
        int fds[2];
        // Close-on-exec keeps the pipe's original descriptors out of the started program; the
        // duplicate on standard output does not inherit the flag.
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            return result;
        }
        read_end.reset(fds[0]);
        write_end.reset(fds[1]);
        posix_spawn_file_actions_adddup2(actions.get(), write_end.get(), STDOUT_FILENO);
    } else {
        posix_spawn_file_actions_addopen(actions.get(), STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addchdir_np(actions.get(), "/");
    std::string path = kCleanPath, locale = "LC_ALL=C";
    char* const clean_env[] = { path.data(), locale.data(), nullptr };
    pid_t pid = 0;
    if (posix_spawn(&pid, args[0], actions.get(), nullptr, args.data(), clean_env) != 0) {
        return result;
    }
    // The parent's own write end must be closed before reading, or read would never report the end
    // of the output.
    write_end.reset();
    if (capture_output) {
        char chunk[512];
        for (;;) {
            // Reading comes before waitpid because a child that fills the pipe would block while
            // the parent waited for it. The loop ends once no process holds the write end.
            const ssize_t n = ::read(read_end.get(), chunk, sizeof chunk);
            if (n > 0) {
                result.output.append(chunk, static_cast<size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                break;
            }
        }
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return result;
        }
    }
    // A program killed by a signal has no exit status and keeps the -1.
    if (WIFEXITED(status)) {
        result.exit_status = WEXITSTATUS(status);
    }
    return result;
}

} // namespace gev::install
