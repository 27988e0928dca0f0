// Context menus of cards and cameras, built from per-kind tables of entries and the states they are enabled in.
#include "batch_ip_config_dlg.h"
#include "device_data_trans.h"
#include "device_list_widget.h"
#include "devicelist/device_list_service.h"
#include "info_items.h"
#include "ip_config_dlg.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGraphicsDropShadowEffect>
#include <QMenu>
#include <utility>

using namespace devicelist;

namespace {

// States a menu decides by; a frame-grabber card counts as Normal when closed, Opened or Grabbing when open.
enum MenuState : unsigned { kNormal = 1, kOpened = 2, kGrabbing = 4, kOther = 8 };
// Tells which state swaps an entry's text for its altText; the test is in addEntries.
enum AltText { kNoAlt, kAltWhenOpened, kAltWhenGrabbing };

struct MenuEntry {
    const char* text; // nullptr: a separator
    const char* altText;
    AltText alt;
    // Takes no argument, so the slot learns its device from the widget; runMenuEntry sets
    // m_menuTarget around the call.
    void (DeviceListWidget::*slot)();
    // A mask of MenuState bits: the entry is enabled when the current state's bit is in it. 0
    // would keep it disabled.
    unsigned enabledIn;
    bool needsNodeMap;
};

using W = DeviceListWidget;
// 2 | 4 = 6: a grabbing camera is open too, so entries that only need an open device use this
// mask.
constexpr unsigned kOpen = kOpened | kGrabbing;
constexpr MenuEntry kSeparator { nullptr, nullptr, kNoAlt, nullptr, 0, false };

// The entry tables: text, text when opened or grabbing, slot, states it is enabled in, node map needed.
#define CONNECT_ENTRY(slot)                                                                                            \
    {                                                                                                                  \
        "Connect", "Disconnect", kAltWhenOpened, &W::slot, kNormal | kOpen, false                                      \
    }
#define GRAB_ENTRY                                                                                                     \
    {                                                                                                                  \
        "Start grabing", "Stop grabing", kAltWhenGrabbing, &W::on_camAction2, kOpen, false                             \
    }
#define ENTRY(text, slot, states, nodeMap)                                                                             \
    {                                                                                                                  \
        text, nullptr, kNoAlt, &W::slot, states, nodeMap                                                               \
    }

// "IP config" is enabled in 1 | 8 = 9, so it is the one entry left usable for a camera that is
// neither closed and reachable nor open, and it is disabled once the camera is open. buildTreeMenu
// passes no node map for this table, so an entry here that needed one would stay disabled.
const MenuEntry kNetworkCameraMenu[] = {
    CONNECT_ENTRY(on_camAction1),
    GRAB_ENTRY,
    kSeparator,
    ENTRY("IP config", on_camAction3, kNormal | kOther, false),
    ENTRY("User-defined device name", on_camAction4, kOpen, false),
    kSeparator,
    ENTRY("Export attribute", on_camAction6, kOpened, false),
    ENTRY("Import attribute", on_camAction5, kOpened, false),
    ENTRY("Save GenICam XML", on_camAction7, kOpen, false),
};

const MenuEntry kUsbCameraMenu[] = {
    CONNECT_ENTRY(on_camAction1),
    GRAB_ENTRY,
    kSeparator,
    ENTRY("User-defined device name", on_camAction4, kOpen, false),
    ENTRY("Import attribute", on_camAction5, kOpened, true),
    ENTRY("Export attribute", on_camAction6, kOpened, true),
    ENTRY("Save GenICam XML", on_camAction7, kOpen, false),
};

// Connecting goes through on_clCamOperation, since these cameras have connect and disconnect
// signals of their own.
const MenuEntry kClCameraMenu[] = {
    CONNECT_ENTRY(on_clCamOperation),
    GRAB_ENTRY,
    kSeparator,
    ENTRY("Import attribute", on_camAction5, kOpened, true),
    ENTRY("Export attribute", on_camAction6, kOpened, true),
    ENTRY("Save GenICam XML", on_camAction7, kOpen, false),
};

// A card's state is never kOther, so the mask 1 | 6 = 7 keeps its connect entry enabled in every
// state. The attribute and XML slots are those of the cameras, here called with the card's id.
const MenuEntry kGrabberCardMenu[] = {
    { "Connect", "Disconnect", kAltWhenOpened, &W::on_cardOperation, kNormal | kOpen, false },
    kSeparator,
    ENTRY("Export attribute", on_camAction6, kOpened, false),
    ENTRY("Import attribute", on_camAction5, kOpened, false),
    ENTRY("Save GenICam XML", on_camAction7, kOpen, false),
    ENTRY("Export grabber config file", on_cardExportConfigFile, kOpened, false),
    ENTRY("Import grabber config file", on_cardImportConfigFile, kOpened, false),
};

#undef CONNECT_ENTRY
#undef GRAB_ENTRY
#undef ENTRY

const char* const kMenuStyle = "QMenu{color: rgba(15, 22, 39, 100% );}QMenu::item{height: 30px;}"
                               "QMenu::item:hover{background: rgba(75, 210, 149, 30% );}"
                               "QMenu::item:selected{background: rgba(75, 210, 149, 50% );}"
                               "QMenu::item:disabled{color: rgba(15, 22, 39, 50% );}QMenu::icon { max-width: 0px; }";

// Maps a status to exactly one bit. NotSameNet and Occupied fall to kOther, which disables
// connecting and grabbing.
MenuState cameraMenuState(int status)
{
    switch (status) {
    case DeviceDataTrans::Normal:
        return kNormal;
    case DeviceDataTrans::Opened:
        return kOpened;
    case DeviceDataTrans::Grabbing:
        return kGrabbing;
    default:
        return kOther;
    }
}

// The tables hold the untranslated texts and are looked up each time a menu is built, so a new
// menu follows the current language. The context string must match the one in the translation
// files.
QString translated(const char* text)
{
    return QCoreApplication::translate("DeviceListWidget", text);
}

// `state` must be a single MenuState bit: the masks are tested with &, but the grabbing text with
// ==. `connect` ties each action to its slot and is supplied by the caller, which knows the
// device.
template <size_t N, typename Connect>
void addEntries(QMenu* menu, const MenuEntry (&entries)[N], unsigned state, bool hasNodeMap, const Connect& connect)
{
    for (const MenuEntry& e : entries) {
        if (e.text == nullptr) {
            menu->addSeparator();
            continue;
        }
        // The connect entry tests the whole kOpen mask so that it still reads "Disconnect" while
        // grabbing. State 4 gives "Disconnect" and "Stop grabing"; state 2 gives "Disconnect" and
        // "Start grabing".
        const bool alt
            = (e.alt == kAltWhenOpened && (state & kOpen) != 0) || (e.alt == kAltWhenGrabbing && state == kGrabbing);
        QAction* action = menu->addAction(translated(alt ? e.altText : e.text));
        // Both conditions must hold. "Import attribute" has the mask 2: in state 2 it is enabled,
        // in state 4 the test 2 & 4 gives 0 and it is disabled, with or without a node map.
        action->setEnabled((e.enabledIn & state) != 0 && (!e.needsNodeMap || hasNodeMap));
        connect(action, e.slot);
    }
}

} // namespace

