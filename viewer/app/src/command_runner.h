// Runs a call into the viewer logic on a worker thread behind a modal, spinning busy tip.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace lyx {
class Clock;
}

class CommandRunner {
public:
    // A busy tip stays up at least this long, so it never just flickers.
    static constexpr int kMinimumTipMs = 200;

    CommandRunner(QWidget& parent, lyx::Clock& clock);

    // Shows the tip with `text` until `call` has returned on its worker; returns the call's result,
    // -1 when the tip was closed before the worker finished.
    int run(const QString& text, std::function<int()> call);

private:
    QWidget& parent_;
    lyx::Clock& clock_;
};
