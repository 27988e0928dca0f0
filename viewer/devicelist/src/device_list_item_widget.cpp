// The camera row: state icon and button faces from the camera's state, hover buttons, connect and IP requests.
#include "device_list_item_widget.h"

#include "device_list_item_edit_widget.h"
#include "devicelist/device_list_service.h"
#include "info_items.h"
#include "sheet_polish_reuse.h"
#include "transparent_updates.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOption>

using namespace devicelist;

namespace {

constexpr int kStateIcon = 24;

QString buttonFaces(const QString& selector, const QString& group)
{
    return QString("%1{background: transparent; border-image: url(:/%2/resourceFile/%2/Normal.png);}"
                   "%1:hover{border-image: url(:/%2/resourceFile/%2/Hover.png);}"
                   "%1:pressed{border-image: url(:/%2/resourceFile/%2/Click.png);}")
        .arg(selector, group);
}

} // namespace

QString deviceRowStyleSheet()
{
    // One sheet on the tree for every row: a sheet per row widget costs a style of its own per row. The hover
    // buttons match only once first shown: faces of buttons that stay hidden cost a seventh of a fill.
    // Selectors name the widgets by id: a descendant selector ending in a class is tried on every widget of
    // every row, up through all its ancestors. A row and its name match no rule at all: the row's selection colour
    // is its hover buttons' palette, and its name and stack paint no background of their own anyway.
    return QString(
               "#label_state{background: transparent;}"
               "NameDefineLineEdit#lineEdit{border: 1px solid rgba(75,210,149,1); background-color: rgb(255, 255, "
               "255);}"
               "#DeviceListTLHeadWidgetClass, #lbName, #btnSetting, #btnRefresh"
               "{background-color: rgba(255, 255, 255, 0);}"
               "#btnRefresh{border-image: url(:/PushButton_Refresh/resourceFile/PushButton_Refresh/normal.png);}"
               "#btnRefresh:hover{border-image: url(:/PushButton_Refresh/resourceFile/PushButton_Refresh/hover.png);}"
               "#btnRefresh:pressed{border-image: url(:/PushButton_Refresh/resourceFile/PushButton_Refresh/click.png);}"
               "#btnRefresh:disabled"
               "{border-image: url(:/PushButton_Refresh/resourceFile/PushButton_Refresh/disable.png);}")
        + buttonFaces("#pushButton_ip[shown=\"true\"]", "PushButton_IP")
        + buttonFaces("#pushButton_connect[shown=\"true\"][face=\"connect\"]", "PushButton_Connect")
        + buttonFaces("#pushButton_connect[shown=\"true\"][face=\"disconnect\"]", "PushButton_DisConnect");
}

QPixmap resourcePixmap(const QString& path)
{
    // Keyed by path alone: a resource never changes, and loading by path asks the file time every time.
    QPixmap pixmap;
    if (!QPixmapCache::find(path, &pixmap) && pixmap.load(path))
        QPixmapCache::insert(path, pixmap);
    return pixmap;
}

namespace {

void repolish(QPushButton* button)
{
    // A changed property takes effect only once the button is polished again; a new button's first polish
    // reads it anyway.
    if (!button->testAttribute(Qt::WA_WState_Polished))
        return;
    button->style()->unpolish(button);
    button->style()->polish(button);
}

} // namespace

void setConnectButtonFace(QPushButton* button, bool connect)
{
    const char* face = connect ? "connect" : "disconnect";
    if (button->property("face").toString() == face)
        return;
    button->setProperty("face", face);
    // A button never shown has no face to change yet.
    if (button->property("shown").toBool())
        repolish(button);
}

void setHoverButtonVisible(QPushButton* button, bool visible)
{
    if (visible && !button->property("shown").toBool()) {
        button->setProperty("shown", true);
        repolish(button);
    }
    button->setVisible(visible);
}

DeviceListItemWidget::DeviceListItemWidget(QString camId, DeviceListService& service, QWidget* parent)
    : QWidget(parent)
    , m_service(service)
    , m_camId(camId)
{
    ui.setupUi(this);
    refresh();
    setBtnStatus(false);
}

QPushButton* DeviceListItemWidget::hoverButton(bool connectButton)
{
    if (m_connect == nullptr) {
        // Built by the first hover, after the name (and its stack, if any), as the form had them.
        const auto make = [this](const char* name) {
            auto* button = new QPushButton(this);
            button->setObjectName(name);
            button->setFixedSize(26, 26);
            // The row's selection colour, which only a hover button's keyboard focus frame shows.
            QPalette palette = button->palette();
            palette.setColor(QPalette::Highlight, QColor(75, 210, 149, 30));
            button->setPalette(palette);
            button->hide();
            ui.horizontalLayout->addWidget(button, 1);
            return button;
        };
        m_ip = make("pushButton_ip");
        m_connect = make("pushButton_connect");
        if (!m_face.isEmpty())
            m_connect->setProperty("face", m_face);
        connect(m_ip, &QPushButton::clicked, this, &DeviceListItemWidget::on_btn_ip);
        connect(m_connect, &QPushButton::clicked, this, &DeviceListItemWidget::on_btn_connect);
    }
    return connectButton ? m_connect : m_ip;
}

