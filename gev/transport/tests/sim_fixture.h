// A simulator on 127.0.0.1 and a device record and options that reach it.
#pragma once

#include "gev/address.h"
#include "gev/device.h"
#include "gevsim/gev_simulator.h"

#include <chrono>
#include <cstring>
#include <ctime>
#include <memory>
#include <thread>

namespace gev::test {

inline DeviceParam record_for(const sim::GevSimulator& sim)
{
    DeviceParam p {};
    p.device_ip = sim.ip();
    p.adapter_ip = stoi4("127.0.0.1");
    std::strcpy(p.adapter_name, "lo");
    return p;
}

// Short periods keep the tests fast; the protocol's own values are the defaults of DeviceOptions. The simulator
// answers within microseconds, so the command time-out only ever runs out where a loaded machine holds a thread
// back: a second then costs nothing otherwise. Tests that wait time-outs out take timed_options.
inline DeviceOptions fast_options(const sim::GevSimulator& sim)
{
    DeviceOptions o;
    o.gvcp_port = sim.port();
    o.command = { 1000, 3 };
    o.heartbeat_period_us = 50'000;
    o.heartbeat_timeout_ms = 3000;
    return o;
}

// The fast options with three tries of 100 ms, for tests of what happens when answers are late or missing.
inline DeviceOptions timed_options(const sim::GevSimulator& sim)
{
    DeviceOptions o = fast_options(sim);
    o.command = { 100, 3 };
    return o;
}

// The fast options with an adapter MTU of `mtu`, for packet-size searches.
inline DeviceOptions with_mtu(const sim::GevSimulator& sim, int mtu)
{
    DeviceOptions o = fast_options(sim);
    o.mtu_query = [mtu](AddressWord, const std::string&) { return mtu; };
    return o;
}

// Waits up to `limit` of real time for `pred`; for outcomes of other threads.
template <typename Pred> bool eventually(Pred pred, std::chrono::milliseconds limit = std::chrono::milliseconds(3000))
{
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        if (pred()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return pred();
}

// CPU time of the calling thread: a wait that spins shows here.
inline std::chrono::microseconds thread_cpu()
{
    timespec t {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec));
}

// Wall time that `fn` took.
template <typename Fn> std::chrono::milliseconds elapsed(Fn fn)
{
    const auto start = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
}

// A device of the simulator, released at the end of the scope.
struct Device {
    Device(sim::GevSimulator& sim, DeviceOptions options)
        : param(record_for(sim))
    {
        handle = createDevice(&param, options);
    }
    explicit Device(sim::GevSimulator& sim)
        : Device(sim, fast_options(sim))
    {
    }
    ~Device() { handle->Release(); }
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;
    IDevice* operator->() { return handle; }
    DeviceParam param;
    IDevice* handle;
};

} // namespace gev::test
