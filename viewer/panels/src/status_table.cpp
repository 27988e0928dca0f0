// The statistics page: rows follow the opened cameras, columns follow the chosen items and user features.
#include "status_table.h"

#include "facade_reads.h"
#include "feature_row.h"
#include "panel_listeners.h"
#include "statistics_adapters.h"
#include "two_decimals.h"
#include "ui_status_table.h"
#include "viewerlogic/viewer_facade.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QTableView>
#include <algorithm>

namespace {

// Headers and ids are shown whole: a column is never narrower than its texts.
void widenColumnsToTheirTexts(QTableView& view)
{
    // The present width takes part in the maximum, so columns only grow here. The cast is needed
    // because QTableView makes sizeHintForColumn protected while its base class has it public.
    for (int c = 0; c < view.model()->columnCount(); ++c)
        view.setColumnWidth(c,
            std::max({ view.columnWidth(c), static_cast<const QAbstractItemView&>(view).sizeHintForColumn(c),
                view.horizontalHeader()->sectionSizeHint(c) }));
}

using panels::cameraInfo;
using panels::lineRate;
using panels::nodeValue;

int camInfoOf(const QString& key)
{
    static const QMap<QString, int> items = { { "TotalNumber", 11 }, { "AcquisitionRate", 12 }, { "Bandwidth", 13 },
        { "ErrorNumber", 17 }, { "DisplayRate", 22 }, { "Resolution", 41 } };
    // Keys without an entry give 0. LineRate and Temperature are such keys; DisplayInfo leaves
    // them out before it asks for a number.
    return items.value(key, 0);
}

} // namespace

