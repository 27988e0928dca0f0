// KwoOperator::runTime: run events around run(), the error text, the duration text and "runTime".
#include "errorinfo/kwo_error_info_manager.h"
#include "lyx/clock.h"
#include "variantdata/variantdata.h"
#include "visionbasics/kwo_operator.h"
#include "visioncommon/vision_result_codes.h"

#include <chrono>

namespace {

// Milliseconds with six decimals, trailing zeros and a bare point dropped: 12.5ms, 3ms, 100ms.
KwoString durationText(double ms)
{
    QString text = QStringLiteral("%1").arg(ms, 0, 'f', 6);
    while (text.contains(QLatin1Char('.')) && text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return KwoString((text + QStringLiteral("ms")).toUtf8().constData());
}

} // namespace

long KwoOperator::runTime()
{
    error_ = KwoString("");
    timespan_ = KwoString("");
    emiter_.emitSignal(KwoString("startRun"));
    lyx::Clock& clock = clock_ ? *clock_ : lyx::Clock::steady();
    const auto start = clock.now();
    long code = 0;
    // A tool's exception must not unwind through the host's run loop: it becomes a failed run.
    try {
        code = run();
    } catch (...) {
        code = VisionCode::ExceptionCaught;
    }
    const double ms = std::chrono::duration<double, std::milli>(clock.now() - start).count();
    error_ = KwoString(KwoErrorInfoManager().GetErrorInfo(code).toUtf8().constData());
    emiter_.emitSignal(KwoString("finishRun"));
    emiter_.emitSignal(KwoString(code != 0 ? "statusNG" : "statusOK"));
    timespan_ = durationText(ms);
    if (outputs_.length() > 0) {
        KwoVariable last = outputs_[outputs_.length() - 1];
        if (last.name() == KwoString("runTime")) {
            last.setValid(true);
            last.setValue(KwoVariant(ms));
        }
    }
    return code;
}
