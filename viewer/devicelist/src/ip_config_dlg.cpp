// The IP dialog: the conflict tip, the mask check, the change on a worker and the failure or partial-change report.
#include "ip_config_dlg.h"

#include "busy_tip.h"
#include "device_data_trans.h"
#include "devicelist/device_list_service.h"
#include "dialogkit/cmessagebox.h"
#include "dialogkit/coperationtipwidget.h"
#include "info_items.h"
#include "ip_config_widget.h"
#include "ip_rules.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <atomic>
#include <utility>

using namespace devicelist;

namespace {
// The facade's answer when the camera took the address but could not make it persistent.
constexpr int kIpChangedNotPersisted = -4;
constexpr std::chrono::milliseconds kMinimumBusyTip(200);
constexpr int kConflictTipMs = 2000;

QString translated(const char* text)
{
    return QCoreApplication::translate("IpConfigDlg", text);
}
} // namespace

IpConfigDlg::IpConfigDlg(DeviceListService& service, QString camId, QWidget* parent)
    : CBaseDialog(parent)
    , m_service(service)
    , m_camId(std::move(camId))
    , m_widget(std::make_unique<IPConfigWidget>(service, m_camId, nullptr))
{
    setIconHidden(true);
    QString title = translated("IP Config");
    setText(title);
    setButtonTypes(CBaseDialog::CloseButton);
    setAdjustDialogSizeEnable(false);
    connect(m_widget.get(), &IPConfigWidget::BtnOkClicked, this, &IpConfigDlg::on_okBtnClicked);
    connect(m_widget.get(), &IPConfigWidget::BtnCancelClicked, this, &IpConfigDlg::on_cancelClicked);
    connect(this, &CBaseDialog::onCloseButtonClicked, this, &IpConfigDlg::on_cancelClicked);
}

IpConfigDlg::~IpConfigDlg()
{
    // The form may sit in the content area's layout; it goes before the area does.
    m_widget.reset();
}

void IpConfigDlg::centerWidget(QWidget* contentArea)
{
    if (QLayout* layout = contentArea->layout()) {
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_widget.get());
    }
    // Enter in a field confirms as OK does. Set once the button is inside the dialog, or the dialog picks
    // the first button of its title bar as its default.
    if (auto* ok = m_widget->findChild<QPushButton*>("pushButton_OK"))
        ok->setDefault(true);
}

void IpConfigDlg::on_cancelClicked()
{
    close();
}

void IpConfigDlg::showMessage(const QString& text, int level)
{
    auto* box = new CMessageBox(level == CMessageBox::Error ? translated("Error") : translated("Warning"),
        QString("%1").arg(text), CMessageBox::MessageLevel(level), this);
    box->setButtonHidden(CMessageBox::ConfirmButton, true);
    box->setButtonText(CMessageBox::CancleButton, translated("Confirm"));
    box->exec();
}

void IpConfigDlg::refuse(const QString& text)
{
    m_widget->showRefusal(text);
    showMessage(text, CMessageBox::Error);
}

void IpConfigDlg::cameraGone()
{
    if (m_busy)
        m_gone = true;
    else
        close();
}

void IpConfigDlg::on_okBtnClicked()
{
    if (m_busy)
        return;
    // Closing now would delete the dialog under its own box or busy tip; it closes when this ends.
    struct Busy {
        IpConfigDlg& dialog;
        explicit Busy(IpConfigDlg& d)
            : dialog(d)
        {
            dialog.m_busy = true;
        }
        ~Busy()
        {
            dialog.m_busy = false;
            if (std::exchange(dialog.m_gone, false))
                dialog.close();
        }
    } busy(*this);
    const bool isStatic = !m_widget->isDhcpSelected();
    QString ip = m_widget->GetIp(), mask = m_widget->GetMask(), gateway = m_widget->GetGateway();
    if (!isStatic)
        ip.clear(), mask.clear(), gateway.clear();
    // After a key or paste the fields did not take, they do not show what the user typed.
    if (const QString refusal = isStatic ? m_widget->pendingRefusal() : QString(); !refusal.isEmpty()) {
        refuse(refusal);
        return;
    }
    ip = decimalAddress(ip), mask = decimalAddress(mask), gateway = decimalAddress(gateway);
    const QString card = DeviceDataTrans::cameraInfo(m_service, m_camId, kCamCard);
    if (!ip.isEmpty() && DeviceDataTrans::cardInfo(m_service, card, kCardIp) == ip) {
        auto* tip = new COperationTipWidget(this);
        QPixmap pixmap(":/IpStatus/resourceFile/IpStatus/Error.png");
        tip->setPixmap(pixmap);
        tip->setText(translated("IP conflict."));
        QTimer::singleShot(kConflictTipMs, tip, &COperationTipWidget::closeTip);
        tip->exec();
        return;
    }
    if (isStatic) {
        // A mask with gaps would give the camera no usable subnet.
        if (const QString reason = unusableMask(mask); !reason.isEmpty()) {
            refuse(translated("The subnet mask is not valid.") + "\n" + reason);
            return;
        }
        // The camera would take such an address and then be out of reach.
        if (const QString reason = unusableHostAddress(ip, mask); !reason.isEmpty()) {
            refuse(translated("No camera can use the IP address %1.").arg(ip) + "\n" + reason);
            return;
        }
        if (const QString reason = unusableGateway(gateway, ip, mask); !reason.isEmpty()) {
            refuse(translated("The camera cannot use the gateway %1.").arg(gateway) + "\n" + reason);
            return;
        }
    }
    const int result = SetCameraIP(ip, mask, gateway, isStatic);
    if (result == 0) {
        close();
    } else if (result == kIpChangedNotPersisted) {
        // The camera answers at the new address now, but goes back to its old one when restarted.
        showMessage(translated("The camera uses the new IP address, but could not store it: it returns to its previous "
                               "address when restarted."),
            CMessageBox::Warning);
        close();
    } else {
        showMessage(translated("Modify camera IP failed."), CMessageBox::Error);
    }
}

int IpConfigDlg::SetCameraIP(QString ip, QString mask, QString gateway, bool isStatic)
{
    auto result = std::make_shared<std::atomic<int>>(-1);
    runBehindBusyTip(
        this, translated("Camera IP configuration..."),
        [&service = m_service, result, id = m_camId.toStdString(), ip = ip.toStdString(), mask = mask.toStdString(),
            gateway = gateway.toStdString(),
            isStatic] { result->store(service.ModifyCameraIp(id, ip, mask, gateway, isStatic)); },
        kMinimumBusyTip);
    return result->load();
}
