// The IP dialog of one GigE Vision camera: checks the entry, changes the address behind a busy tip, reports.
#pragma once

#include "dialogkit/cbasedialog.h"

#include <memory>

class DeviceListService;
class IPConfigWidget;

class IpConfigDlg : public CBaseDialog {
    Q_OBJECT
public:
    IpConfigDlg(DeviceListService& service, QString camId, QWidget* parent);
    ~IpConfigDlg() override;

    void centerWidget(QWidget* contentArea) override;
    int SetCameraIP(QString ip, QString mask, QString gateway, bool isStatic);
    IPConfigWidget* form() const { return m_widget.get(); }
    const QString& cameraId() const { return m_camId; }
    // The camera left the device list: the dialog closes, once the change or box under way has ended.
    void cameraGone();

public slots:
    void on_okBtnClicked();
    void on_cancelClicked();

private:
    void showMessage(const QString& text, int level);
    // An entry the dialog sends nothing for: the reason in a box and under the fields.
    void refuse(const QString& text);

    DeviceListService& m_service;
    QString m_camId;
    // Inside on_okBtnClicked, whose boxes and busy tip run loops of their own over the dialog.
    bool m_busy = false;
    bool m_gone = false;
    std::unique_ptr<IPConfigWidget> m_widget;
};
