// Spawning a console program with pipes on its standard streams and reading its output on a thread.
#include "console_process.h"

#include "command_runner.h"

#include <cerrno>
#include <fcntl.h>
#include <lyx/paths.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Spawns the program with pipes and lets a reader thread append its output to text_ until end of
// file, signalling changed_ after each piece. wait_for and output look at that text under mutex_,
// while send writes straight to the input pipe. wait_exit closes the input, reaps the child and
// joins the reader, so the output is complete once the program has ended by itself. After that
// pid_ is -1 and a further wait_exit returns -1.
extern char** environ;

namespace gevutil::test {

std::string bin_path(const std::string& program)
{
    return (lyx::executable_dir() / program).string();
}

ConsoleProcess::ConsoleProcess(const std::vector<std::string>& argv, const std::string& cwd)
{
    int in[2], out[2];
    // Close-on-exec keeps the parent's pipe ends out of the child. If the child held the write end
    // of its own input, it would never see end of file there.
    if (argv.empty() || ::pipe2(in, O_CLOEXEC) != 0) {
        return;
    }
    lyx::UniqueFd in_read(in[0]);
    input_.reset(in[1]);
    if (::pipe2(out, O_CLOEXEC) != 0) {
        return;
    }
    output_.reset(out[0]);
    // Closed when the constructor returns. A write end left open in this process would keep the
    // reader from ever reaching end of file.
    lyx::UniqueFd out_write(out[1]);

    std::vector<std::string> words = argv;
    std::vector<char*> args = gev::install::exec_argv(words);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in_read.get(), STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out_write.get(), STDOUT_FILENO);
    // Errors share the output pipe, so both streams land in one text in the order they were
    // written.
    posix_spawn_file_actions_adddup2(&actions, out_write.get(), STDERR_FILENO);
    if (!cwd.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    }
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return;
    }
    pid_ = pid;
    // Reads all the time, even when no test is waiting, so the child does not block on a full
    // pipe.
    reader_ = std::thread([this] {
        char chunk[4096];
        for (;;) {
            const ssize_t n = ::read(output_.get(), chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            std::lock_guard guard(mutex_);
            // End of file and a read error are treated alike: ended_ wakes the waiters, which
            // would otherwise sit out their full limit.
            if (n <= 0) {
                ended_ = true;
                changed_.notify_all();
                return;
            }
            text_.append(chunk, static_cast<size_t>(n));
            changed_.notify_all();
        }
    });
}

ConsoleProcess::~ConsoleProcess()
{
    if (pid_ > 0) {
        wait_exit(std::chrono::seconds(5));
    }
    // wait_exit leaves the reader unjoined when it had to kill the program, and destroying a
    // joinable std::thread would terminate the test.
    if (reader_.joinable()) {
        reader_.join();
    }
}

void ConsoleProcess::send(const std::string& text)
{
    if (input_) {
        const ssize_t n = ::write(input_.get(), text.data(), text.size());
        (void)n;
    }
}

void ConsoleProcess::close_input()
{
    input_.reset();
}

bool ConsoleProcess::wait_for(const std::string& text, std::chrono::milliseconds limit, size_t from)
{
    std::unique_lock lock(mutex_);
    // The wait also ends when the output does, so the text is searched once more to tell a match
    // from a program that finished without printing it.
    return changed_.wait_for(lock, limit, [&] { return text_.find(text, from) != std::string::npos || ended_; })
        && text_.find(text, from) != std::string::npos;
}

int ConsoleProcess::wait_exit(std::chrono::milliseconds limit)
{
    if (pid_ <= 0) {
        return -1;
    }
    // End of file on its input lets a program that is still reading finish, but nothing can be
    // sent after this call.
    close_input();
    const auto until = std::chrono::steady_clock::now() + limit;
    int status = 0;
    for (;;) {
        // Polls without blocking, every 5 ms, so that the limit can be enforced.
        const pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            break;
        }
        if (std::chrono::steady_clock::now() >= until) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            pid_ = -1;
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pid_ = -1;
    // The child may be gone while its last output is still in the pipe; joining here collects it
    // before the caller reads the text.
    if (reader_.joinable()) {
        reader_.join();
    }
    // A program ended by a signal has no exit status and gives -1 as well.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ConsoleProcess::output() const
{
    std::lock_guard guard(mutex_);
    return text_;
}

} // namespace gevutil::test
