// A console program run with piped standard input and collected standard output, for scripted sessions.
#pragma once

#include <chrono>
#include <condition_variable>
#include <lyx/unique_fd.h>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace gevutil::test {

class ConsoleProcess {
public:
    // Starts argv[0] (a path or a PATH name) in `cwd` (empty: the current folder).
    explicit ConsoleProcess(const std::vector<std::string>& argv, const std::string& cwd = {});
    ~ConsoleProcess();
    ConsoleProcess(const ConsoleProcess&) = delete;
    ConsoleProcess& operator=(const ConsoleProcess&) = delete;

    bool started() const { return pid_ > 0; }
    void send(const std::string& text);
    void close_input();
    // Waits until the output holds `text` (after `from`); false after `limit`.
    bool wait_for(const std::string& text, std::chrono::milliseconds limit = std::chrono::seconds(10), size_t from = 0);
    // Exit status, or -1 when the program has not ended within `limit` (it is then killed).
    int wait_exit(std::chrono::milliseconds limit = std::chrono::seconds(10));
    std::string output() const;

private:
    pid_t pid_ = -1;
    lyx::UniqueFd input_;
    lyx::UniqueFd output_;
    std::thread reader_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::string text_;
    bool ended_ = false;
};

// Full path of a program next to the test binary.
std::string bin_path(const std::string& program);

} // namespace gevutil::test
