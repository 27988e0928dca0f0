// The log window: the business logic's display records in a filterable, sortable, exportable table.
#pragma once

#include "dialogkit/cbasedialog.h"
#include "logdialog_export.h"

class LogInterface;

class LOGDIALOG_EXPORT LogDialog : public CBaseDialog {
public:
    explicit LogDialog(QWidget* parent = nullptr);
    ~LogDialog() override;

    LogInterface* page() const { return logInterface; }
    void centerWidget(QWidget* contentArea) override;

private:
    LogInterface* logInterface;
};
