// The process-wide log channel: messages filtered by level and class, formatted, emitted as lines.
#pragma once

#include "variantdata/kwo_string.h"
#include "visionbasics_export.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <memory>
#include <mutex>

class VISIONBASICS_EXPORT KwoLogOperator : public QObject {
    Q_OBJECT
public:
    enum MessageLevel : int { DebugInfo = 0, Info = 1, Warning = 2, Error = 3, FatalError = 4 };

    explicit KwoLogOperator(QObject* parent = nullptr);

    void setEnabled(bool on);
    bool enabled() const;
    void enableTimeStamp(bool on);
    bool timeStampEnabled() const;
    void enableThreadID(bool on);
    bool threadIDEnabled() const;
    void enableLevelOutput(MessageLevel level, bool on);
    bool isLevelOutputEnabled(MessageLevel level) const;
    void enableClassOutput(int messageClass, bool on);
    bool isClassOutputEnabled(int messageClass) const;
    void setLevelOutputMask(const QMap<MessageLevel, bool>& mask);
    void getLevelOutputMask(QMap<MessageLevel, bool>& mask) const;
    void setClassOutputMask(const QMap<int, bool>& mask);
    void getClassOutputMask(QMap<int, bool>& mask) const;

    QString getLevelString(int level) const;
    QString getClassString(int messageClass) const;
    QString getTimeString() const;
    QString getThreadIDString() const;

    // Emits createRecord with the finished line when the operator, the level and the class are all
    // enabled; the line is made and emitted outside the lock, so receivers may call back.
    void writeInfo(int level, int messageClass, const QString& first, const QString& second);

signals:
    void createRecord(int level, QString info);

private:
    mutable std::mutex mutex_;
    bool enabled_ = false;
    bool timeStamp_ = false;
    bool threadId_ = false;
    QMap<MessageLevel, bool> levels_;
    QMap<int, bool> classes_;
};

class VISIONBASICS_EXPORT KwoLogGeneratorPrivate {
public:
    static KwoLogOperator* getOperator();
    void writeInfo(int level, int messageClass, const QString& first, const QString& second);
};

class VISIONBASICS_EXPORT KwoLogGenerator {
public:
    KwoLogGenerator();
    ~KwoLogGenerator();
    KwoLogGenerator(const KwoLogGenerator&) = delete;
    KwoLogGenerator& operator=(const KwoLogGenerator&) = delete;

    void writeInfo(int level, int messageClass, const KwoString& first, const KwoString& second);

private:
    std::unique_ptr<KwoLogGeneratorPrivate> d_;
};
