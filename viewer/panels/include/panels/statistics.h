// The statistics dialog: counters and rates of every opened camera in one table.
#pragma once

#include "dialogkit/cbasedialog.h"
#include "statistics_export.h"

class StatusTable;

class STATISTICS_EXPORT Statistics : public CBaseDialog {
public:
    explicit Statistics(QWidget* parent = nullptr);
    ~Statistics() override;

    StatusTable* table() const { return statusTable; }
    void centerWidget(QWidget* contentArea) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    StatusTable* statusTable;
};
