// The details panel: rows of the focused card or camera, rebuilt on every focus notification.
#include "device_detil_widget.h"

#include "device_data_trans.h"
#include "devicelist/device_list_service.h"
#include "info_items.h"
#include "listener_adapters.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

using namespace devicelist;

namespace {

// Shows the focused card or camera as label and value rows in a two-column tree. A focus
// notification from the service reaches on_FocusUpdate through the listener's signal; it empties
// the tree, fills it by the kind of device and then fits the row heights. The delegate that paints
// the values and the code that measures them both wrap the text from breakable(), so the two must
// stay in step. The last focus type and id are kept so that a language change can take the same
// path again.
QString g_netClassRoot = "/sys/class/net";

const char* const kTreeStyle
    = "QTreeWidget { background: transparent; border: none; show-decoration-selected: 1;}QTreeWidget::item { "
      "background: transparent; min-height: 30px; }QTreeWidget::item:hover{background-color:rgba(75, 210, 149, "
      "15%);}QTreeWidget::item:selected{background-color:rgb(191, 231, 213);}QTreeWidget::branch:hover{background-"
      "color:rgba(75, 210, 149, 15%);}QTreeWidget::branch:selected{background-color:rgb(191, 231, "
      "213);}QTreeView::branch:has-children:!has-siblings:closed,QTreeView::branch:closed:has-children:has-"
      "siblings{border-image: none; image: "
      "url(:/Branch/resourceFile/Branch/Close.png);}QTreeView::branch:open:has-children:!has-siblings,QTreeView::"
      "branch:open:has-children:has-siblings{border-image: none; image: url(:/Branch/resourceFile/Branch/Open.png);}";

// Uses the context that tr() of the class would use, so that the free functions here share the
// panel's translations.
QString translated(const char* text)
{
    return QCoreApplication::translate("DeviceDetilWidget", text);
}

// Label and item of a row, the frame-grabber card's and the network adapter's.
#define ADAPTER_ROWS(X)                                                                                                \
    X("Adpter Mac", kCardMac) X("Adpter IP", kCardIp) X("Adpter Mask", kCardMask) X("Adpter Gateway", kCardGateway)
// A row list is expanded with the X that the function using it defines just before, so one list
// carries both the label and the item to read. A further row is one more X(label, item) pair,
// shown in the order of the list.
#define GRABBER_ROWS(X)                                                                                                \
    X("Manufacturer", kCardManufacturer)                                                                               \
    X("Model", kCardModel)                                                                                             \
    X("Serial number", kCardSerial)                                                                                    \
    X("Bus number", kCardBus)                                                                                          \
    X("Link speed", kCardLinkSpeed)                                                                                    \
    X("Link width", kCardLinkWidth)
#define NETWORK_CAMERA_ROWS(X)                                                                                         \
    X("IP", kCamIp) X("MAC", kCamMac) X("Mask", kCamMask) X("Gateway", kCamGateway) X("DeviceVersion", kCamVersion)

// Values wrap anywhere, as the rows' heights are measured: a long name without spaces (a serial, a
// user name in brackets) takes a second line instead of being elided.
// A value wraps after its separators (the colons of a MAC, the dots of an address, the dash of a name) rather
// than inside a number; a zero-width space after each gives the line breaking those places.
QString breakable(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        out += c;
        if (c == ':' || c == '.' || c == '-' || c == '(' || c == '_' || c == '/')
            out += QChar(0x200B);
    }
    return out;
}

// Paints a value in two passes: the style draws the item without its text, for background and
// selection, then the wrapped text goes on top. Labels in column 0 and empty values take the
// default painting.
class WrappingValueDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        if (index.column() != 1 || opt.text.isEmpty()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const QString text = opt.text;
        // With the text left in, the style would draw it as well, under the wrapped one.
        opt.text.clear();
        QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget).adjusted(3, 0, -3, 0);
        // The view paints its other items with the same painter, so the font and pen set here must
        // not stay behind.
        painter->save();
        painter->setFont(opt.font);
        painter->setPen(
            opt.palette.color(opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, breakable(text));
        painter->restore();
    }
};

// The group owns the row, and its constructor appends it, so rows appear in the order of the
// calls.
void addRow(QTreeWidgetItem* group, const QString& label, const QString& value)
{
    auto* row = new QTreeWidgetItem(group);
    row->setText(0, label);
    row->setText(1, value);
}

} // namespace