// Builds the page and connects it to the viewer logic. The logic calls the listeners, their
// signals reach the slots here, and the slots read values through `reads` and write them into
// `model`. `deviceIds` maps a camera's id to the text in column 0, by which its row is found;
// `shownItems` and `shownCustom` fix the order of the columns after it.
StatusTable::StatusTable(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui_statustable)
    , model(new QStandardItemModel(this))
    , statisticListener(new stats::MyStatisticUpdateListener)
    , deviceListListener(new stats::DeviceListUpdate)
    , languageListener(new panels::LanguageUpdate)
    , cameraIdListener(new panels::CameraIdUpdate)
    , imageModeListener(new panels::ImageModeChange)
    , panel_(new QWidget(this, Qt::Popup))
    , titleLabel(new QLabel(tr("Custom")))
    , featureEdit(new QLineEdit(this))
    , addButton(new QPushButton(tr("Add"), this))
    , tipLabel(new QLabel)
    , customListWidget(new QWidget)
{
    reads = &panels::CameraReads::facade();
    ui->setupUi(this);
    ui->toolButton->setArrowType(Qt::NoArrow);
    // This order sets both the grid positions and the column order. "All" is a tick box only and
    // never becomes a column, so loops over the items have to leave it out.
    itemKeys = { "TotalNumber", "AcquisitionRate", "Bandwidth", "Resolution", "ErrorNumber", "DisplayRate", "LineRate",
        "Temperature", "All" };
    for (const QString& key : itemKeys) {
        auto* box = new QCheckBox(key, this);
        // The object name keeps the untranslated key, from which onLanguageUpdate makes the box's
        // text again.
        box->setObjectName(key);
        box->setChecked(true);
        box->setStyleSheet(panels::kItemBoxStyle);
        itemBoxes.insert(key, box);
    }
    ui->tableView->setModel(model);
    ui->tableView->verticalHeader()->hide();
    ui->tableView->setFocusPolicy(Qt::NoFocus);
    ui->tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui->tableView->setAlternatingRowColors(true);
    ui->tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);

    // The popup panel: item grid, heading, add row, tip line and the user-feature list.
    auto* panelLayout = new QVBoxLayout(panel_);
    auto* itemGridWidget = new QWidget;
    auto* grid = new QGridLayout(itemGridWidget);
    grid->setContentsMargins(8, 0, 0, 0);
    for (int i = 0; i < itemKeys.size(); ++i) {
        grid->addWidget(itemBoxes[itemKeys[i]], i / 2, i % 2);
        // Connected after the boxes were ticked above, so the initial ticks do not run the
        // handler.
        connect(itemBoxes[itemKeys[i]], &QCheckBox::stateChanged, this, &StatusTable::handleCheckBoxStateChanged);
    }
    panelLayout->addWidget(itemGridWidget);
    panelLayout->addWidget(titleLabel);
    auto* addRowWidget = new QWidget;
    auto* addRow = new QHBoxLayout(addRowWidget);
    addRow->setContentsMargins(0, 0, 0, 0);
    featureEdit->setPlaceholderText(tr("Enter a property name"));
    addRow->addWidget(featureEdit);
    addRow->addWidget(addButton);
    panelLayout->addWidget(addRowWidget);
    tipLabel->setStyleSheet("font-size:10px;color:#E64F15;");
    panelLayout->addWidget(tipLabel);
    auto* customScrollArea = new QScrollArea;
    customScrollArea->setFrameShape(QFrame::NoFrame);
    customScrollArea->setFixedHeight(110);
    customScrollArea->setWidgetResizable(true);
    auto* listLayout = new QVBoxLayout(customListWidget);
    listLayout->setSpacing(0);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setAlignment(Qt::AlignTop);
    customScrollArea->setWidget(customListWidget);
    panelLayout->addWidget(customScrollArea);
    panel_->setFixedSize(300, 381);

    // The queued connection below has to copy its arguments, which Qt can do only for registered
    // types.
    qRegisterMetaType<QVector<QString>>("QVector<QString>");
    connect(ui->toolButton, &QToolButton::clicked, this, &StatusTable::onToolbttonClicked);
    connect(addButton, &QPushButton::clicked, this, &StatusTable::onAddClicked);
    connect(featureEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.isEmpty())
            tipLabel->clear();
    });
    connect(statisticListener, &stats::MyStatisticUpdateListener::DevStatisticUpdated, this, &StatusTable::DisplayInfo);
    // Queued, so the rows change in a later pass of the event loop and not inside the logic's
    // notification.
    connect(deviceListListener, &stats::DeviceListUpdate::ValueUpdate, this, &StatusTable::onDeviceListUpdate,
        Qt::QueuedConnection);
    connect(languageListener, &panels::LanguageUpdate::languageChanged, this, &StatusTable::onLanguageUpdate);
    connect(cameraIdListener, &panels::CameraIdUpdate::cameraIdChanged, this, &StatusTable::onCameraldUpdate);
    connect(imageModeListener, &panels::ImageModeChange::ImageModeChangeSignal, this, &StatusTable::onImageModeChange);
    connect(&refreshTimer, &QTimer::timeout, this, &StatusTable::updateCustomInfo);
    refreshTimer.setInterval(1000);
    // Registered after the connections are made, so a notification that comes at once already
    // finds its slot.
    ZuvozaVuv3::RegisterAcqStatisticUpdateListener(statisticListener);
    ZuvozaVuv3::RegisterDeviceListUpdateListener(deviceListListener);
    ZuvozaVuv3::RegisterLangUpdateListener(languageListener);
    ZuvozaVuv3::RegisterCameraIdUpdateListener(cameraIdListener);
    ZuvozaVuv3::RegisterImageModeUpdateListener(imageModeListener);
    UpdateDisplayList();
}

// Null returns to the facade. The destructor does not delete the object, so the caller keeps
// ownership and must keep it alive while the table uses it.
void StatusTable::setCameraReads(panels::CameraReads* other)
{
    reads = other != nullptr ? other : &panels::CameraReads::facade();
}

