// The form of the IP dialog: static address or DHCP, the three address fields and their status icons.
#pragma once

#include <QWidget>

class DeviceListService;
class IPInput;
class QLabel;
class QPushButton;
class QRadioButton;

class IPConfigWidget : public QWidget {
    Q_OBJECT
public:
    IPConfigWidget(DeviceListService& service, QString camId, QWidget* parent);

    void GetRecommendedIpAddress(QString& ip, QString& mask, QString& gateway);
    void GetIpInfoFromBiz(QString& camIp, QString& camMask, QString& camGateway, QString& adapterIp,
        QString& adapterMask, QString& adapterGateway, QString& inSubnet);
    void ConfirmIpInfo();
    int CheckInputIpStatus();
    bool CheckInputMaskStatus();

    QString GetIp() const;
    QString GetMask() const;
    QString GetGateway() const;
    bool isStaticIpSelected() const;
    bool isDhcpSelected() const;
    // The first field's refusal that still stands (a key or paste it did not take), empty when none does.
    QString pendingRefusal() const;
    // The reason under the fields, until the next edit that leaves no refusal standing.
    void showRefusal(const QString& text);
    QString shownRefusal() const;

signals:
    void BtnOkClicked();
    void BtnCancelClicked();

public slots:
    void on_StaticIpClicked();
    void on_DhcpClicked();
    void on_ipInfoChanged(QString);

protected:
    void changeEvent(QEvent* event) override;

private:
    void buildForm();
    void retranslateUi();

    DeviceListService& m_service;
    QString m_camId;
    QRadioButton* m_static = nullptr;
    QRadioButton* m_dhcp = nullptr;
    QWidget* m_staticGroup = nullptr;
    IPInput* m_ip = nullptr;
    IPInput* m_mask = nullptr;
    IPInput* m_gateway = nullptr;
    QLabel* m_labels[3] {};
    QLabel* m_ipStatus = nullptr;
    QLabel* m_maskStatus = nullptr;
    QLabel* m_gatewayStatus = nullptr;
    QLabel* m_refusal = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};
