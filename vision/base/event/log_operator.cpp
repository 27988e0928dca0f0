// The log operator and the generators that write to the one operator of the process.
#include "visionbasics/kwo_log_operator.h"

#include <QThread>
#include <QTime>

KwoLogOperator::KwoLogOperator(QObject* parent)
    : QObject(parent)
{
}

// Writes a setter and a getter for one flag, both under the operator's mutex, so that any thread
// may switch the output while others are logging.
#define VISIONBASE_LOCKED_FLAG(setter, getter, field)                                                                  \
    void KwoLogOperator::setter(bool on)                                                                               \
    {                                                                                                                  \
        std::lock_guard lock(mutex_);                                                                                  \
        field = on;                                                                                                    \
    }                                                                                                                  \
    bool KwoLogOperator::getter() const                                                                                \
    {                                                                                                                  \
        std::lock_guard lock(mutex_);                                                                                  \
        return field;                                                                                                  \
    }
VISIONBASE_LOCKED_FLAG(setEnabled, enabled, enabled_)
VISIONBASE_LOCKED_FLAG(enableTimeStamp, timeStampEnabled, timeStamp_)
VISIONBASE_LOCKED_FLAG(enableThreadID, threadIDEnabled, threadId_)
#undef VISIONBASE_LOCKED_FLAG

#define VISIONBASE_LOCKED_MASK(Name, Key, field)                                                                       \
    void KwoLogOperator::enable##Name##Output(Key key, bool on)                                                        \
    {                                                                                                                  \
        std::lock_guard lock(mutex_);                                                                                  \
        field[key] = on;                                                                                               \
    }                                                                                                                  \
    bool KwoLogOperator::is##Name##OutputEnabled(Key key) const                                                        \
    {                                                                                                                  \
        std::lock_guard lock(mutex_);                                                                                  \
        return field.value(key, false);                                                                                \
    }                                                                                                                  \
    void KwoLogOperator::set##Name##OutputMask(const QMap<Key, bool>& mask)                                            \
    {                                                                                                                  \
        std::lock_guard lock(mutex_);                                                                                  \
        field = mask;                                                                                                  \
    }                                                                                                                  \
    void KwoLogOperator::get##Name##OutputMask(QMap<Key, bool>& mask) const                                            \
    {                                                                                                                  \
        std::lock_guard lock(mutex_);                                                                                  \
        mask = field;                                                                                                  \
    }
VISIONBASE_LOCKED_MASK(Level, MessageLevel, levels_)
VISIONBASE_LOCKED_MASK(Class, int, classes_)
#undef VISIONBASE_LOCKED_MASK

QString KwoLogOperator::getLevelString(int level) const
{
    // The colon belongs to the text, so writeInfo adds just a space after it. A number outside the
    // known levels gives an empty text, and the record is then written without a level name.
    switch (level) {
    case DebugInfo:
        return tr("DebugInfo:");
    case Info:
        return tr("Info:");
    case Warning:
        return tr("Warnning:");
    case Error:
        return tr("Error:");
    case FatalError:
        return tr("FatalError:");
    default:
        return QString();
    }
}

QString KwoLogOperator::getClassString(int) const
{
    return QString();
}

QString KwoLogOperator::getTimeString() const
{
    // Local time of day with milliseconds and no date, for example [14:05:09.120].
    return QStringLiteral("[%1]").arg(QTime::currentTime().toString(Qt::ISODateWithMs));
}

QString KwoLogOperator::getThreadIDString() const
{
    // Qt returns the thread id as an opaque handle, so it goes through an integer of pointer size
    // before it can be printed in decimal. The system may reuse an id after a thread ends.
    return QStringLiteral("(%1)").arg(static_cast<qint64>(reinterpret_cast<quintptr>(QThread::currentThreadId())));
}

// Filters first and formats afterwards, so a message that is switched off costs no time or thread
// text. The record is built and emitted on the calling thread.
void KwoLogOperator::writeInfo(int level, int messageClass, const QString& first, const QString& second)
{
    // Copies of the two flags, taken under the same lock as the filter, so one record is built
    // from one consistent state even if another thread changes the settings meanwhile.
    bool stamp = false, thread = false;
    {
        // The block ends the lock before the signal is emitted. A directly connected receiver may
        // call the locked setters or log again; with the lock still held, it would wait for its
        // own thread.
        std::lock_guard lock(mutex_);
        // Three conditions must hold together: the operator is on, the level is on and the class
        // is on. A level or class without an entry in its mask counts as off, so a new class stays
        // silent until it is enabled.
        if (!enabled_ || !levels_.value(static_cast<MessageLevel>(level), false)
            || !classes_.value(messageClass, false))
            return;
        stamp = timeStamp_;
        thread = threadId_;
    }
    QString line;
    if (stamp)
        line += getTimeString();
    if (thread)
        line += getThreadIDString();
    // With both stamps on, Info, first "load" and second "done" give a line such as
    // [14:05:09.120](4711)Info: load done. The separating spaces are added even when a text is
    // empty.
    line += getLevelString(level) + QLatin1Char(' ') + getClassString(messageClass) + first + QLatin1Char(' ') + second;
    // The level goes along as a number, so receivers can sort records without parsing the line.
    emit createRecord(level, line);
}

KwoLogOperator* KwoLogGeneratorPrivate::getOperator()
{
    // Created on the first call and shared by all generators, so switches and masks set on it
    // apply to the whole process. It belongs to the thread that makes this first call.
    static KwoLogOperator op;
    return &op;
}

void KwoLogGeneratorPrivate::writeInfo(int level, int messageClass, const QString& first, const QString& second)
{
    getOperator()->writeInfo(level, messageClass, first, second);
}

KwoLogGenerator::KwoLogGenerator()
    : d_(std::make_unique<KwoLogGeneratorPrivate>())
{
}

KwoLogGenerator::~KwoLogGenerator() = default;

void KwoLogGenerator::writeInfo(int level, int messageClass, const KwoString& first, const KwoString& second)
{
    // Both texts are converted before the operator checks its switches, so callers in tight loops
    // pay for the conversion even when the message is then dropped.
    d_->writeInfo(level, messageClass, QString::fromUtf8(first.toUtf8().constData()),
        QString::fromUtf8(second.toUtf8().constData()));
}