// The listeners are unregistered before they are deleted, so the logic is not left with pointers
// to dead objects. They have no QObject parent and must be deleted by hand.
StatusTable::~StatusTable()
{
    ZuvozaVuv3::UnRegisterAcqStatisticUpdateListener(statisticListener);
    ZuvozaVuv3::UnRegisterDeviceListUpdateListener(deviceListListener);
    ZuvozaVuv3::UnRegisterLangUpdateListener(languageListener);
    ZuvozaVuv3::UnRegisterCameraIdUpdateListener(cameraIdListener);
    ZuvozaVuv3::UnRegisterImageModeUpdateListener(imageModeListener);
    delete statisticListener;
    delete deviceListListener;
    delete languageListener;
    delete cameraIdListener;
    delete imageModeListener;
    delete ui;
}

// Searches by the text in column 0, so callers pass the shown id from `deviceIds`. Gives the first
// match, or -1.
int StatusTable::rowOf(const QString& shownId) const
{
    for (int r = 0; r < model->rowCount(); ++r)
        if (model->item(r, 0) && model->item(r, 0)->text() == shownId)
            return r;
    return -1;
}

QString StatusTable::languageConvert(const QString& key)
{
    if (key == "AcquisitionRate" || key == "DisplayRate")
        return tr(key.toUtf8().constData()) + "(Fps)";
    if (key == "Bandwidth")
        return tr("Bandwidth") + "(Mbps)";
    if (itemKeys.contains(key) || key == "DeviceId")
        return tr(key.toUtf8().constData());
    // A user feature's name is shown as it was typed.
    return key;
}

void StatusTable::UpdateDisplayList()
{
    shownItems.clear();
    for (const QString& key : itemKeys)
        if (key != "All" && itemBoxes[key]->isChecked())
            shownItems << key;
    shownCustom.clear();
    for (const QString& name : customFeatures)
        if (customBoxes[name]->isChecked())
            shownCustom << name;
    // Item k stands in column k + 1 and user feature j in column shownItems.size() + 1 + j;
    // DisplayInfo and updateCustomInfo count on this. With all eight items shown, the first user
    // feature is column 9.
    const QStringList keys = QStringList { "DeviceId" } + shownItems + shownCustom;
    model->setColumnCount(keys.size());
    for (int c = 0; c < keys.size(); ++c) {
        auto* header = new QStandardItem(languageConvert(keys[c]));
        // The key stays with the header so that tableViewTranslate can make the text again in
        // another language.
        header->setData(keys[c], Qt::UserRole);
        model->setHorizontalHeaderItem(c, header);
    }
    // A column may now stand for another key, so the rows are written again.
    for (const QString& id : deviceIds.keys())
        DisplayInfo(id);
    widenColumnsToTheirTexts(*ui->tableView);
}

void StatusTable::tableViewTranslate()
{
    for (int c = 0; c < model->columnCount(); ++c)
        if (QStandardItem* header = model->horizontalHeaderItem(c))
            header->setText(languageConvert(header->data(Qt::UserRole).toString()));
    widenColumnsToTheirTexts(*ui->tableView);
}

// The handler is detached while the state changes. Otherwise ticking "All" would run it for each
// item, and each run would set "All" and rebuild the columns again.
void StatusTable::setBoxQuietly(QCheckBox* box, bool state)
{
    disconnect(box, &QCheckBox::stateChanged, this, &StatusTable::handleCheckBoxStateChanged);
    box->setChecked(state);
    connect(box, &QCheckBox::stateChanged, this, &StatusTable::handleCheckBoxStateChanged);
}

void StatusTable::allSelect(bool state)
{
    for (const QString& key : itemKeys)
        setBoxQuietly(itemBoxes[key], state);
}

