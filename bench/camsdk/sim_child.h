// The simulated camera in a child process, so that its sending costs the measuring process no CPU time.
#pragma once

#include "gevsim/netns.h"

#include <cstdint>
#include <string>
#include <sys/types.h>

namespace camsdk_bench {

// Serial number of the simulated camera.
inline constexpr char kSerial[] = "BENCH-SDK";
// The description it serves: the family's registers and a payload size that follows the image size.
std::string Description();

class SimChild {
public:
    // Forks while the caller has no other thread; the child serves the device side of `ns` until destroyed.
    explicit SimChild(const gev::test::NetnsPair& ns);
    ~SimChild();
    SimChild(const SimChild&) = delete;
    SimChild& operator=(const SimChild&) = delete;

    bool ok() const { return pid_ > 0; }
    // Sets image size registers and stream, then sends a frame every `interval_us`; false when the child failed.
    bool Stream(std::uint32_t width, std::uint32_t height, std::uint32_t interval_us);
    // The stream channel's packet size register as the host left it (0 when unknown).
    std::uint32_t PacketSize();

private:
    bool Ask(
        std::uint32_t op, std::uint32_t width, std::uint32_t height, std::uint32_t interval_us, std::uint32_t& answer);

    pid_t pid_ = -1;
    int fd_ = -1;
};

} // namespace camsdk_bench
