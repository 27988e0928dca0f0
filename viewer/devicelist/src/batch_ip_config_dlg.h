// The batch IP dialog: consecutive addresses for the cameras behind the ticked network adapters.
#pragma once

#include "dialogkit/cbasedialog.h"
#include "ip_rules.h"

#include <QStringList>
#include <map>
#include <vector>

class DeviceListService;
class IPInput;
class QLabel;
class QPushButton;
class QTableWidget;

class BatchIPConfigWidget : public QWidget {
    Q_OBJECT
public:
    BatchIPConfigWidget(DeviceListService& service, QStringList& camIds, QWidget* parent);

    QTableWidget* table() const { return m_table; }
    void setAdapterTicked(int row, bool ticked);
    // Cameras of the last run that kept their address, with the reason.
    QStringList lastFailures() const { return m_failures; }

signals:
    void widgetQuit();

public slots:
    void onApplyButtonClicked();
    void onInputTextChanged();

    // Why Apply may not send the plan, in the user's words; empty when it may.
    QString shownRefusal() const;

private:
    void buildForm();
    std::vector<devicelist::BatchAdapter> tickedAdapters() const;
    QString applyRefusal(const std::vector<devicelist::BatchAssignment>& plan) const;

    DeviceListService& m_service;
    std::map<QString, QStringList> m_adapterCameras;
    QTableWidget* m_table = nullptr;
    IPInput* m_ip = nullptr;
    IPInput* m_mask = nullptr;
    IPInput* m_gateway = nullptr;
    QPushButton* m_apply = nullptr;
    QLabel* m_refusal = nullptr;
    QPushButton* m_cancel = nullptr;
    QStringList m_failures;
};

class BatchIPConfigDlg : public CBaseDialog {
    Q_OBJECT
public:
    BatchIPConfigDlg(DeviceListService& service, QStringList& camIds, QWidget* parent);

    void centerWidget(QWidget* contentArea) override;
    BatchIPConfigWidget* form() const { return m_widget; }

private:
    BatchIPConfigWidget* m_widget;
};
