// LogOutput: the process-wide message entry point of the library, which keeps no log.
#pragma once

#include "variantdata_export.h"

#include <QMutex>
#include <QObject>
#include <QString>

class VARIANTDATA_EXPORT LogOutput : public QObject {
    Q_OBJECT

public:
    explicit LogOutput(QObject* parent = nullptr);
    ~LogOutput() override;

    // The instance made when the library was loaded; it lives until the process ends.
    static LogOutput* getInstance();
    // Accepts the message and does nothing with it.
    void outPutMsg(const QString& msg);

private:
    static LogOutput* m_instance;
    QMutex mutex_;
};
