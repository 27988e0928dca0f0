// The simulated camera in a forked child: commands over a socket pair, frames paced by a thread of its own.
#include "sim_child.h"

#include "gev/gvcp.h"
#include "gevsim/family_description.h"
#include "gevsim/namespace_camera.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace camsdk_bench {

std::string Description()
{
    // The family's description with a payload size that follows the image size instead of its fixed 64 x 64.
    std::string text = GenTL::test::kFamilyDescription;
    const std::string fixed = "<Integer Name=\"PayloadSize\"><Value>4096</Value></Integer>";
    const auto at = text.find(fixed);
    if (at != std::string::npos) {
        text.replace(at, fixed.size(),
            "<IntSwissKnife Name=\"PayloadSize\"><pVariable Name=\"W\">WidthReg</pVariable>"
            "<pVariable Name=\"H\">HeightReg</pVariable><Formula>W * H</Formula></IntSwissKnife>");
    }
    return text;
}

namespace {

enum Op : std::uint32_t { kQuit = 0, kStream = 1, kPacketSize = 2 };

struct Command {
    std::uint32_t op;
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t interval_us;
};

// The child's whole life: the simulator, its pacing thread and the command loop. Never returns.
[[noreturn]] void Serve(const gev::test::NetnsPair& ns, int fd)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    auto sim = GenTL::test::StartCameraIn(ns, kSerial, Description());
    std::mutex lock; // held while a frame goes out, so a new size never meets a frame half built
    std::uint32_t interval_us = 0;
    bool stop = false;
    std::thread pump;
    if (sim) {
        sim->set_reg(0xA00C, 0x01080001);
        pump = std::thread([&] {
            auto next = std::chrono::steady_clock::now();
            for (std::uint64_t block = 1;; ++block) {
                std::chrono::microseconds wait { 1000 };
                {
                    std::lock_guard guard(lock);
                    if (stop) {
                        return;
                    }
                    if (interval_us != 0) {
                        if ((block & 0xFFFF) == 0) {
                            ++block; // 16-bit block ids: 0 is no block
                        }
                        sim->send_frame(block);
                        wait = std::chrono::microseconds(interval_us);
                    }
                }
                next += wait;
                const auto now = std::chrono::steady_clock::now();
                if (next < now) {
                    next = now; // a late frame is not made up for with a burst
                }
                std::this_thread::sleep_until(next);
            }
        });
    }
    Command command {};
    while (
        sim && ::recv(fd, &command, sizeof command, 0) == static_cast<ssize_t>(sizeof command) && command.op != kQuit) {
        std::uint32_t answer = 1;
        if (command.op == kStream) {
            std::lock_guard guard(lock);
            sim->set_reg(0xA004, command.width);
            sim->set_reg(0xA008, command.height);
            gev::sim::StreamConfig stream;
            stream.width = command.width;
            stream.height = command.height;
            sim->set_stream(stream);
            interval_us = command.interval_us;
        } else {
            answer = sim->reg(gev::reg::Scps) & 0xFFFFu;
        }
        if (::send(fd, &answer, sizeof answer, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof answer)) {
            break;
        }
    }
    if (pump.joinable()) {
        {
            std::lock_guard guard(lock);
            stop = true;
        }
        pump.join();
    }
    sim.reset();
    ::_exit(0);
}

// A fork copies only the calling thread: with others running, a lock one of them held stays locked in the child.
bool SingleThreaded()
{
    std::error_code error;
    const auto tasks = std::filesystem::directory_iterator("/proc/self/task", error);
    return !error && std::distance(tasks, std::filesystem::directory_iterator {}) == 1;
}

} // namespace

SimChild::SimChild(const gev::test::NetnsPair& ns)
{
    if (!SingleThreaded()) {
        return;
    }
    int fds[2] = { -1, -1 };
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds) != 0) {
        return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
        ::close(fds[0]);
        Serve(ns, fds[1]);
    }
    ::close(fds[1]);
    fd_ = fds[0];
    if (pid_ < 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

SimChild::~SimChild()
{
    if (pid_ <= 0) {
        return;
    }
    const Command quit { kQuit, 0, 0, 0 };
    ::send(fd_, &quit, sizeof quit, MSG_NOSIGNAL);
    ::close(fd_);
    int status = 0;
    ::waitpid(pid_, &status, 0);
}

bool SimChild::Ask(
    std::uint32_t op, std::uint32_t width, std::uint32_t height, std::uint32_t interval_us, std::uint32_t& answer)
{
    const Command command { op, width, height, interval_us };
    return ok() && ::send(fd_, &command, sizeof command, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof command)
        && ::recv(fd_, &answer, sizeof answer, 0) == static_cast<ssize_t>(sizeof answer);
}

bool SimChild::Stream(std::uint32_t width, std::uint32_t height, std::uint32_t interval_us)
{
    std::uint32_t answer = 0;
    return Ask(kStream, width, height, interval_us, answer) && answer == 1;
}

std::uint32_t SimChild::PacketSize()
{
    std::uint32_t answer = 0;
    return Ask(kPacketSize, 0, 0, 0, answer) ? answer : 0;
}

} // namespace camsdk_bench
