// LogOutput: the instance made at load time, which accepts messages and keeps none.
#include "variantdata/log_output.h"

LogOutput* LogOutput::m_instance = nullptr;

namespace {
// Made when the library is loaded; the instance pointer is set by its constructor.
LogOutput loadedInstance;
} // namespace

LogOutput::LogOutput(QObject* parent)
    : QObject(parent)
{
    if (m_instance == nullptr)
        m_instance = this;
}

LogOutput::~LogOutput()
{
    if (m_instance == this)
        m_instance = nullptr;
}

LogOutput* LogOutput::getInstance()
{
    return m_instance;
}

void LogOutput::outPutMsg(const QString& msg)
{
    QMutexLocker lock(&mutex_);
    Q_UNUSED(msg);
}
