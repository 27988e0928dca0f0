// The IP dialog's form: the proposal at opening and the advice icons while the user types.
#include "ip_config_widget.h"

#include "device_data_trans.h"
#include "info_items.h"
#include "ip_input.h"
#include "ip_rules.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace devicelist;

namespace {

const char* const kFieldStyle = "IPInput{border: 1px solid rgba(15,22,39,30%); border-radius: 4px;}"
                                "IPInput:disabled{background: #F3F3F4; color: rgba(15,22,39,30%);}";
const char* const kButtonStyle
    = "QPushButton{background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #FFFFFF, stop:1 #E6E6E6);"
      "border: 1px solid rgba(15,22,39,20%); border-radius: 4px;}"
      "QPushButton:hover, QPushButton:pressed{border: 1px solid rgba(75,210,149,1);}";
const char* const kRadioStyle
    = "QRadioButton::indicator{width: 20px; height: 20px;}"
      "QRadioButton::indicator:checked{image: url(:/RadioButton/resourceFile/RadioButton/On_normal.png);}"
      "QRadioButton::indicator:checked:hover{image: url(:/RadioButton/resourceFile/RadioButton/On_active.png);}"
      "QRadioButton::indicator:checked:pressed{image: url(:/RadioButton/resourceFile/RadioButton/On_selected.png);}"
      "QRadioButton::indicator:unchecked{image: url(:/RadioButton/resourceFile/RadioButton/Off_normal.png);}"
      "QRadioButton::indicator:unchecked:hover{image: url(:/RadioButton/resourceFile/RadioButton/Off_active.png);}"
      "QRadioButton::indicator:unchecked:pressed{image: "
      "url(:/RadioButton/resourceFile/RadioButton/Off_selected.png);}";

// Both members point at static literals. A null image stands for no icon, and the tip is the
// English source text that showStatus translates when it shows it.
struct StatusLook {
    const char* image;
    const char* tip;
};
// Icon and tool tip per IP status; status 0 clears the icon and keeps the tip.
#define IP_STATUS_LOOKS(X)                                                                                             \
    X(kIpConflict, ":/IpStatus/resourceFile/IpStatus/Warnning.png",                                                    \
        "The entered IP address for the camera conflicts with the addresses of other devices in the local area "       \
        "network. It is recommended to enter it again.")                                                               \
    X(kIpOtherSegment, ":/IpStatus/resourceFile/IpStatus/Error.png",                                                   \
        "The entered IP address for the camera is not in the same network segment as the local network interface. "    \
        "It is recommended to enter it again.")                                                                        \
    X(kIpIncorrect, ":/IpStatus/resourceFile/IpStatus/Error.png",                                                      \
        "The entered camera IP address is incorrect. It is recommended to enter it again.")

// Expands IP_STATUS_LOOKS into one case per status, so the look of a new status needs only a new
// entry in that list. A status without an entry, such as kIpOk, falls to the default and yields
// null pointers, which showStatus takes as no icon.
StatusLook lookOf(int status)
{
    switch (status) {
#define X(status, image, tip)                                                                                          \
    case status:                                                                                                       \
        return { image, tip };
        IP_STATUS_LOOKS(X)
#undef X
    default:
        return { nullptr, nullptr };
    }
}

const char* const kMaskTip = "The entered gateway is not in the same network segment as the local gateway. It is "
                             "recommended to enter it again.";
const char* const kBadMaskTip = "The entered mask is not a valid subnet mask. It is recommended to enter it again.";

// A null image returns before the tip is read, so the null tip from lookOf never reaches
// translate().
void showStatus(QLabel* label, const char* image, const char* tip)
{
    if (image == nullptr) {
        label->clear();
        return;
    }
    label->setPixmap(QPixmap(image));
    label->setToolTip(QCoreApplication::translate("IPConfigWidget", tip));
}

} // namespace