// Returns a menu without entries for cards other than frame grabbers and for cameras of unknown
// type; the caller must check for that and delete the menu.
QMenu* DeviceListWidget::buildTreeMenu(QTreeWidgetItem* item)
{
    auto* menu = new QMenu(tree());
    menu->setObjectName("TreeMenu");
    const DeviceTreeWidget::_ItemUserData data = tree()->getItemUserData(item);
    // Entries act on the device the menu was opened for, whatever is selected by then.
    const auto connect = [this, id = data.id](QAction* action, void (DeviceListWidget::*slot)()) {
        // The id is captured by value, as the tree item may be deleted while the menu is open.
        QObject::connect(action, &QAction::triggered, this, [this, id, slot] { runMenuEntry(id, slot); });
    };
    if (data.type == kCardKind) {
        if (DeviceDataTrans::cardInfo(m_service, data.id, kCardType) != kFrameGrabberCard)
            return menu;
        unsigned state = kNormal;
        if (DeviceDataTrans::cardInfo(m_service, data.id, kCardOpened) == "1") {
            const QString cam = DeviceDataTrans::cardInfo(m_service, data.id, kCardCamera);
            // Whether an open card is grabbing is read from the camera attached to it.
            state = DeviceDataTrans::cameraInfo(m_service, cam, kCamGrabbing) == "1" ? kGrabbing : kOpened;
        }
        addEntries(menu, kGrabberCardMenu, state, false, connect);
    } else if (data.type == kCameraKind) {
        const unsigned state = cameraMenuState(DeviceDataTrans::getCameraConnectStatus(m_service, data.id));
        switch (DeviceDataTrans::getCameraType(m_service, data.id)) {
        case DeviceDataTrans::Usb3:
            addEntries(menu, kUsbCameraMenu, state, m_service.HasRemoteNodeMap(data.id.toStdString()), connect);
            break;
        case DeviceDataTrans::CameraLink:
            addEntries(menu, kClCameraMenu, state, m_service.HasRemoteNodeMap(data.id.toStdString()), connect);
            break;
        case DeviceDataTrans::Unknown:
            break;
        default:
            addEntries(menu, kNetworkCameraMenu, state, false, connect);
        }
    }
    return menu;
}

void DeviceListWidget::runMenuEntry(const QString& id, void (DeviceListWidget::*slot)())
{
    // Gone while its menu was up: the selection has moved on to a neighbour by now.
    if (tree()->findItemById(id) == nullptr)
        return;
    // The previous target is put back afterwards rather than cleared: a slot may run a dialog with
    // its own event loop, in which another menu entry can be run before this one returns.
    const QString outer = std::exchange(m_menuTarget, id);
    (this->*slot)();
    m_menuTarget = outer;
}

