// The busy tip over a detached worker.
#include "busy_tip.h"

#include "dialogkit/coperationtipwidget.h"
#include "lyx/clock.h"

#include <atomic>
#include <thread>

namespace devicelist {

namespace {
std::atomic<lyx::Clock*> g_clock { nullptr };
}

lyx::Clock& busyTipClock()
{
    lyx::Clock* clock = g_clock.load();
    return clock != nullptr ? *clock : lyx::Clock::steady();
}

void setBusyTipClock(lyx::Clock* clock)
{
    g_clock.store(clock);
}

void runBehindBusyTip(
    QWidget* parent, const QString& text, std::function<void()> work, std::chrono::milliseconds minimum)
{
    auto* tip = new COperationTipWidget(parent);
    tip->setRotatePixEnable(true);
    tip->setText(text);
    // The worker keeps only the closer: the tip may be gone by the time the worker ends.
    std::thread([work = std::move(work), closer = tip->closer(), minimum, &clock = busyTipClock()] {
        const auto start = clock.now();
        work();
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(clock.now() - start);
        if (elapsed < minimum)
            clock.sleep_for(minimum - elapsed);
        closer->close();
    }).detach();
    tip->exec();
}

} // namespace devicelist
