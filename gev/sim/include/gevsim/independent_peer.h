// aravis' fake GigE Vision camera, run as a child process inside a test's network namespace.
#pragma once

#include "gev/device_param.h"

#include <list>
#include <string>
#include <sys/types.h>

namespace gev::test {

class NetnsPair;

class IndependentPeer {
public:
    static constexpr const char* kProgram = "arv-fake-gv-camera-0.8";
    static constexpr const char* kSerial = "PEER0001";

    // Starts the peer on `iface` of namespace `ns`; `loss_per_thousand` of its stream packets are dropped.
    IndependentPeer(const std::string& ns, const std::string& iface, unsigned loss_per_thousand = 0);
    ~IndependentPeer();
    IndependentPeer(const IndependentPeer&) = delete;
    IndependentPeer& operator=(const IndependentPeer&) = delete;

    bool ok() const { return pid_ > 0; }
    const std::string& error() const { return error_; }
    // True where the program is installed.
    static bool available();

private:
    pid_t pid_ = -1;
    std::string error_;
};

// Discovers from the host side of `ns` until a device answers, at most `attempts` times: the peer needs a
// moment to bind after it was started.
std::list<DeviceParam> DiscoverPeer(const NetnsPair& ns, int attempts = 50);

} // namespace gev::test
