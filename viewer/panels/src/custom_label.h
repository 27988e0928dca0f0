// One item of the status bar: name, colon, value and unit, with misleading values shown as "---".
#pragma once

#include "statusbar_export.h"

#include <QLabel>

class STATUSBAR_EXPORT CustomLabel : public QLabel {
    Q_OBJECT

public:
    CustomLabel(QString name, QString value, QString suffix, QWidget* parent = nullptr);

    void setName(QString name);
    void setValue(QString value);
    void setSuffix(QString suffix);
    // Only stored: the text changes at the next name, value or unit.
    void setAcqStatus(QString status) { acqStatus = std::move(status); }
    QString getName() const { return name; }
    void updateText();

private:
    QString name;
    QString value;
    QString suffix;
    QString acqStatus;
};
