// The busy-tip runner: a detached worker, the 200 ms minimum, and the queued close of the tip.
#include "command_runner.h"

#include "dialogkit/coperationtipwidget.h"
#include "lyx/clock.h"

#include <QPointer>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

CommandRunner::CommandRunner(QWidget& parent, lyx::Clock& clock)
    : parent_(parent)
    , clock_(clock)
{
}

int CommandRunner::run(const QString& text, std::function<int()> call)
{
    auto* tip = new COperationTipWidget(&parent_);
    tip->setRotatePixEnable(true);
    tip->setText(text);

    // The worker owns what it touches, so it stays valid even if the tip goes before the worker ends.
    auto result = std::make_shared<std::atomic<int>>(-1);
    std::thread([call = std::move(call), result, closer = tip->closer(), &clock = clock_] {
        using namespace std::chrono;
        const auto start = clock.now();
        result->store(call());
        const auto elapsed = duration_cast<milliseconds>(clock.now() - start);
        if (elapsed < milliseconds(kMinimumTipMs))
            clock.sleep_for(milliseconds(kMinimumTipMs) - elapsed);
        closer->close();
    }).detach();

    tip->exec();
    return result->load();
}