void DeviceListItemWidget::setConnectFace(bool connect)
{
    m_face = connect ? "connect" : "disconnect";
    if (m_connect != nullptr)
        setConnectButtonFace(m_connect, connect);
}

void DeviceListItemWidget::hideHoverButtons()
{
    if (m_connect == nullptr)
        return;
    m_ip->hide();
    m_connect->hide();
}

void DeviceListItemWidget::refresh()
{
    m_cameraType = DeviceDataTrans::getCameraType(m_service, m_camId);
    m_connectStatus = DeviceDataTrans::getCameraConnectStatus(m_service, m_camId);
    ui.label_name->setText(DeviceDataTrans::cameraInfo(m_service, m_camId, kCamDisplayId));
    switch (m_connectStatus) {
    case DeviceDataTrans::Normal:
        showNormal(m_cameraType);
        break;
    case DeviceDataTrans::NotSameNet:
        showNotSameNet(m_cameraType);
        break;
    case DeviceDataTrans::Occupied:
        showOccupied(m_cameraType);
        break;
    case DeviceDataTrans::Opened:
        showOpened(m_cameraType);
        break;
    case DeviceDataTrans::Grabbing:
        showGrabbing(m_cameraType);
        break;
    default:
        break;
    }
}

void DeviceListItemWidget::setStateIcon(DeviceDataTrans::CameraType type, const char* state)
{
    QString group;
    switch (type) {
    case DeviceDataTrans::LineProfile3D:
        group = "CameraStatus3D/resourceFile/CameraStatus/cam3d";
        break;
    case DeviceDataTrans::StructuredLight:
        group = "CameraStatusSL/resourceFile/CameraStatus/camSL";
        break;
    case DeviceDataTrans::Unknown:
        return;
    default:
        group = "CameraStatus2D/resourceFile/CameraStatus/cam2d";
        break;
    }
    m_statePixmap = resourcePixmap(QString(":/%1/%2.png").arg(group, state));
    update(stateRect());
}

void DeviceListItemWidget::showNormal(DeviceDataTrans::CameraType type)
{
    setStateIcon(type, "normal");
    setConnectFace(true);
}

void DeviceListItemWidget::showNotSameNet(DeviceDataTrans::CameraType type)
{
    setStateIcon(type, "notSameNet");
}

void DeviceListItemWidget::showOccupied(DeviceDataTrans::CameraType type)
{
    setStateIcon(type, "occupied");
}

void DeviceListItemWidget::showOpened(DeviceDataTrans::CameraType type)
{
    setStateIcon(type, "opened");
    setConnectFace(false);
}

void DeviceListItemWidget::showGrabbing(DeviceDataTrans::CameraType type)
{
    // Line-profile and structured-light cameras have no grabbing icon and show the opened one, also on a row first
    // seen grabbing, which has no icon before to keep.
    const bool grabbingIcon = type != DeviceDataTrans::LineProfile3D && type != DeviceDataTrans::StructuredLight;
    setStateIcon(type, grabbingIcon ? "grabbing" : "opened");
    // A grabbing camera is open: its button disconnects, also on a row first seen grabbing.
    setConnectFace(false);
}

void DeviceListItemWidget::setBtnStatus(bool show)
{
    if (!show) {
        hideHoverButtons();
        return;
    }
    const bool ipCapable = m_cameraType == DeviceDataTrans::Area || m_cameraType == DeviceDataTrans::LineProfile3D
        || m_cameraType == DeviceDataTrans::OtherNetwork || m_cameraType == DeviceDataTrans::StructuredLight;
    switch (m_connectStatus) {
    case DeviceDataTrans::Normal:
    case DeviceDataTrans::NotSameNet:
        if (ipCapable)
            setHoverButtonVisible(hoverButton(false), true);
        setHoverButtonVisible(hoverButton(true), m_connectStatus == DeviceDataTrans::Normal);
        break;
    case DeviceDataTrans::Occupied:
        hideHoverButtons();
        break;
    case DeviceDataTrans::Opened:
    case DeviceDataTrans::Grabbing:
        hoverButton(false)->hide();
        setHoverButtonVisible(hoverButton(true), true);
        break;
    default:
        break;
    }
}

