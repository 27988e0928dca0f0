// The receive thread's timed pauses: a stop ends one at once, whether it comes before or during the pause, and
// only until the next start.
#include "stop_sleep.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace gev {
namespace {

using namespace std::chrono;

TEST(StopSleep, AStopEndsThePauseAtOnceAndAStartRestoresIt)
{
    // Far beyond every bound below: a pause a stop did not end would show.
    constexpr uint64_t kLongUs = 20'000'000;
    constexpr auto kPrompt = seconds(2);
    StopSleep sleep;

    auto begun = steady_clock::now();
    EXPECT_FALSE(sleep.sleep_for(20'000));
    EXPECT_GE(steady_clock::now() - begun, milliseconds(19)) << "an unstopped pause lasts its time";

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        std::thread stopper([&] {
            std::this_thread::sleep_for(milliseconds(30)); // the pause has begun by then, most likely
            sleep.stop();
        });
        begun = steady_clock::now();
        EXPECT_TRUE(sleep.sleep_for(kLongUs));
        EXPECT_LT(steady_clock::now() - begun, kPrompt) << "a stop during the pause";
        stopper.join();

        begun = steady_clock::now();
        EXPECT_TRUE(sleep.sleep_for(kLongUs));
        EXPECT_LT(steady_clock::now() - begun, kPrompt) << "a pause after the stop";

        sleep.reset();
        EXPECT_FALSE(sleep.stopped());
        begun = steady_clock::now();
        EXPECT_FALSE(sleep.sleep_for(10'000));
        EXPECT_GE(steady_clock::now() - begun, milliseconds(9)) << "a pause after the next start";
    }
}

} // namespace
} // namespace gev
