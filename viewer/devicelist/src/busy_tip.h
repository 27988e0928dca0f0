// Runs a facade call on a detached worker while a spinning tip holds the GUI thread in its modal loop.
#pragma once

#include <QString>
#include <chrono>
#include <functional>

class QWidget;
namespace lyx {
class Clock;
}

namespace devicelist {

// The clock that times how long the tip stays up at least; tests put in one that does not wait.
lyx::Clock& busyTipClock();
void setBusyTipClock(lyx::Clock* clock);

// Runs `work` off the GUI thread behind a tip with `text`, for at least `minimum`; returns when the tip closed.
void runBehindBusyTip(QWidget* parent, const QString& text, std::function<void()> work,
    std::chrono::milliseconds minimum = std::chrono::milliseconds(0));

} // namespace devicelist
