// A pair of network namespaces joined by a veth pair, made and removed by the test that uses them.
#pragma once

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace gev::test {

// Starts words[0] (found on PATH) with the rest as its arguments, its error output to /dev/null and its
// standard output to `output` (/dev/null when -1); the child's id or -1.
pid_t spawn_quiet(std::vector<std::string> words, int output = -1);

class NetnsPair {
public:
    // Host side 10.213.0.1/24, device side 10.213.0.2/24.
    NetnsPair();
    ~NetnsPair();
    NetnsPair(const NetnsPair&) = delete;
    NetnsPair& operator=(const NetnsPair&) = delete;

    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }
    const std::string& host_ns() const { return host_; }
    const std::string& device_ns() const { return device_; }
    const std::string& host_if() const { return host_if_; }
    const std::string& device_if() const { return device_if_; }

    // Runs `fn` on a thread that has joined the namespace; sockets made there stay in it.
    bool run_in(const std::string& ns, const std::function<void()>& fn) const;
    // Runs `ip` with an argument vector; true on exit status 0.
    static bool ip(std::initializer_list<std::string> args);

private:
    bool ok_ = false;
    std::string error_;
    std::string host_, device_, host_if_, device_if_;
};

} // namespace gev::test