// Serves the item boxes and the user-feature boxes, told apart by sender(). A user-feature box
// matches neither branch and only has the columns rebuilt.
void StatusTable::handleCheckBoxStateChanged(int state)
{
    auto* box = qobject_cast<QCheckBox*>(sender());
    if (box && box == itemBoxes.value("All")) {
        allSelect(state != 0);
    } else if (box && itemBoxes.values().contains(box)) {
        int ticked = 0;
        for (const QString& key : itemKeys)
            if (key != "All" && itemBoxes[key]->isChecked())
                ++ticked;
        // "All" is ticked exactly when every other item is: itemKeys holds nine keys, so eight
        // ticks set it and seven clear it.
        setBoxQuietly(itemBoxes["All"], ticked == itemKeys.size() - 1);
    }
    UpdateDisplayList();
}

void StatusTable::DisplayInfo(QString camId)
{
    if (!deviceIds.contains(camId))
        return;
    const int row = rowOf(deviceIds.value(camId));
    if (row < 0)
        return;
    for (int k = 0; k < shownItems.size(); ++k) {
        const QString& key = shownItems[k];
        if (key == "LineRate" || key == "Temperature") {
            // These two are read by updateCustomInfo once a second; the timer starts when one of
            // them is first needed.
            if (!refreshTimer.isActive())
                refreshTimer.start();
            continue;
        }
        const QString text = lineMode == 1 && key == "Resolution"
            ? QString("---")
            : twoDecimals(cameraInfo(*reads, camId, camInfoOf(key)));
        model->setData(model->index(row, k + 1), text);
    }
    for (int j = 0; j < shownCustom.size(); ++j) {
        QString value;
        if (!nodeValue(*reads, camId, shownCustom[j], value))
            value = "---";
        model->setData(model->index(row, int(shownItems.size()) + 1 + j), value);
    }
    // Ids and values as long as "1280 * 1024" stand whole, as the headers do.
    widenColumnsToTheirTexts(*ui->tableView);
}

// The page's width less the viewport's is what surrounds the cells; the columns are added to that.
// A page of 900 with a viewport of 860 and columns of 1000 in total needs 1040.
int StatusTable::widthForAllColumns() const
{
    const QTableView& view = *ui->tableView;
    int columns = view.verticalHeader()->isVisible() ? view.verticalHeader()->width() : 0;
    for (int c = 0; c < view.model()->columnCount(); ++c)
        if (!view.isColumnHidden(c))
            columns += view.columnWidth(c);
    return width() - view.viewport()->width() + columns;
}

void StatusTable::onDeviceListUpdate(int source, QVector<QString>, QVector<QString> cams)
{
    if (source != 1)
        return;
    for (const QString& id : cams) {
        const bool opened = cameraInfo(*reads, id, 4) == "1";
        const bool online = cameraInfo(*reads, id, 3) == "1";
        // A row needs both flags. A camera with just one of them set loses its row in the branch
        // below.
        if (opened && online) {
            // Looked up, never created: a camera without an entry gets its row here.
            if (!deviceIds.contains(id) || rowOf(deviceIds.value(id)) < 0) {
                model->appendRow(new QStandardItem(id));
                deviceIds.insert(id, id);
            }
            DisplayInfo(id);
        } else if (opened != online) {
            // An id without an entry is looked up as itself. The lookup must come before the entry
            // is removed, because the entry holds the shown text.
            const int row = rowOf(deviceIds.value(id, id));
            if (row >= 0)
                model->removeRow(row);
            deviceIds.remove(id);
        }
    }
}

void StatusTable::updateCustomInfo()
{
    // A camera whose row is missing is skipped; the others still get their values.
    for (auto it = deviceIds.cbegin(); it != deviceIds.cend(); ++it) {
        const int row = rowOf(it.value());
        if (row < 0)
            continue;
        for (int k = 0; k < shownItems.size(); ++k) {
            QString text;
            if (shownItems[k] == "Temperature") {
                if (!nodeValue(*reads, it.key(), "DeviceTemperature", text))
                    text = "---";
            } else if (shownItems[k] == "LineRate") {
                text = lineRate(*reads, it.key());
            } else {
                // The other items are written by DisplayInfo when a notification arrives.
                continue;
            }
            model->setData(model->index(row, k + 1), twoDecimals(text));
        }
    }
}

