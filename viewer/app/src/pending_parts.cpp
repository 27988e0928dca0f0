// Stand-in of the device list.
#include "pending_parts.h"

#include "viewer_service.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace {

// Rows carry their device id and kind as item data, because the visible text of a camera row also
// holds indentation and state.
constexpr int kIdRole = Qt::UserRole;
constexpr int kKindRole = Qt::UserRole + 1;
// The click handler casts these numbers straight to FOCUS_TYPE, so they must stay equal to its
// card and camera values.
enum Kind { Card = 2, Camera = 3 };

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet("font-weight:bold;padding:4px;");
    return label;
}

} // namespace

// The list and the label are children of the pane and are deleted with it. The service is only
// referenced and must outlive the pane, since both click handlers query it.
DeviceListPane::DeviceListPane(ViewerService& service, QWidget* parent)
    : QWidget(parent)
    , service_(service)
    , list_(new QListWidget(this))
    , detail_(new QLabel(this))
{
    setObjectName("ScanCameraWidget");
    list_->setObjectName("treeWidget_devListTree");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(caption(tr("Devices"), this));
    // Stretch 1 gives the list the spare height, while the caption and the detail label keep their
    // own.
    layout->addWidget(list_, 1);
    layout->addWidget(detail_);
    detail_->setWordWrap(true);
    // A single click moves the focus and fills the detail label: two camera values joined by two
    // spaces, or one card value.
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const std::string id = item->data(kIdRole).toString().toStdString();
        service_.SetFocus(ZuvozaVuv3::FOCUS_TYPE(item->data(kKindRole).toInt()), id);
        detail_->setText(item->data(kKindRole).toInt() == Camera
                ? QString::fromStdString(service_.GetCameraInfo(id, 32) + "  " + service_.GetCameraInfo(id, 35))
                : QString::fromStdString(service_.GetCardInfo(id, 8)));
    });
    // A double click asks for the opposite of the current state, which is read from the service at
    // that moment and not from the row. The pane itself opens nothing; it only emits a signal for
    // others to act on.
    connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        const QString id = item->data(kIdRole).toString();
        const bool camera = item->data(kKindRole).toInt() == Camera;
        const bool opened = camera ? service_.GetCameraInfo(id.toStdString(), 4) == "1"
                                   : service_.GetCardInfo(id.toStdString(), 3) == "1";
        // The focus is set before the signal goes out, so whoever handles the request finds the
        // device already focused.
        service_.SetFocus(camera ? ZuvozaVuv3::FOCUS_CAMERA : ZuvozaVuv3::FOCUS_CARD, id.toStdString());
        if (camera) {
            emit opened ? Cam_Disconnect(id) : Cam_Connect(id);
        } else {
            emit opened ? Card_Disconnect(id) : Card_Connect(id);
        }
    });
}

void DeviceListPane::setCamWigVisiable(bool visible)
{
    list_->setVisible(visible);
}

void DeviceListPane::setDetilWigVisiable(bool visible)
{
    detail_->setVisible(visible);
}

// Keeps both lists, so that refreshStates can later rebuild the rows without a new notification.
void DeviceListPane::showDevices(const QStringList& cards, const QStringList& cams)
{
    cards_ = cards;
    cams_ = cams;
    refreshStates();
}

// Rebuilds all rows from the kept lists, so the selection is lost too. Giving list_ to an item's
// constructor appends the item and makes the list its owner.
void DeviceListPane::refreshStates()
{
    list_->clear();
    for (const QString& card : cards_) {
        auto* item = new QListWidgetItem(card, list_);
        item->setData(kIdRole, card);
        item->setData(kKindRole, Card);
        for (const QString& cam : cams_) {
            // Each camera goes directly below its card. With cards A and B and a camera c1 on B,
            // the rows are A, B, c1. A camera whose card is not in the list gets no row.
            if (QString::fromStdString(service_.GetCameraInfo(cam.toStdString(), 1)) != card)
                continue;
            const std::string id = cam.toStdString();
            // Grabbing is tested first, so a camera that reports both states shows "Grabbing".
            QString state = service_.GetCameraInfo(id, 10) == "1" ? tr("Grabbing")
                : service_.GetCameraInfo(id, 4) == "1"            ? tr("Opened")
                                                                  : QString();
            // An opened camera "c1" reads "    c1  [Opened]"; without a state the brackets are
            // left out.
            auto* row = new QListWidgetItem("    " + cam + (state.isEmpty() ? "" : "  [" + state + "]"), list_);
            row->setData(kIdRole, cam);
            row->setData(kKindRole, Camera);
        }
    }
}

// The cameras last given to showDevices, whether or not the list is visible or each of them has a
// row.
QStringList DeviceListPane::shownCameras() const
{
    return cams_;
}
