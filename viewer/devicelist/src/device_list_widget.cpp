// The device list frame: form, roots, adapters and wiring, root visibility, focus and renaming.
#include "device_list_widget.h"

#include "device_data_trans.h"
#include "device_list_item_widget.h"
#include "device_list_tl_head_widget.h"
#include "devicelist/device_list_service.h"
#include "info_items.h"
#include "listener_adapters.h"

using namespace devicelist;

namespace {

// Builds the device list's form and ties its tree to the service in both directions. Three
// listener adapters registered with the service turn its notifications into signals, and the slots
// here answer them by hiding roots, updating the rows, or moving the selection and enabling
// buttons. The last focus is kept, so that a later device change can set the single-camera buttons
// again. Renaming raises a flag that makes full list updates be dropped, and its end lowers the
// flag and asks for a new list.
struct Root {
    const char* name;
    unsigned long long bit;
};
// The tree order of the roots, which is not the order of their bits.
constexpr Root kRoots[]
    = { { "GigE", 0x1 }, { "USB", 0x2 }, { "Camera Link", 0x8000 }, { "CoaXPress", 0x8 }, { "GenTL", 0x4 } };

struct ToolButton {
    QPushButton* Ui_DeviceListWidgetClass::*button;
    const char* group;
    void (DeviceListWidget::*handler)();
};

// One arg call fills all eight markers, since QString::arg replaces every occurrence of the
// lowest-numbered one: "ToolConnect" gives :/ToolConnect/resourceFile/ToolConnect/normal.png for
// the plain state.
QString buttonImages(const QString& group)
{
    return QString("QPushButton{border-image: url(:/%1/resourceFile/%1/normal.png);}"
                   "QPushButton:hover{border-image: url(:/%1/resourceFile/%1/hover.png);}"
                   "QPushButton:pressed{border-image: url(:/%1/resourceFile/%1/click.png);}"
                   "QPushButton:disabled{border-image: url(:/%1/resourceFile/%1/disable.png);}")
        .arg(group);
}

const QString kTreeStyle
    = "QTreeWidget{background: transparent; border: none; show-decoration-selected: 1;}"
      "QTreeWidget::item{background: transparent; min-height: 30px;}"
      "QTreeWidget::item:hover, QTreeWidget::branch:hover{background: rgba(75, 210, 149, 15%);}"
      "QTreeWidget::item:selected, QTreeWidget::branch:selected{background: rgb(191, 231, 213);}"
      "QTreeWidget::branch:has-children:!has-siblings:closed, QTreeWidget::branch:closed:has-children:has-siblings"
      "{border-image: none; image: url(:/Branch/resourceFile/Branch/Close.png);}"
      "QTreeWidget::branch:open:has-children:!has-siblings, QTreeWidget::branch:open:has-children:has-siblings"
      "{border-image: none; image: url(:/Branch/resourceFile/Branch/Open.png);}";

} // namespace

// Each row gives a button's member in the form, its image group and its click slot. A use defines
// X, expands the list and undefines X again, so a new row gets its disabled start, images and
// connection together.
#define DEVICE_LIST_TOOL_BUTTONS(X)                                                                                    \
    X(btnBatchConnect, "BatchConnect", onBatchConnectButtonClicked)                                                    \
    X(btnBatchDisconnect, "BatchDisconnect", onBatchDisconnectButtonClicked)                                           \
    X(btnBatchStartGrab, "BatchStartAcq", onBatchStartGrabButtonClicked)                                               \
    X(btnBatchStopGrab, "BatchStopAcq", onBatchStopGrabButtonClicked)                                                  \
    X(btnOpenDevice, "ToolConnect", onOpenDeviceButtonClicked)                                                         \
    X(btnStartGrab, "ToolStartAcq", onStartGrabButtonClicked)