void StatusTable::onCameraldUpdate(QString src, QString dst)
{
    if (!deviceIds.contains(src))
        return;
    // The row is found by the old text, so this must come before the cell and the entry change.
    const int row = rowOf(deviceIds.value(src));
    if (row >= 0)
        model->item(row, 0)->setText(dst);
    // The row is now known by its new id, so later notifications for the new id find it.
    deviceIds.remove(src);
    deviceIds.insert(dst, dst);
}

void StatusTable::onImageModeChange(QString id, int mode)
{
    // Modes 1 and 2 both give 1, for which DisplayInfo shows "---" as the resolution.
    lineMode = mode == 1 || mode == 2 ? 1 : 0;
    DisplayInfo(id);
}

void StatusTable::onToolbttonClicked()
{
    // A popup is placed in screen coordinates. The offset puts its right edge under the button's:
    // a button 40 wide and the panel's 300 give -260.
    panel_->move(
        ui->toolButton->mapToGlobal(QPoint(ui->toolButton->width() - panel_->width(), ui->toolButton->height())));
    panel_->show();
}

// The checks run in turn, and the first that fails shows its tip and leaves the lists unchanged.
void StatusTable::onAddClicked()
{
    const QString name = featureEdit->text();
    if (name.isEmpty()) {
        tipLabel->setText(tr("Input parameter is empty."));
        return;
    }
    if (customFeatures.size() >= 5) {
        tipLabel->setText(tr("The number of user-defined additions cannot exceed five"));
        return;
    }
    // The name is the key in `customBoxes` and part of the name by which removeFeature finds the
    // row, so it must be unique.
    if (customFeatures.contains(name)) {
        tipLabel->setText(tr("Parameter already exists!"));
        return;
    }
    bool found = false;
    // One opened camera that can read the node is enough. With none open the feature is refused.
    for (const std::string& id : reads->openedIds()) {
        QString value;
        if (nodeValue(*reads, QString::fromStdString(id), name, value)) {
            found = true;
            break;
        }
    }
    if (!found) {
        tipLabel->setText(tr("Node not exist!"));
        return;
    }
    tipLabel->clear();
    const panels::FeatureRow row = panels::makeFeatureRow(name);
    // Adding does not rebuild the columns itself; that happens when the box changes state.
    connect(row.box, &QCheckBox::stateChanged, this, &StatusTable::handleCheckBoxStateChanged);
    connect(row.remove, &QPushButton::clicked, this, [this, name] { removeFeature(name); });
    customFeatures << name;
    customBoxes.insert(name, row.box);
    customListWidget->layout()->addWidget(row.row);
}

void StatusTable::removeFeature(const QString& name)
{
    // Unticking first runs the handler, which drops the column while the name is still in both
    // containers. UpdateDisplayList needs a box for each listed name.
    if (QCheckBox* box = customBoxes.value(name))
        box->setChecked(false);
    customFeatures.removeAll(name);
    customBoxes.remove(name);
    if (auto* row = customListWidget->findChild<QWidget*>("wdg" + name)) {
        customListWidget->layout()->removeWidget(row);
        // This runs inside the click of the feature's own remove button, so deletion waits until
        // control is back in the event loop.
        row->deleteLater();
    }
}

// The texts come from tr() at this moment, so the new translator must already be installed.
// `language` itself is only passed on, and the dialog sets its title from it.
void StatusTable::onLanguageUpdate(int language)
{
    for (QCheckBox* box : itemBoxes)
        box->setText(tr(box->objectName().toUtf8().constData()));
    titleLabel->setText(tr("Custom"));
    featureEdit->setPlaceholderText(tr("Enter a property name"));
    addButton->setText(tr("Add"));
    tableViewTranslate();
    update();
    emit languageUpdate(language);
}