// The service is held by reference and asked again at every check, so it has to outlive the form.
// buildForm comes first because the connections and the proposal need its widgets.
IPConfigWidget::IPConfigWidget(DeviceListService& service, QString camId, QWidget* parent)
    : QWidget(parent)
    , m_service(service)
    , m_camId(std::move(camId))
{
    buildForm();
    connect(m_ok, &QPushButton::clicked, this, &IPConfigWidget::BtnOkClicked);
    connect(m_cancel, &QPushButton::clicked, this, &IPConfigWidget::BtnCancelClicked);
    // clicked fires for the user's choice, not for setChecked, so the preselection in buildForm
    // calls no slot; the group is enabled by default, which fits the checked static button.
    connect(m_static, &QRadioButton::clicked, this, &IPConfigWidget::on_StaticIpClicked);
    connect(m_dhcp, &QRadioButton::clicked, this, &IPConfigWidget::on_DhcpClicked);
    QString ip, mask, gateway;
    // A string that is no full dotted address is ignored by IPInput::setText, so its fields then
    // stay blank instead of showing a part of it.
    GetRecommendedIpAddress(ip, mask, gateway);
    m_ip->setText(ip);
    m_mask->setText(mask);
    m_gateway->setText(gateway);
    // Connected only now, so the proposal shows no status icons.
    for (IPInput* field : { m_ip, m_mask, m_gateway }) {
        // IPInput passes on the textChanged of its four octet fields, so this slot runs once for
        // each octet that changes: pasting a whole address can run it four times, the first times
        // on a half-replaced address.
        connect(field, &QLineEdit::textChanged, this, &IPConfigWidget::on_ipInfoChanged);
        connect(field, &IPInput::inputRefused, this, &IPConfigWidget::showRefusal);
    }
}

void IPConfigWidget::buildForm()
{
    setObjectName("IPConfigWidget");
    resize(462, 241);
    setStyleSheet(QString("#IPConfigWidget{background: rgb(240, 240, 240);}") + kRadioStyle);
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* top = new QWidget(this);
    top->setObjectName("widget_2");
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setSpacing(6);
    topLayout->setContentsMargins(11, 11, 11, 11);
    // Both radio buttons have the same parent, which makes Qt treat them as one exclusive pair;
    // moving one into another parent would let both be checked.
    m_static = new QRadioButton(top);
    m_static->setObjectName("radioButton_staticIP");
    m_static->setChecked(true);
    topLayout->addWidget(m_static);

    m_staticGroup = new QWidget(top);
    m_staticGroup->setObjectName("widget_staticIp");
    auto* groupLayout = new QVBoxLayout(m_staticGroup);
    groupLayout->setContentsMargins(30, 0, 0, 0);
    auto* grid = new QGridLayout();
    grid->setSpacing(6);
    groupLayout->addLayout(grid);
    // The name arrays and pointer arrays run in step: row 0 is the IP, row 1 the mask, row 2 the
    // gateway. retranslateUi relies on the same order when it labels m_labels[0] to m_labels[2].
    const char* labelNames[] = { "label", "label_2", "label_3" };
    const char* fieldNames[] = { "lineEdit_ip", "lineEdit_mask", "lineEdit_gateway" };
    const char* statusNames[] = { "label_ipStatus", "label_maskStatus", "label_gatewayStatus" };
    IPInput** fields[] = { &m_ip, &m_mask, &m_gateway };
    QLabel** statuses[] = { &m_ipStatus, &m_maskStatus, &m_gatewayStatus };
    for (int row = 0; row < 3; ++row) {
        m_labels[row] = new QLabel(m_staticGroup);
        m_labels[row]->setObjectName(labelNames[row]);
        auto* field = new IPInput(m_staticGroup);
        field->setObjectName(fieldNames[row]);
        field->setMinimumHeight(28);
        field->setStyleSheet(kFieldStyle);
        *fields[row] = field;
        auto* status = new QLabel(m_staticGroup);
        status->setObjectName(statusNames[row]);
        status->setMinimumSize(28, 28);
        *statuses[row] = status;
        grid->addWidget(m_labels[row], row, 0);
        grid->addWidget(field, row, 1);
        grid->addWidget(status, row, 2);
    }
    m_ip->setFrame(false);
    m_refusal = newRefusalLine(m_staticGroup);
    groupLayout->addWidget(m_refusal);
    topLayout->addWidget(m_staticGroup);
    m_dhcp = new QRadioButton(top);
    m_dhcp->setObjectName("radioButton_dhcp");
    topLayout->addWidget(m_dhcp);
    layout->addWidget(top, 9);

    auto* bar = new QWidget(this);
    bar->setObjectName("widget");
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QString("#widget{background: white; border-radius: 5px;}") + kButtonStyle);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setSpacing(16);
    barLayout->setContentsMargins(16, 8, 16, 8);
    barLayout->addStretch();
    m_ok = new QPushButton(bar);
    m_ok->setObjectName("pushButton_OK");
    m_cancel = new QPushButton(bar);
    m_cancel->setObjectName("pushButton_Cancel");
    for (QPushButton* b : { m_ok, m_cancel }) {
        b->setFixedSize(80, 30);
        barLayout->addWidget(b);
    }
    layout->addWidget(bar, 1);
    // Has to stay last: it writes through pointers that are null until the code above has run.
    retranslateUi();
}

