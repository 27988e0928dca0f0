// gevdemo: a simulated camera in a private network namespace and a scripted gevgrabtest session against it.
#include "console_process.h"
#include "gev/address.h"
#include "gev/gvcp.h"
#include "gevsim/gev_simulator.h"
#include "gevsim/netns.h"

#include <chrono>
#include <iostream>
#include <memory>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// Echoes what the session printed since the last call.
void pass_through(const gevutil::test::ConsoleProcess& session, size_t& shown)
{
    // output() gives the whole text of the session so far, and shown counts the characters already
    // echoed: with 100 shown and 130 collected, the last 30 are printed. The size test also keeps
    // substr away from a start beyond the end, which would throw.
    const std::string out = session.output();
    if (out.size() > shown) {
        std::cout << out.substr(shown) << std::flush;
        shown = out.size();
    }
}

} // namespace

int main()
{
    if (::geteuid() != 0) {
        std::cerr << "gevdemo needs root to create network namespaces" << std::endl;
        return 1;
    }
    gev::test::NetnsPair ns;
    if (!ns.ok()) {
        std::cerr << "gevdemo: " << ns.error() << std::endl;
        return 1;
    }
    gev::sim::SimConfig config;
    config.bind_ip = 0;
    config.port = gev::kGvcpPort;
    config.ip = gev::stoi4("10.213.0.2");
    config.mask = gev::stoi4("255.255.255.0");
    config.serial = "DEMO0001";
    std::unique_ptr<gev::sim::GevSimulator> sim;
    // On Linux a socket belongs to the network namespace it is created in, so the camera has to be
    // constructed inside run_in. A null sim afterwards is the sign of failure.
    ns.run_in(ns.device_ns(), [&] { sim = std::make_unique<gev::sim::GevSimulator>(config); });
    if (!sim) {
        std::cerr << "gevdemo: the simulated camera did not start" << std::endl;
        return 1;
    }
    gev::sim::StreamConfig stream;
    stream.width = 640;
    stream.height = 480;
    sim->set_stream(stream);
    sim->set_reg(0x31900, static_cast<uint32_t>(sim->payload_size()));
    std::cout << "gevdemo: camera DEMO0001 at 10.213.0.2 in namespace " << ns.device_ns() << ", gevgrabtest in "
              << ns.host_ns() << std::endl;

    gevutil::test::ConsoleProcess session(
        { "ip", "netns", "exec", ns.host_ns(), gevutil::test::bin_path("gevgrabtest") });
    size_t shown = 0;
    // Echoes whatever arrived even when the wait times out, so the last output before a stall is
    // still visible. The answer goes out only after its prompt was seen.
    const auto step = [&](const std::string& wait, const std::string& answer) {
        const bool seen = session.wait_for(wait, 10s, shown);
        pass_through(session, shown);
        if (seen) {
            std::cout << answer << std::flush;
            session.send(answer);
        }
        return seen;
    };
    // The chain stops at the first prompt that does not appear. Frames and quit answers are then
    // skipped, and control goes straight to wait_exit.
    if (step("quit: ", "d\n") && step("Select Device: ", "1\n") && session.wait_for("allocate bufs:", 10s)) {
        // About three seconds of frames at 20 per second.
        for (uint64_t block = 1; block <= 60; ++block) {
            sim->send_frame(block);
            std::this_thread::sleep_for(50ms);
            pass_through(session, shown);
        }
        // Sent without waiting for a prompt; the second q below answers the next "quit: " prompt.
        std::cout << "q\n" << std::flush;
        session.send("q\n");
        step("quit: ", "q\n");
    }
    const int status = session.wait_exit(10s);
    pass_through(session, shown);
    return status;
}