DeviceListWidget::DeviceListWidget(DeviceListService& service, QWidget* parent)
    : QWidget(parent)
    , m_service(service)
    , m_tlTypeListener(std::make_unique<EventITLTypeUpdate>())
    , m_deviceListListener(std::make_unique<EventIDeviceListUpdate>())
    , m_focusListener(std::make_unique<EventIFocusUpdate>())
{
    ui.setupUi(this);
    m_service.RegisterTLTypeUpdateListener(m_tlTypeListener.get());
    m_service.RegisterDeviceListUpdateListener(m_deviceListListener.get());
    m_service.RegisterFocusUpdateListener(m_focusListener.get());
// The buttons start disabled because nothing has the focus yet; on_FocusUpdate and
// updateSingleButtons enable them later.
#define X(name, group, handler) ui.name->setEnabled(false);
    DEVICE_LIST_TOOL_BUTTONS(X)
#undef X
    setToolButtonImages();
    tree()->setService(&m_service);
    tree()->setRowWidgetFactory([this](QTreeWidgetItem* item) { return makeRowWidget(item); });
    tree()->initWidget();
    createAllRootItem();
    initSignals();
    refreshTreeWigStyleSheet();
    // The pane's white, which shows through the transparent tree.
    tree()->setBackdrop(Qt::white);
    tree()->expandAll();
}

DeviceListWidget::~DeviceListWidget()
{
    // Closing hides the tree, and a rename under way ends on the focus loss: the tree's signals reach no slot of a
    // list already destroyed down to its base.
    tree()->disconnect(this);
    // The tree outlives this body; rows it lays out from now on get no widgets built by a list half gone.
    tree()->setRowWidgetFactory({});
    // The service was given raw pointers to the adapters, so each is unregistered before it is
    // freed; the other order would leave the service with a dangling pointer.
    m_service.UnRegisterTLTypeUpdateListener(m_tlTypeListener.get());
    m_tlTypeListener.reset();
    m_service.UnRegisterDeviceListUpdateListener(m_deviceListListener.get());
    m_deviceListListener.reset();
    m_service.UnRegisterFocusUpdateListener(m_focusListener.get());
    m_focusListener.reset();
}

void DeviceListWidget::setToolButtonImages()
{
#define X(name, group, handler) ui.name->setStyleSheet(buttonImages(group));
    DEVICE_LIST_TOOL_BUTTONS(X)
#undef X
}

void DeviceListWidget::createAllRootItem()
{
    for (const Root& root : kRoots) {
        auto* item = new QTreeWidgetItem(tree());
        // A root's id is its bit in decimal, so Camera Link, 0x8000, gets "32768". on_TLTypeUpdate
        // parses the id back into the bit, and refreshCardList finds a new card's root by matching
        // the card's type with it.
        tree()->setItemUserData(item, { QString::number(root.bit), kRootKind });
        tree()->setItemWidget(item, 0, new DeviceListTLHeadWidget(root.name, root.bit, m_service, this));
    }
}

void DeviceListWidget::initSignals()
{
    connect(ui.pushButton_refresh, &QPushButton::clicked, this, &DeviceListWidget::on_btn_refresh);
    connect(tree(), &QTreeWidget::itemClicked, this, &DeviceListWidget::on_TreeWidgetItemClicked);
    connect(tree(), &QTreeWidget::itemDoubleClicked, this, &DeviceListWidget::on_TreeWidgetItemDoubleClicked);
    connect(tree(), &QTreeWidget::itemSelectionChanged, this, &DeviceListWidget::on_TreeWidgetItemSelected);
    connect(m_tlTypeListener.get(), &EventITLTypeUpdate::TLTypeUpdateSig, this, &DeviceListWidget::on_TLTypeUpdate);
    connect(m_deviceListListener.get(), &EventIDeviceListUpdate::DeviceListUpdateSig, this,
        &DeviceListWidget::on_DeviceListUpdate);
    connect(m_focusListener.get(), &EventIFocusUpdate::FocusUpdateSig, this, &DeviceListWidget::on_FocusUpdate);
    connect(tree(), &DeviceTreeWidget::itemEdittingFinish, this, &DeviceListWidget::on_EdittingFinish);
    // The rows' address requests are forwarded to this signal of the list, which comes back here
    // to the list's own slot.
    connect(this, &DeviceListWidget::CamSetIPAddress, this, &DeviceListWidget::on_setCameraIpAddress);
    // Qt emits customContextMenuRequested under this policy alone, so the connection below depends
    // on it.
    tree()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree(), &QWidget::customContextMenuRequested, this, &DeviceListWidget::on_showTreeRightMenu);
#define X(name, group, handler) connect(ui.name, &QPushButton::clicked, this, &DeviceListWidget::handler);
    DEVICE_LIST_TOOL_BUTTONS(X)
#undef X
}

void DeviceListWidget::refreshTreeWigStyleSheet()
{
    // Both sheets go in with one call, because setStyleSheet replaces whatever was set before.
    tree()->setStyleSheet(kTreeStyle + deviceRowStyleSheet());
}

