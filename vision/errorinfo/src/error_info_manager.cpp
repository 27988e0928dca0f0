// Message texts of result codes, looked up in the one table of code ranges.
#include "errorinfo/kwo_error_info_manager.h"

namespace {

// Turns a result code into text by scanning inclusive ranges generated from code_ranges.def; the
// first match wins, so overlapping entries would depend on their order.
struct CodeRange {
    long first;
    long last;
    const char* text;
};

constexpr CodeRange kRanges[] = {
#define ERRORINFO_RANGE(first, last, text) { first, last, text },
#include "code_ranges.def"
#undef ERRORINFO_RANGE
};

} // namespace

KwoErrorInfoManager::KwoErrorInfoManager() = default;
KwoErrorInfoManager::~KwoErrorInfoManager() = default;

QString KwoErrorInfoManager::GetErrorInfo(long code) const
{
    if (code == 0)
        return QString();
    for (const CodeRange& r : kRanges)
        if (code >= r.first && code <= r.last) {
            const QString text = QString::fromLatin1(r.text);
            // Arguments count from 1 at the range's first code: with first = 11200001, code
            // 11200005 gives 5.
            return text.contains(QLatin1String("%1")) ? text.arg(code - r.first + 1) : text;
        }
    return QStringLiteral("Unknown error %1.").arg(code);
}
