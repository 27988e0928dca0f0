// Translation of log records for display: the records themselves (filter, export) keep the logic's words.
#include "log_texts.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QVector>

namespace panels {
namespace {

// Turns log records into display text and leaves the records themselves alone. textOfBytes makes a
// QString from raw bytes, cutText shortens long text, and shownLevel and shownMessage look up
// translations under one shared context. The source strings are only marked with
// QT_TRANSLATE_NOOP, so each lookup happens at call time and follows the translator installed
// then. shownMessage receives a message that is already filled in: it matches it against patterns
// built from the same source strings, takes the variable parts out and puts them into the
// translated sentence.
const char* const kContext = "LogInterface";

// shownLevel compares a record's level with these words exactly, case included, so they must stay
// equal to the words the records carry.
const char* const kLevels[] = {
    QT_TRANSLATE_NOOP("LogInterface", "Info"),
    QT_TRANSLATE_NOOP("LogInterface", "Warning"),
    QT_TRANSLATE_NOOP("LogInterface", "Error"),
    QT_TRANSLATE_NOOP("LogInterface", "Deadly"),
};

// The messages the viewer logic writes; %1.. stand for the parts it fills in.
const char* const kMessages[] = {
    QT_TRANSLATE_NOOP("LogInterface", "Open camera success, cost time = %1"),
    QT_TRANSLATE_NOOP("LogInterface", "Open camera success..."),
    QT_TRANSLATE_NOOP("LogInterface", "Open camera failed, ret = %1"),
    QT_TRANSLATE_NOOP("LogInterface", "Open card success, cost time = %1"),
    QT_TRANSLATE_NOOP("LogInterface", "Failed to open the camera, errorcode = %1"),
    QT_TRANSLATE_NOOP("LogInterface", "Failed to open the camera. The camera is already open."),
    QT_TRANSLATE_NOOP("LogInterface", "Failed to open the camera, camera node map is NULL"),
    QT_TRANSLATE_NOOP("LogInterface", "Failed to open the card, card node map is NULL"),
    QT_TRANSLATE_NOOP("LogInterface", "Failed to close the camera. Handle is NULL."),
    QT_TRANSLATE_NOOP("LogInterface", "Close camera success!"),
    QT_TRANSLATE_NOOP("LogInterface", "Close camera failed, ret = %1"),
    QT_TRANSLATE_NOOP("LogInterface", "Close card success..."),
    QT_TRANSLATE_NOOP("LogInterface", "Close card failed, ret = %1"),
    QT_TRANSLATE_NOOP("LogInterface", "Camera is lost."),
    QT_TRANSLATE_NOOP("LogInterface", "Failed to GetNodeValue. nodeName = %1, message = %2"),
    QT_TRANSLATE_NOOP("LogInterface", "Failed to SetNodeValue. nodeName = %1, message = %2"),
    QT_TRANSLATE_NOOP("LogInterface", "Failed to GetIntNodeInfo. nodeName = %1, message = %2"),
    QT_TRANSLATE_NOOP("LogInterface", "Set %1 value failed, message = %2"),
    QT_TRANSLATE_NOOP("LogInterface", "Failed to get XML. Handle is NULL."),
    QT_TRANSLATE_NOOP("LogInterface", "Set camera ip failed, ip = %1, mask = %2, gateway = %3, ret = %4"),
    QT_TRANSLATE_NOOP("LogInterface", "Set camera image mode %1 failed!"),
    QT_TRANSLATE_NOOP("LogInterface", "Saving the camera parameters failed"),
    QT_TRANSLATE_NOOP("LogInterface", "Ip conflict.Please check if there are devices with the same IP address."),
    QT_TRANSLATE_NOOP("LogInterface", "Failed to start grab. The camera is grabbing."),
    QT_TRANSLATE_NOOP("LogInterface", "Failed to start grab, errorcode = %1"),
    QT_TRANSLATE_NOOP("LogInterface", "Start grab image..."),
    QT_TRANSLATE_NOOP("LogInterface", "Failed to stop grab."),
    QT_TRANSLATE_NOOP("LogInterface", "Stop grab image..."),
    QT_TRANSLATE_NOOP("LogInterface", "The frame id increment is not 1, pre id = %1, current id = %2, lost = %3"),
    QT_TRANSLATE_NOOP("LogInterface", "The frame id increment wrong, pre id = %1, current id = %2, lost = %3"),
    QT_TRANSLATE_NOOP("LogInterface", "Incomplete frame, frameId = %1"),
    QT_TRANSLATE_NOOP("LogInterface", "Failed to get image, errorcode = %1, frameId = %2"),
    QT_TRANSLATE_NOOP("LogInterface", "BatchNumber 0 holds no profile, one profile per buffer is assumed."),
};

// `source` points to a string literal and doubles as the translation key. Capture group n of
// `match` is the n-th marker by position, so a source text must number its markers in ascending
// order from %1.
struct Pattern {
    const char* source;
    QRegularExpression match;
};

// Each message as a pattern: its words literally, each %n as any text.
const QVector<Pattern>& patterns()
{
    // Built once, on the first call; the list keeps the order of kMessages.
    static const QVector<Pattern> all = [] {
        QVector<Pattern> list;
        static const QRegularExpression marker("%[1-9]");
        for (const char* source : kMessages) {
            const QString text = QString::fromLatin1(source);
            QString expression = "^";
            int at = 0;
            for (auto it = marker.globalMatch(text); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                // The fixed words are escaped so that a "." matches only a dot. For "Set %1 value
                // failed, message = %2" the first pass takes "Set " and moves `at` to 6, and the
                // second starts there with " value failed, message = ".
                expression += QRegularExpression::escape(text.mid(at, m.capturedStart() - at)) + "(.*)";
                at = m.capturedEnd();
            }
            // The words after the last marker. In a message without markers `at` is still 0, so
            // this is the whole text.
            expression += QRegularExpression::escape(text.mid(at)) + "$";
            // A filled-in part may contain line breaks; without this option "." would stop at them
            // and the message would stay untranslated.
            list.push_back({ source, QRegularExpression(expression, QRegularExpression::DotMatchesEverythingOption) });
        }
        return list;
    }();
    return all;
}

// The length of the well-formed UTF-8 sequence at `at`, 0 when the byte there starts none.
int sequenceAt(const std::string& bytes, size_t at)
{
    // Reading past the end yields 0, which no continuation range admits, so a sequence cut off by
    // the end of the input counts as malformed.
    const auto byte = [&](size_t i) { return i < bytes.size() ? uint8_t(bytes[i]) : 0; };
    const auto follows = [&](size_t i, uint8_t lo, uint8_t hi) { return byte(i) >= lo && byte(i) <= hi; };
    const uint8_t b = byte(at);
    if (b < 0x80)
        return 1;
    // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII characters.
    if (b >= 0xC2 && b <= 0xDF)
        return follows(at + 1, 0x80, 0xBF) ? 2 : 0;
    if (b >= 0xE0 && b <= 0xEF) {
        // The second byte has a narrower range after two lead bytes: 0xE0 needs at least 0xA0 to
        // rule out overlong forms, and 0xED at most 0x9F to rule out surrogates.
        const uint8_t lo = b == 0xE0 ? 0xA0 : 0x80, hi = b == 0xED ? 0x9F : 0xBF;
        return follows(at + 1, lo, hi) && follows(at + 2, 0x80, 0xBF) ? 3 : 0;
    }
    if (b >= 0xF0 && b <= 0xF4) {
        // In the same way 0xF0 needs at least 0x90, and 0xF4 at most 0x8F, which ends the range at
        // U+10FFFF.
        const uint8_t lo = b == 0xF0 ? 0x90 : 0x80, hi = b == 0xF4 ? 0x8F : 0xBF;
        return follows(at + 1, lo, hi) && follows(at + 2, 0x80, 0xBF) && follows(at + 3, 0x80, 0xBF) ? 4 : 0;
    }
    return 0;
}

} // namespace

// Well-formed bytes are gathered into a run and converted together when a bad byte or the end is
// reached. The bytes 41 FF 42 give "A", then "\xFF", then "B".
QString textOfBytes(const std::string& bytes)
{
    QString text;
    size_t run = 0; // start of the well-formed run being collected
    size_t at = 0;
    while (at < bytes.size()) {
        if (const int length = sequenceAt(bytes, at); length > 0) {
            at += size_t(length);
            continue;
        }
        text += QString::fromUtf8(bytes.data() + run, int(at - run));
        text += QStringLiteral("\\x") + QString::number(uint8_t(bytes[at]), 16).rightJustified(2, '0').toUpper();
        // Only the one bad byte is skipped, so the byte after it is examined afresh: C3 41 gives
        // "\xC3" followed by "A".
        run = ++at;
    }
    return text + QString::fromUtf8(bytes.data() + run, int(bytes.size() - run));
}

QString cutText(const QString& text, int most)
{
    if (text.size() <= most)
        return text;
    int keep = most;
    // A character outside the BMP is two code units: never keep half of one.
    if (keep > 0 && text.at(keep - 1).isHighSurrogate())
        --keep;
    // The count comes from `keep`, not `most`, so it stays right when a surrogate was dropped: 10
    // units cut at 4 report 6, or 7 if only 3 could be kept. The note comes on top of `most`.
    return text.left(keep) + QCoreApplication::translate(kContext, "... (%1 more characters)").arg(text.size() - keep);
}

QString shownLevel(const QString& level)
{
    for (const char* known : kLevels)
        if (level == QLatin1String(known))
            return QCoreApplication::translate(kContext, known);
    return level;
}

QString shownMessage(const QString& message)
{
    // The first pattern that matches decides, in the order of kMessages.
    for (const Pattern& p : patterns()) {
        const QRegularExpressionMatch m = p.match.match(message);
        if (!m.hasMatch())
            continue;
        // One pass over the translation: a filled-in part that holds "%2" itself stays as it is.
        const QString translated = QCoreApplication::translate(kContext, p.source);
        static const QRegularExpression marker("%([1-9])");
        QString shown;
        int at = 0;
        for (auto it = marker.globalMatch(translated); it.hasNext();) {
            const QRegularExpressionMatch part = it.next();
            // The marker's number selects the capture, so a translation may reorder the parts.
            // With "Set Gain value failed, message = busy", %1 gives "Gain" and %2 gives "busy"
            // wherever they stand.
            shown += translated.mid(at, part.capturedStart() - at) + m.captured(part.captured(1).toInt());
            at = part.capturedEnd();
        }
        return shown + translated.mid(at);
    }
    return message;
}

} // namespace panels