// Takes the part of the card id before the first bracket as the interface name, so "eth0[...]"
// leads to the file eth0/speed below the root. A name of another form, a file that does not open,
// or a content that is not a positive number gives the translated "Unknown".
QString adapterSpeedText(const QString& cardId, const QString& netClassRoot)
{
    const QString name = cardId.section('[', 0, 0);
    // Only a plain interface name may become part of the path.
    static const QRegularExpression interfaceName("^[A-Za-z0-9_.:@-]{1,15}$");
    // The pattern has to allow dots, as in "eth0.100", so "." and ".." pass it and need a test of
    // their own: they would lead to another folder. Linux interface names have at most 15
    // characters.
    if (!interfaceName.match(name).hasMatch() || name == "." || name == "..")
        return translated("Unknown");
    QFile file(netClassRoot + "/" + name + "/speed");
    if (!file.open(QIODevice::ReadOnly))
        return translated("Unknown");
    bool ok = false;
    // The kernel gives the speed in Mbit/s, followed by a newline that has to be trimmed, and may
    // give -1 for an unknown speed. A read that fails yields an empty text, which leaves ok false.
    const long long mbps = QString::fromLatin1(file.read(32)).trimmed().toLongLong(&ok);
    if (!ok || mbps <= 0)
        return translated("Unknown");
    if (mbps < 1000)
        return QString("%1Mbps").arg(mbps);
    // 2500 becomes "2.5Gbps", while 999 is still shown as "999Mbps" by the branch above.
    return QString("%1Gbps").arg(double(mbps) / 1000.0, 0, 'f', 1);
}

// The folder is shared by all panels of the process. Rows already shown keep their speed until the
// next focus update or language change fills them again.
void DeviceDetilWidget::setNetClassRoot(const QString& root)
{
    g_netClassRoot = root;
}

DeviceDetilWidget::DeviceDetilWidget(DeviceListService& service, QWidget* parent)
    : QWidget(parent)
    , m_service(service)
    , m_focusListener(std::make_unique<EventIFocusUpdate>())
{
    if (objectName().isEmpty())
        setObjectName("DeviceDetilWidgetClass");
    resize(659, 537);
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* titleBar = new QWidget(this);
    titleBar->setObjectName("widget_2");
    titleBar->setMinimumSize(0, 28);
    titleBar->setMaximumSize(16777215, 28);
    titleBar->setStyleSheet("background-color: rgb(225, 225, 225);");
    auto* titleLayout = new QHBoxLayout(titleBar);
    titleLayout->setSpacing(0);
    titleLayout->setContentsMargins(8, 5, 8, 5);
    m_title = new QLabel(titleBar);
    m_title->setObjectName("label");
    titleLayout->addWidget(m_title);
    titleLayout->addStretch();
    layout->addWidget(titleBar, 0);
    auto* body = new QWidget(this);
    body->setObjectName("widget");
    body->setStyleSheet("background-color: rgb(255, 255, 255);");
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setSpacing(0);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_tree = new QTreeWidget(body);
    m_tree->setObjectName("treeWidget_deviceDetilInfo");
    bodyLayout->addWidget(m_tree);
    layout->addWidget(body, 1);

    m_tree->setHeaderHidden(true);
    m_tree->clear();
    m_tree->setColumnCount(2);
    m_tree->setMouseTracking(true);
    m_tree->setFrameShape(QFrame::NoFrame);
    m_tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    // A value wider than its column, a long device name in a narrow pane, wraps instead of being cut off.
    m_tree->setWordWrap(true);
    // The view does not take ownership of a delegate, so the tree is made its parent and deletes
    // it.
    m_tree->setItemDelegate(new WrappingValueDelegate(m_tree));
    // A new width of the value column changes where values wrap, so the heights have to be
    // measured again.
    connect(m_tree->header(), &QHeaderView::sectionResized, this, [this](int section) {
        if (section == 1)
            fitValueRows();
    });
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setFocusPolicy(Qt::NoFocus);
    setWindowTitle(QCoreApplication::translate("DeviceDetilWidgetClass", "DeviceDetilWidget"));
    m_title->setText(QCoreApplication::translate("DeviceDetilWidgetClass", "Device Detail"));

    // Comes after the tree and title are built, because on_FocusUpdate uses them. The service gets
    // a plain pointer while the panel keeps the ownership.
    m_service.RegisterFocusUpdateListener(m_focusListener.get());
    connect(m_focusListener.get(), &EventIFocusUpdate::FocusUpdateSig, this, &DeviceDetilWidget::on_FocusUpdate);
}

DeviceDetilWidget::~DeviceDetilWidget()
{
    // The listener is destroyed with the members right after this body, so the service has to drop
    // its pointer first. The service must therefore outlive the panel.
    m_service.UnRegisterFocusUpdateListener(m_focusListener.get());
}

// The rows hold text translated when they were filled, so new window and title texts are not
// enough: the rows are built again from the remembered focus. Before the first focus there are
// none to rebuild.
void DeviceDetilWidget::changeEvent(QEvent* event)
{
    if (event->type() != QEvent::LanguageChange) {
        QWidget::changeEvent(event);
        return;
    }
    setWindowTitle(QCoreApplication::translate("DeviceDetilWidgetClass", "DeviceDetilWidget"));
    m_title->setText(QCoreApplication::translate("DeviceDetilWidgetClass", "Device Detail"));
    if (!m_focusId.isEmpty())
        on_FocusUpdate(m_focusType, m_focusId);
}

// The tree owns the group, and the clear() of the next focus update deletes it together with its
// rows, so the pointer is good only while the rows are being filled.
QTreeWidgetItem* DeviceDetilWidget::addGroup(const char* label)
{
    auto* group = new QTreeWidgetItem(m_tree);
    group->setText(0, translated(label));
    return group;
}

