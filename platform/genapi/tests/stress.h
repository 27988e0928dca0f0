// Stress helpers for node maps under several threads: a shared device port that answers slowly, fails at
// random or calls back into the map, and a runner that counts each thread's progress per time window.
#pragma once

#include <GenApi/GenApi.h>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace genapi_test {

using Clock = std::chrono::steady_clock;

// A device memory shared by the map's threads: it may answer late, throw, or call back into the map.
class SharedPort : public GenApi::CPortImpl {
public:
    explicit SharedPort(size_t size)
        : memory_(size, 0)
    {
    }
    GenApi::EAccessMode GetAccessMode() const override { return GenApi::RW; }
    void Read(void* buffer, int64_t address, int64_t length) override
    {
        disturb();
        std::lock_guard lk(mutex_);
        check(address, length);
        std::memcpy(buffer, memory_.data() + address, static_cast<size_t>(length));
    }
    void Write(const void* buffer, int64_t address, int64_t length) override
    {
        disturb();
        std::lock_guard lk(mutex_);
        check(address, length);
        std::memcpy(memory_.data() + address, buffer, static_cast<size_t>(length));
    }
    void poke32(size_t address, uint32_t v, bool big)
    {
        std::lock_guard lk(mutex_);
        for (int k = 0; k < 4; ++k)
            memory_[address + k] = static_cast<uint8_t>(v >> (8 * (big ? 3 - k : k)));
    }

    std::atomic<bool> slow { false };
    std::atomic<int> failOneIn { 0 }; // zero: never
    std::atomic<bool> reenter { false }; // invalidate the port's node from inside an access
    std::function<void()> onAccess; // called back from inside some accesses (set before the threads start)
    std::atomic<long> failures { 0 };

private:
    void disturb()
    {
        thread_local std::minstd_rand rng(std::random_device {}());
        if (slow && rng() % 8 == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(rng() % 200));
        if (reenter && rng() % 16 == 0)
            InvalidateNode();
        thread_local bool inside = false;
        if (onAccess && !inside && rng() % 16 == 0) {
            inside = true;
            onAccess();
            inside = false;
        }
        const int n = failOneIn;
        if (n > 0 && static_cast<int>(rng() % static_cast<unsigned>(n)) == 0) {
            ++failures;
            throw GENERIC_EXCEPTION("Port timed out");
        }
    }
    void check(int64_t address, int64_t length) const
    {
        if (address < 0 || length < 0 || static_cast<size_t>(address + length) > memory_.size())
            throw GENERIC_EXCEPTION("Read address failed");
    }
    std::mutex mutex_;
    std::vector<uint8_t> memory_;
};

// Runs each worker in its own thread for a while and counts its finished steps per time window; a worker
// that stops making progress for a whole window (or never returns) fails the test.
class Stress {
public:
    static constexpr int kWindows = 10;
    static constexpr auto kWindow = std::chrono::milliseconds(150);

    void add(const char* name, std::function<void(std::minstd_rand&)> step)
    {
        workers_.push_back(Worker { name, std::move(step), {} });
    }

    void run()
    {
        std::atomic<bool> stop { false };
        const auto start = Clock::now();
        std::vector<std::thread> threads;
        for (size_t w = 0; w < workers_.size(); ++w)
            threads.emplace_back([&, w] {
                std::minstd_rand rng(static_cast<unsigned>(w) + 1);
                Worker& me = workers_[w];
                while (!stop) {
                    me.step(rng);
                    const auto k = static_cast<size_t>((Clock::now() - start) / kWindow);
                    if (k < me.perWindow.size())
                        ++me.perWindow[k];
                }
            });
        // A deadlock would leave join waiting for ever: end the run with the window it stopped in.
        std::mutex m;
        std::condition_variable cv;
        bool joined = false;
        std::thread watchdog([&] {
            std::unique_lock lk(m);
            if (!cv.wait_for(lk, kWindow * kWindows + std::chrono::seconds(20), [&] { return joined; })) {
                std::fprintf(stderr, "node map threads hang\n");
                std::abort();
            }
        });
        std::this_thread::sleep_until(start + kWindow * kWindows);
        stop = true;
        for (auto& t : threads)
            t.join();
        {
            std::lock_guard lk(m);
            joined = true;
        }
        cv.notify_one();
        watchdog.join();
        for (const Worker& w : workers_)
            for (int k = 0; k < kWindows; ++k)
                EXPECT_GT(w.perWindow[k], 0) << w.name << " made no progress in window " << k << " of " << counts(w);
    }

private:
    struct Worker {
        const char* name;
        std::function<void(std::minstd_rand&)> step;
        std::array<long, kWindows> perWindow {};
    };
    static std::string counts(const Worker& w)
    {
        std::string out;
        for (long n : w.perWindow)
            out += std::to_string(n) + " ";
        return out;
    }
    std::vector<Worker> workers_;
};

// Runs f, taking the port's injected failures (and access refusals) as the outcomes they are.
template <class F> bool attempt(F&& f)
{
    try {
        f();
        return true;
    } catch (const GenICam::GenericException&) {
        return false;
    }
}

} // namespace genapi_test