void IPConfigWidget::retranslateUi()
{
    auto tr = [](const char* text) { return QCoreApplication::translate("IPConfigWidget", text); };
    setWindowTitle(tr("IPConfigWidget"));
    m_static->setText(tr("Static IP"));
    m_labels[0]->setText(tr("IP"));
    m_labels[1]->setText(tr("Mask"));
    m_labels[2]->setText(tr("Gateway"));
    m_dhcp->setText(tr("DHCP"));
    m_ok->setText(tr("OK"));
    m_cancel->setText(tr("Cancel"));
    // An empty text replaces whatever a label shows, pixmaps included, so status icons vanish here
    // until the next ConfirmIpInfo sets them again.
    for (QLabel* status : { m_ipStatus, m_maskStatus, m_gatewayStatus })
        status->setText(QString());
}

void IPConfigWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QWidget::changeEvent(event);
}

// Reads everything afresh from the service, so a check made while the user types follows the
// service's current data on camera and card. The card's values are found through the camera's
// kCamCard entry, which is why that is read before any cardInfo call.
void IPConfigWidget::GetIpInfoFromBiz(QString& camIp, QString& camMask, QString& camGateway, QString& adapterIp,
    QString& adapterMask, QString& adapterGateway, QString& inSubnet)
{
    camIp = DeviceDataTrans::cameraInfo(m_service, m_camId, kCamIp);
    camMask = DeviceDataTrans::cameraInfo(m_service, m_camId, kCamMask);
    camGateway = DeviceDataTrans::cameraInfo(m_service, m_camId, kCamGateway);
    const QString card = DeviceDataTrans::cameraInfo(m_service, m_camId, kCamCard);
    adapterIp = DeviceDataTrans::cardInfo(m_service, card, kCardIp);
    adapterMask = DeviceDataTrans::cardInfo(m_service, card, kCardMask);
    adapterGateway = DeviceDataTrans::cardInfo(m_service, card, kCardGateway);
    inSubnet = DeviceDataTrans::cameraInfo(m_service, m_camId, kCamInSubnet);
}

void IPConfigWidget::GetRecommendedIpAddress(QString& ip, QString& mask, QString& gateway)
{
    QString camIp, camMask, camGateway, adapterIp, adapterMask, adapterGateway, inSubnet;
    GetIpInfoFromBiz(camIp, camMask, camGateway, adapterIp, adapterMask, adapterGateway, inSubnet);
    if (inSubnet == "1") {
        ip = camIp, mask = camMask, gateway = camGateway;
        return;
    }
    ip = proposedCameraIp(adapterIp);
    mask = adapterMask;
    gateway = adapterGateway;
}