// Acts on windows that are still inside their exec(): closing the menu makes on_showTreeRightMenu
// go on and delete it, while the IP dialog is only told and decides itself.
void DeviceListWidget::closeWhatIsGone()
{
    // By id once the update is done: a camera moved to another adapter is still there.
    if (m_menu != nullptr && tree()->findItemById(m_menu->property("deviceId").toString()) == nullptr)
        m_menu->close();
    if (m_ipDialog != nullptr && tree()->findItemById(m_ipDialog->cameraId()) == nullptr)
        m_ipDialog->cameraGone();
}

void DeviceListWidget::on_showTreeRightMenu(QPoint pos)
{
    QTreeWidgetItem* item = tree()->itemAt(pos);
    if (item == nullptr)
        return;
    QMenu* menu = buildTreeMenu(item);
    if (menu->isEmpty()) {
        menu->deleteLater();
        return;
    }
    menu->setStyleSheet(kMenuStyle);
    // The window's own frame and shadow are turned off and its background made translucent, so
    // that the shadow effect below can be seen around the menu.
    menu->setWindowFlags(menu->windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    menu->setAttribute(Qt::WA_TranslucentBackground);
    auto* shadow = new QGraphicsDropShadowEffect(menu);
    shadow->setOffset(0, 0);
    shadow->setColor(QColor("#444444"));
    shadow->setBlurRadius(5.0);
    menu->setGraphicsEffect(shadow);
    // closeWhatIsGone reads this property, so it must be set before exec() starts handling events.
    // `item` is not used after that point, as it may be gone by then.
    menu->setProperty("deviceId", tree()->getItemUserData(item).id);
    m_menu = menu;
    // Blocks until the menu closes; the chosen entry's slot runs within this call, so the menu is
    // deleted only after it.
    menu->exec(QCursor::pos());
    menu->deleteLater();
}

// Decides by the camera's state now, not by the text the menu was built with. Values other than 0
// and 1 do nothing; toInt() turns an empty text into 0.
void DeviceListWidget::on_camAction1()
{
    const QString id = selectedItemId();
    if (id.isEmpty())
        return;
    const int opened = DeviceDataTrans::cameraInfo(m_service, id, kCamOpened).toInt();
    if (opened == 1)
        emit CamDisconnect(id);
    else if (opened == 0)
        emit CamConnect(id);
}

void DeviceListWidget::on_camAction2()
{
    const QString id = selectedItemId();
    if (id.isEmpty())
        return;
    const int grabbing = DeviceDataTrans::cameraInfo(m_service, id, kCamGrabbing).toInt();
    if (grabbing == 1)
        emit CamStopGrab(id);
    else if (grabbing == 0)
        emit CamStartGrab(id);
}

void DeviceListWidget::on_clCamOperation()
{
    const QString id = selectedItemId();
    if (id.isEmpty())
        return;
    const int opened = DeviceDataTrans::cameraInfo(m_service, id, kCamOpened).toInt();
    if (opened == 1)
        emit CLCamDisconnect(id);
    else if (opened == 0)
        emitConnect(id);
}

// A signal is an ordinary member function, so it can be passed and called by pointer. Nothing is
// emitted without a selected device.
void DeviceListWidget::emitForSelected(void (DeviceListWidget::*signal)(QString))
{
    const QString id = selectedItemId();
    if (!id.isEmpty())
        emit(this->*signal)(id);
}

void DeviceListWidget::on_camAction3()
{
    emitForSelected(&DeviceListWidget::CamSetIPAddress);
}
void DeviceListWidget::on_camAction4()
{
    changeToEdittingMode();
}
// Used by the camera menus and the frame-grabber menu, so the id sent may be a card's; the same
// holds for on_camAction6 and on_camAction7.
void DeviceListWidget::on_camAction5()
{
    emitForSelected(&DeviceListWidget::CamImportAttribute);
}
void DeviceListWidget::on_camAction6()
{
    emitForSelected(&DeviceListWidget::CamExportAttribute);
}
void DeviceListWidget::on_camAction7()
{
    emitForSelected(&DeviceListWidget::CamSaveGenICamXML);
}
void DeviceListWidget::on_cardExportConfigFile()
{
    emitForSelected(&DeviceListWidget::CardExportConfigFile);
}
void DeviceListWidget::on_cardImportConfigFile()
{
    emitForSelected(&DeviceListWidget::CardImportConfigFile);
}
void DeviceListWidget::on_cardAction1()
{
    emitForSelected(&DeviceListWidget::CardNetworkCardPropertySetting);
}

void DeviceListWidget::on_cardAction3()
{
    auto* dialog = new BatchIPConfigDlg(m_service, m_camIdList, this);
    dialog->exec();
}

void DeviceListWidget::on_setCameraIpAddress(QString camId)
{
    auto* dialog = new IpConfigDlg(m_service, camId, this);
    // Stored before exec() blocks, so that closeWhatIsGone can reach the dialog if the camera
    // disappears meanwhile.
    m_ipDialog = dialog;
    dialog->exec();
    // Runs however the dialog was closed, as its result is not looked at.
    m_service.RefreshCameraList(1);
}