// Handled as the row's own events: a filter of its own on every row costs each event of every row a pass through it.
void DeviceListItemWidget::enterEvent(QEvent* event)
{
    setBtnStatus(true);
    QWidget::enterEvent(event);
}

void DeviceListItemWidget::leaveEvent(QEvent* event)
{
    setBtnStatus(false);
    QWidget::leaveEvent(event);
}

QRect DeviceListItemWidget::stateRect() const
{
    // The place holds the icon and the layout's spacing after it, which a layout leaves out beside a spacer;
    // the icon is centred in its height, as a layout centres a widget of fixed size.
    const QRect slot = ui.spacer_state->geometry();
    return QRect(slot.x(), slot.y() + (slot.height() - kStateIcon) / 2, kStateIcon, kStateIcon);
}

void DeviceListItemWidget::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (m_statePixmap.isNull() || !event->rect().intersects(stateRect()) || stateIconDrawnByView())
        return;
    QPainter painter(this);
    drawStateIcon(painter);
}

void DeviceListItemWidget::drawStateIcon(QPainter& painter) const
{
    if (m_statePixmap.isNull())
        return;
    const QRect rect = stateRect();
    QPixmap pixmap = m_statePixmap.scaled(rect.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (!isEnabled()) {
        QStyleOption option;
        option.initFrom(this);
        pixmap = style()->generatedIconPixmap(QIcon::Disabled, pixmap, &option);
    }
    style()->drawItemPixmap(&painter, rect, Qt::AlignLeft | Qt::AlignVCenter, pixmap);
}

bool DeviceListItemWidget::event(QEvent* event)
{
    if (passUpdateToOpaqueAncestor(*this, event) || sheetpolish::polishAsItsKind(*this, event))
        return true;
    const sheetpolish::Watch watch(*this, event);
    return QWidget::event(event);
}

void DeviceListItemWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        ui.retranslateUi(this);
    QWidget::changeEvent(event);
}

void DeviceListItemWidget::on_btn_ip()
{
    m_service.SetFocus(ZuvozaVuv3::FOCUS_CAMERA, m_camId.toStdString());
    emit item_CamSetIPAddress(m_camId);
}

void DeviceListItemWidget::on_btn_connect()
{
    const bool cameraLink = DeviceDataTrans::cameraInfo(m_service, m_camId, kCamKind) == kCameraLinkKind;
    const int status = DeviceDataTrans::getCameraConnectStatus(m_service, m_camId);
    if (status == DeviceDataTrans::Normal) {
        if (cameraLink)
            emit item_CLCamConnect(m_camId, DeviceDataTrans::cameraInfoLocal8Bit(m_service, m_camId, kCamClProtocol),
                DeviceDataTrans::cameraInfoLocal8Bit(m_service, m_camId, kCamClSerialPort));
        else
            emit item_CamConnect(m_camId);
    } else if (isOpenedState(status)) {
        emit cameraLink ? item_CLCamDisconnect(m_camId) : item_CamDisconnect(m_camId);
    }
}

DeviceListItemEditWidget* DeviceListItemWidget::editWidget()
{
    if (m_edit != nullptr)
        return m_edit;
    // The name and its editor share the name's place as the pages of a stack.
    m_stack = new QStackedWidget(this);
    m_stack->setObjectName("stackedWidget");
    delete ui.horizontalLayout->replaceWidget(ui.label_name, m_stack);
    m_stack->addWidget(ui.label_name);
    m_stack->show();
    auto* page = new QWidget(m_stack);
    page->setObjectName("page_edit");
    auto* layout = new QHBoxLayout(page);
    layout->setObjectName("horizontalLayout_3");
    layout->setSpacing(6);
    layout->setContentsMargins(0, 0, 0, 0);
    m_edit = new DeviceListItemEditWidget(page);
    m_edit->setObjectName("widget_edit");
    layout->addWidget(m_edit);
    // Page 1; the stack hides it until the rename switches to it, and the editor shows with it.
    m_stack->addWidget(page);
    connect(m_edit, &DeviceListItemEditWidget::edittingFinish, this, &DeviceListItemWidget::edittingFinish);
    return m_edit;
}

QString DeviceListItemWidget::getEditText() const
{
    return m_edit == nullptr ? QString() : m_edit->GetText();
}

void DeviceListItemWidget::changeToEditMode()
{
    DeviceListItemEditWidget* edit = editWidget();
    m_stack->setCurrentIndex(1);
    const QStringList parts = ui.label_name->text().split('(');
    edit->SetText(parts.size() < 2 ? QString() : parts.first());
}

void DeviceListItemWidget::quitEditMode(QString text)
{
    if (m_stack != nullptr)
        m_stack->setCurrentIndex(0);
    ui.label_name->setText(text);
}