// Judges the IP and mask as typed against the card's address and mask; the result is an IpStatus
// carried as int, ready for lookOf.
int IPConfigWidget::CheckInputIpStatus()
{
    QString camIp, camMask, camGateway, adapterIp, adapterMask, adapterGateway, inSubnet;
    GetIpInfoFromBiz(camIp, camMask, camGateway, adapterIp, adapterMask, adapterGateway, inSubnet);
    return checkIpStatus(m_ip->text(), m_mask->text(), adapterIp, adapterMask);
}

// True means the mask differs from the card's, not that it is fine. Texts are compared, so a mask
// still being typed, such as "255.255..", counts as different.
bool IPConfigWidget::CheckInputMaskStatus()
{
    QString camIp, camMask, camGateway, adapterIp, adapterMask, adapterGateway, inSubnet;
    GetIpInfoFromBiz(camIp, camMask, camGateway, adapterIp, adapterMask, adapterGateway, inSubnet);
    return m_mask->text() != adapterMask;
}

// Recomputes the icons for IP and mask from the current fields and service data alone, so it can
// be called again at any time once the form is built. It only advises: no field or button is
// locked by the result.
void IPConfigWidget::ConfirmIpInfo()
{
    const StatusLook look = lookOf(CheckInputIpStatus());
    showStatus(m_ipStatus, look.image, look.tip);
    // A mask with gaps is no mask at all; a differing one only advises.
    if (!isContiguousMask(m_mask->text()))
        showStatus(m_maskStatus, ":/IpStatus/resourceFile/IpStatus/Error.png", kBadMaskTip);
    else
        showStatus(
            m_maskStatus, CheckInputMaskStatus() ? ":/IpStatus/resourceFile/IpStatus/Warnning.png" : nullptr, kMaskTip);
}

void IPConfigWidget::on_ipInfoChanged(QString)
{
    // The slot's argument goes unused because it holds the text of a single octet; the checks read
    // the joined fields instead.
    ConfirmIpInfo();
    // An edit in one field must not wipe the reason while another field still has a refusal open.
    if (pendingRefusal().isEmpty())
        m_refusal->clear();
}

QString IPConfigWidget::pendingRefusal() const
{
    // Looks from top to bottom, so with refusals in both mask and gateway the mask's is returned.
    for (const IPInput* field : { m_ip, m_mask, m_gateway }) {
        if (!field->refusal().isEmpty())
            return field->refusal();
    }
    return QString();
}

void IPConfigWidget::showRefusal(const QString& text)
{
    m_refusal->setText(text);
}

QString IPConfigWidget::shownRefusal() const
{
    return m_refusal->text();
}

void IPConfigWidget::on_StaticIpClicked()
{
    m_staticGroup->setEnabled(true);
}

void IPConfigWidget::on_DhcpClicked()
{
    // Disabling keeps the typed texts, so going back to the static choice brings them back. GetIp,
    // GetMask and GetGateway still return them under DHCP, so callers have to ask
    // isStaticIpSelected or isDhcpSelected as well.
    m_staticGroup->setEnabled(false);
}

QString IPConfigWidget::GetIp() const
{
    // The text as typed, not checked: empty octets leave bare dots, so a blank field reads "..."
    // and never as an empty string.
    return m_ip->text();
}

QString IPConfigWidget::GetMask() const
{
    return m_mask->text();
}

QString IPConfigWidget::GetGateway() const
{
    return m_gateway->text();
}

bool IPConfigWidget::isStaticIpSelected() const
{
    return m_static->isChecked();
}

bool IPConfigWidget::isDhcpSelected() const
{
    return m_dhcp->isChecked();
}
