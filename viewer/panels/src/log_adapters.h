// Listener adapters of the log page: each business-logic notification becomes a Qt signal.
#pragma once

#include "log_texts.h"
#include "viewerlogic/listener_interfaces.h"

#include <QObject>
#include <QString>

class MyLoggerUpdate : public QObject, public ZuvozaVuv3::ILoggerUpdate {
    Q_OBJECT

public:
    void OnUpdate(std::string source, std::string level, std::string& message) override
    {
        emit LoggerUpdate(panels::textOfBytes(source), panels::textOfBytes(level), panels::textOfBytes(message));
    }

signals:
    void LoggerUpdate(QString id, QString level, QString message);
};