// Remembers the focus before filling, for changeEvent. A type other than camera or card leaves the
// tree empty. The heights are fitted last, once the rows exist and the style sheet is set.
void DeviceDetilWidget::on_FocusUpdate(int type, QString id)
{
    m_focusType = type;
    m_focusId = id;
    m_tree->clear();
    if (type == ZuvozaVuv3::FOCUS_CAMERA)
        fillCameraRows(id);
    else if (type == ZuvozaVuv3::FOCUS_CARD)
        fillCardRows(id);
    m_tree->setStyleSheet(kTreeStyle);
    m_tree->expandAll();
    fitValueRows();
}

void DeviceDetilWidget::fitValueRows()
{
    // Eight pixels are kept back from the column's width; a column no wider than that leaves
    // nothing to measure in.
    const int width = m_tree->header()->sectionSize(1) - 8;
    if (width <= 0)
        return;
    const QFontMetrics fm(m_tree->font());
    bool changed = false;
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        const QString text = (*it)->text(1);
        // The height of 1 << 16 is only a bound large enough for many lines; the width decides the
        // wrapping. With a font height of 16, a value measured at 32 gets a row of 32 + 12 = 44,
        // while one measured at 16 gets the empty QSize, which returns the row to its default
        // height. Group rows have no value and count as 0.
        const int height = text.isEmpty()
            ? 0
            : fm.boundingRect(QRect(0, 0, width, 1 << 16), Qt::TextWordWrap, breakable(text)).height();
        // An invalid size would not be kept: the width is the column's own.
        const QSize hint = height > fm.height() ? QSize(width, height + 12) : QSize();
        // Only a hint that differs is set, so a call that finds the heights right causes no new
        // layout.
        if ((*it)->sizeHint(1) != hint) {
            (*it)->setSizeHint(1, hint);
            changed = true;
        }
    }
    // Row heights are kept by the view until it lays its rows out again.
    if (changed)
        m_tree->doItemsLayout();
}

// Type 1 gets the address rows of a network adapter and its link speed, type 4 the rows of a frame
// grabber. With another type, also the 0 that an empty type text turns into, not even a group is
// added.
void DeviceDetilWidget::fillCardRows(const QString& cardId)
{
    const int type = DeviceDataTrans::getCardTlType(m_service, cardId);
// The expansion uses the local variable group, so each branch has to declare it before its row
// list.
#define X(label, item) addRow(group, translated(label), DeviceDataTrans::cardInfo(m_service, cardId, item));
    if (type == 1) {
        QTreeWidgetItem* group = addGroup("InterfaceInfo");
        ADAPTER_ROWS(X)
        addRow(group, translated("Adpter Speed"), adapterSpeedText(cardId, g_netClassRoot));
    } else if (type == 4) {
        QTreeWidgetItem* group = addGroup("InterfaceInfo");
        GRABBER_ROWS(X)
    }
#undef X
}

// Each known type gets the five general rows; network cameras go on with their addresses, and an
// opened LineProfile3D camera may add its firmware. An unknown type leaves the tree empty.
void DeviceDetilWidget::fillCameraRows(const QString& camId)
{
    const DeviceDataTrans::CameraType kind = DeviceDataTrans::getCameraType(m_service, camId);
    if (kind == DeviceDataTrans::Unknown)
        return;
    const bool cameraLink = kind == DeviceDataTrans::CameraLink;
    // Only Opened and Grabbing count as connected, so a camera with the status Occupied is shown
    // as "Not Connected".
    const bool opened = isOpenedState(DeviceDataTrans::getCameraConnectStatus(m_service, camId));
    auto info = [&](int item) { return DeviceDataTrans::cameraInfo(m_service, camId, item); };
    QTreeWidgetItem* group = addGroup("DeviceInfo");
    addRow(group, translated("Device name"), info(kCamDisplayId));
    // The service keeps these texts of a Camera Link camera under items of their own.
    addRow(group, translated("Manufacturer"), info(cameraLink ? kCamClManufacturer : kCamManufacturer));
    addRow(group, translated("Model"), info(cameraLink ? kCamClModel : kCamModel));
    addRow(group, translated("Serial number"), info(cameraLink ? kCamClSerial : kCamSerial));
    addRow(group, translated("Connection status"), opened ? translated("Connected") : translated("Not Connected"));
    // USB and Camera Link cameras have no IP settings, so their rows end here.
    if (kind == DeviceDataTrans::Usb3 || cameraLink)
        return;
#define X(label, item) addRow(group, translated(label), info(item));
    NETWORK_CAMERA_ROWS(X)
#undef X
    addRow(group, translated("IPConfig"), info(kCamInSubnet) == "1" ? translated("Valid") : translated("Invalid"));
    // The node is asked for only while the camera is opened. The text starts out empty, so a read
    // that writes nothing adds no row.
    if (kind == DeviceDataTrans::LineProfile3D && opened) {
        std::string firmware;
        m_service.GetCameraNodeValue(camId.toStdString(), "DeviceFirmwareDate", firmware);
        if (!firmware.empty())
            addRow(group, translated("Device firmware version"), QString::fromLatin1(firmware.c_str()));
    }
}