bool DeviceListWidget::eventFilter(QObject* watched, QEvent* event)
{
    return QWidget::eventFilter(watched, event);
}

void DeviceListWidget::changeEvent(QEvent* event)
{
    if (event->type() != QEvent::LanguageChange) {
        QWidget::changeEvent(event);
        return;
    }
    ui.retranslateUi(this);
    // Announcing the focus again lets the other focus listeners rebuild their texts in the new language.
    on_TreeWidgetItemSelected();
}

void DeviceListWidget::on_TLTypeUpdate(unsigned long long mask)
{
    // The same mutex is held throughout on_DeviceListUpdate, and it is not recursive: code run
    // under it must not enter either slot again on the same thread.
    QMutexLocker lock(&m_mutex);
    for (int i = 0; i < tree()->topLevelItemCount(); ++i) {
        QTreeWidgetItem* root = tree()->topLevelItem(i);
        // An id that does not parse as an int gives 0, which matches no mask and hides the root.
        const auto bit = static_cast<unsigned long long>(static_cast<long long>(root->text(1).toInt()));
        // A mask of 0x8003 shows GigE, USB and Camera Link and hides CoaXPress and GenTL. A hidden
        // root keeps its children.
        root->setHidden((mask & bit) == 0);
    }
}

void DeviceListWidget::on_FocusUpdate(int type, QString id)
{
    // Stored even when the id has no row, because on_DeviceListUpdate reads both to update the
    // single-camera buttons after a change.
    m_focusType = type;
    m_focusId = id;
    {
        // Selecting must not feed back into SetFocus while the logic notifies.
        const QSignalBlocker block(tree());
        // Cleared first, so an id that is missing from the tree, or belongs to an item of another
        // kind, leaves nothing selected.
        tree()->clearSelection();
        QTreeWidgetItem* item = tree()->findItemById(id);
        if (item != nullptr && tree()->getItemUserData(item).type == QString::number(type))
            tree()->setCurrentItem(item);
    }
    const bool root = type == ZuvozaVuv3::FOCUS_TL;
    for (QPushButton* b : { ui.btnBatchConnect, ui.btnBatchDisconnect, ui.btnBatchStartGrab, ui.btnBatchStopGrab })
        b->setEnabled(root);
    if (type == ZuvozaVuv3::FOCUS_CAMERA) {
        updateSingleButtons(id);
    } else {
        ui.btnOpenDevice->setEnabled(false);
        ui.btnStartGrab->setEnabled(false);
    }
}

// The states are compared as text: opened "0" enables the open button, opened "1" with grabbing
// "0" enables the start button, and other values, such as an empty answer, leave both disabled.
// The two are never enabled together.
void DeviceListWidget::updateSingleButtons(const QString& camId)
{
    const QString opened = DeviceDataTrans::cameraInfo(m_service, camId, kCamOpened);
    const QString grabbing = DeviceDataTrans::cameraInfo(m_service, camId, kCamGrabbing);
    ui.btnOpenDevice->setEnabled(opened == "0");
    ui.btnStartGrab->setEnabled(opened == "1" && grabbing == "0");
}

bool DeviceListWidget::changeToEdittingMode()
{
    QTreeWidgetItem* item = nullptr;
    // A menu's device takes precedence over the selection. If it has left the tree, the method
    // returns false and does not fall back to the selected row, which may be another device.
    if (!m_menuTarget.isEmpty()) {
        item = tree()->findItemById(m_menuTarget);
    } else if (const QList<QTreeWidgetItem*> selected = tree()->selectedItems(); selected.size() == 1) {
        item = selected.first();
    }
    if (item == nullptr)
        return false;
    const QString kind = tree()->getItemUserData(item).type;
    // Roots are refused here, so renaming is limited to cards and cameras.
    if (kind != kCardKind && kind != kCameraKind)
        return false;
    tree()->m_compareList = m_cardIdList;
    tree()->setItemEditMode(item);
    return true;
}

void DeviceListWidget::on_cardAction2()
{
    // Raised first: entering edit mode may already let a queued update through.
    m_isEditing = true;
    // When no edit starts, no finish signal can be counted on to lower the flag, and full updates
    // would go on being dropped.
    if (!changeToEdittingMode())
        m_isEditing = false;
}

void DeviceListWidget::on_EdittingFinish()
{
    // Lowered before the request, since a full update arriving while the flag is still up would be
    // discarded.
    m_isEditing = false;
    m_service.RefreshCameraList(1);
}
