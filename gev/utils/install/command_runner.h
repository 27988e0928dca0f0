// Running a program from an argument vector (never a shell string) and reporting how it ended.
#pragma once

#include <string>
#include <vector>

namespace gev::install {

// Null-terminated pointers into `words` for the exec family; `words` must outlive them.
inline std::vector<char*> exec_argv(std::vector<std::string>& words)
{
    std::vector<char*> args;
    for (auto& w : words) {
        args.push_back(w.data());
    }
    args.push_back(nullptr);
    return args;
}

struct CommandResult {
    // Exit status of a program that ended normally; -1 when it could not start or was killed.
    int exit_status = -1;
    // Standard output, when it was asked for.
    std::string output;
    bool ok() const { return exit_status == 0; }
};

class CommandRunner {
public:
    virtual ~CommandRunner() = default;
    // Runs argv[0], an absolute path, to its end in "/" with a clean environment; its standard output is captured or
    // goes to /dev/null (the caller's output is not its to write on), its errors stay on the terminal.
    virtual CommandResult run(const std::vector<std::string>& argv, bool capture_output) = 0;
};

// The environment of every program run: a fixed PATH and the C locale, nothing of the caller's.
inline constexpr const char* kCleanPath = "PATH=/usr/sbin:/usr/bin:/sbin:/bin";

// The real runner: posix_spawn and waitpid.
class SpawnRunner final : public CommandRunner {
public:
    CommandResult run(const std::vector<std::string>& argv, bool capture_output) override;
};

} // namespace gev::install
