// The real status bar: selection menu, item labels, user features and the facade reads behind them.
#include "sub_status_bar.h"

#include "custom_label.h"
#include "facade_reads.h"
#include "feature_row.h"
#include "panel_listeners.h"
#include "status_adapters.h"
#include "two_decimals.h"
#include "viewerlogic/viewer_facade.h"

#include <QCheckBox>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QWidgetAction>

namespace {

using panels::cameraInfo;
using panels::nodeValue;
using panels::utf8;

const char* const kEditNormal = "QLineEdit{width:180px;height:28px;border:1px solid rgba(55,56,58,0.6);"
                                "border-radius:2px;padding-left:8px;background:transparent;font-size:14px;"
                                "color:#37383A;}";

struct Item {
    const char* key;
    const char* suffix;
    int info;
    bool translated;
    const char* shortKey; // the caption, translated too, where the whole one does not fit
};
// The fixed items in menu order; "All" has no label.
const Item kItems[] = {
    { "TotalNumber", "", 11, false, "Total" },
    { "AcquisitionRate", "Fps", 12, false, "Acq" },
    { "TransRate", "Mbps", 13, false, "Trans" },
    { "ErrorNumber", "", 17, true, "Errors" },
    { "DisplayRate", "Fps", 22, false, "Disp" },
    { "Resolution", "", 41, false, "Res" },
    { "POS", "", 42, false, "POS" },
    { "RGB", "", 43, false, "RGB" },
    { "ZOOM", "", 40, false, "ZOOM" },
    { "LineRate", "", 40, true, "Line" },
    { "Temperature", "", 40, true, "Temp" },
};

// The short caption follows the language, as the whole one does.
void giveShortName(CustomLabel* label, const Item& item)
{
    label->setShortName(SubStatusBar::tr(item.shortKey));
}

// Room the bar's layout keeps between and around its widgets.
constexpr int kBarSpacing = 16;
// The status bar's own gap after each of its widgets.
constexpr int kItemSpacing = 6;

// A label's least share where the short captions fit: the even share where its whole text fits in that, else
// its short text.
int shortBase(const CustomLabel* label, int evenShare)
{
    const int full = label->fullTextWidth();
    return full <= evenShare ? evenShare : std::min(label->shortTextWidth(), full);
}

int camInfoOf(const QString& key)
{
    for (const Item& item : kItems)
        if (key == item.key && item.info != 40)
            return item.info;
    return 40;
}

} // namespace

SubStatusBar::SubStatusBar(QWidget* parent)
    : QStatusBar(parent)
    , toolButton(new QToolButton(this))
    , selectMenu(new QMenu(toolButton))
    , itemsAction(new QWidgetAction(this))
    , editAction(new QWidgetAction(this))
    , tipAction(new QWidgetAction(this))
    , customListAction(new QWidgetAction(this))
    , titleLabel(new QLabel(tr("Custom")))
    , featureEdit(new QLineEdit)
    , addButton(new QPushButton(tr("Add")))
    , tipLabel(new QLabel)
    , customListWidget(new QWidget)
    , statisticListener(new MyStatisticUpdateListener)
    , focusListener(new FocusDev)
    , languageListener(new panels::LanguageUpdate(true))
    , deviceListListener(new DeviceStatus)
    , imageModeListener(new panels::ImageModeChange)
{
    reads = &panels::CameraReads::facade();
    setSizeGripEnabled(false);
    toolButton->setArrowType(Qt::NoArrow);
    toolButton->setStyleSheet("QToolButton{border:none;image:url(:/Resources/icons/status/button/toolbtnNormal.png);}"
                              "QToolButton:hover{image:url(:/Resources/icons/status/button/toolbtnHover.png);}"
                              "QToolButton:pressed{image:url(:/Resources/icons/status/button/toolbtnClicked.png);}"
                              "QToolButton::menu-indicator{image:none;}");
    toolButton->setFixedSize(24, 24);

    for (const Item& item : kItems)
        itemKeys << item.key;
    itemKeys << "All";
    auto* grid = new QWidget;
    auto* gridLayout = new QGridLayout(grid);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < itemKeys.size(); ++i) {
        auto* box = new QCheckBox(itemKeys[i], grid);
        box->setObjectName(itemKeys[i]);
        box->setStyleSheet(panels::kItemBoxStyle);
        box->setChecked(true);
        itemBoxes.insert(itemKeys[i], box);
        gridLayout->addWidget(box, i / 2, i % 2);
    }
    itemsAction->setDefaultWidget(grid);
    selectMenu->addAction(itemsAction);
    selectMenu->addSeparator();
    titleLabel->setFixedSize(276, 30);
    titleLabel->setStyleSheet("font-size:14px;color:#37383A;");
    selectMenu->addAction([this] {
        auto* action = new QWidgetAction(this);
        action->setDefaultWidget(titleLabel);
        return action;
    }());
    auto* row = new QWidget;
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setSpacing(8);
    rowLayout->setContentsMargins(0, 0, 6, 0);
    featureEdit->setPlaceholderText(tr("Enter a property name"));
    featureEdit->setStyleSheet(kEditNormal);
    addButton->setStyleSheet("QPushButton{width:72px;height:30px;background:rgba(55,56,58,0.20);border-radius:4px;"
                             "border:none;color:rgba(55,56,58,1);}"
                             "QPushButton:hover{width:76px;background:rgba(75,210,149,0.8);color:white;}"
                             "QPushButton:pressed{width:76px;background:rgba(75,210,149,1);color:white;}");
    rowLayout->addWidget(featureEdit);
    rowLayout->addWidget(addButton);
    editAction->setDefaultWidget(row);
    selectMenu->addAction(editAction);
    tipLabel->setFixedSize(276, 22);
    tipLabel->setStyleSheet("font-size:10px;color:#E64F15;");
    tipAction->setDefaultWidget(tipLabel);
    selectMenu->addAction(tipAction);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFixedHeight(110);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet("QScrollBar:vertical{width:4px;background:#F0F0F0;}"
                          "QScrollBar::handle:vertical{background:#CCCCCC;}");
    auto* listLayout = new QVBoxLayout(customListWidget);
    listLayout->setSpacing(0);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setAlignment(Qt::AlignTop);
    scroll->setWidget(customListWidget);
    customListAction->setDefaultWidget(scroll);
    selectMenu->addAction(customListAction);
    selectMenu->setWindowFlags(selectMenu->windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    selectMenu->setAttribute(Qt::WA_TranslucentBackground);
    auto* shadow = new QGraphicsDropShadowEffect(selectMenu);
    shadow->setOffset(0, 0);
    shadow->setColor(QColor("#444444"));
    shadow->setBlurRadius(5);
    selectMenu->setGraphicsEffect(shadow);
    selectMenu->setStyleSheet("QMenu{padding:5px;margin:6px;border-radius:5px}");
    toolButton->setMenu(selectMenu);
    selectMenu->setFixedSize(300, 381);

    addWidget(toolButton, 0);
    initLabels();
    hide();

    for (QCheckBox* box : itemBoxes)
        connect(box, &QCheckBox::stateChanged, this, [this](int state) { handleCheckBoxStateChanged(state != 0); });
    connect(addButton, &QPushButton::clicked, this, &SubStatusBar::onAddParamterClicked);
    connect(
        toolButton, &QToolButton::clicked, this,
        [this] { selectMenu->popup(toolButton->mapToGlobal(QPoint(0, -selectMenu->height()))); }, Qt::DirectConnection);
    connect(statisticListener, &MyStatisticUpdateListener::DevStatisticUpdatedSig, this,
        &SubStatusBar::DevStatisticUpdated);
    connect(focusListener, &FocusDev::FocusDevChangeSig, this, &SubStatusBar::FocusDevChange);
    connect(deviceListListener, &DeviceStatus::DeviceStatusChangeSig, this, &SubStatusBar::OnDeviceStatusChange);
    connect(imageModeListener, &panels::ImageModeChange::ImageModeChangeSignal, this, &SubStatusBar::onImageModeChange);
    connect(languageListener, &panels::LanguageUpdate::languageChanged, this, &SubStatusBar::retranslate);
    connect(&refreshTimer, &QTimer::timeout, this, &SubStatusBar::updateCustomInfo);
    featureEdit->installEventFilter(this);
    ZuvozaVuv3::RegisterAcqStatisticUpdateListener(statisticListener);
    ZuvozaVuv3::RegisterFocusUpdateListener(focusListener);
    ZuvozaVuv3::RegisterLangUpdateListener(languageListener);
    ZuvozaVuv3::RegisterDeviceListUpdateListener(deviceListListener);
    ZuvozaVuv3::RegisterImageModeUpdateListener(imageModeListener);
    refreshTimer.setInterval(500);
}

void SubStatusBar::setCameraReads(panels::CameraReads* other)
{
    reads = other != nullptr ? other : &panels::CameraReads::facade();
}

SubStatusBar::~SubStatusBar()
{
    ZuvozaVuv3::UnRegisterAcqStatisticUpdateListener(statisticListener);
    ZuvozaVuv3::UnRegisterFocusUpdateListener(focusListener);
    ZuvozaVuv3::UnRegisterLangUpdateListener(languageListener);
    ZuvozaVuv3::UnRegisterDeviceListUpdateListener(deviceListListener);
    ZuvozaVuv3::UnRegisterImageModeUpdateListener(imageModeListener);
    delete statisticListener;
    delete focusListener;
    delete languageListener;
    delete deviceListListener;
    delete imageModeListener;
}

void SubStatusBar::initLabels()
{
    for (const Item& item : kItems) {
        auto* lb = new CustomLabel(item.translated ? tr(item.key) : QString(item.key), "0", item.suffix, this);
        if (QString(item.key) == "ErrorNumber")
            lb->setValue("---");
        lb->setObjectName(QString("lb") + item.key);
        giveShortName(lb, item);
        lb->hide();
        fixedLabels << lb;
        addWidget(lb, 0);
    }
}

CustomLabel* SubStatusBar::label(const QString& name) const
{
    return findChild<CustomLabel*>("lb" + name, Qt::FindDirectChildrenOnly);
}

QStringList SubStatusBar::getDisplayList(bool customNeed)
{
    QStringList names;
    for (const QString& key : itemKeys)
        if (key != "All" && itemBoxes[key]->isChecked())
            names << key;
    if (customNeed)
        for (const QString& name : customFeatures)
            if (customBoxes[name]->isChecked())
                names << name;
    return names;
}

void SubStatusBar::resizeLabelWidth(int width)
{
    for (CustomLabel* lb : fixedLabels) {
        lb->setMaximumWidth(width);
        lb->hide();
    }
    for (CustomLabel* lb : customLabels) {
        lb->setMaximumWidth(width);
        lb->hide();
    }
}

void SubStatusBar::updateDispalyLabels(int width)
{
    const QStringList names = getDisplayList(true);
    if (names.isEmpty())
        return;
    resizeLabelWidth(0);
    const int w = std::clamp((width - 150) / int(names.size()), 0, 150);
    // The even share is the most a label gets while its text fits in it. A label whose text needs more gets
    // it, the whole text where the bar has room for every one, else its short caption, else its value with a
    // caption cut to an ellipsis; only where even the values do not fit does the even share cut them (the tool
    // tip keeps the whole text).
    QList<CustomLabel*> shown;
    int fullTotal = 0, shortTotal = 0, evenTotal = 0, neededTotal = 0;
    for (const QString& name : names)
        if (CustomLabel* lb = label(name)) {
            shown << lb;
            fullTotal += std::max(w, lb->fullTextWidth());
            shortTotal += shortBase(lb, w);
            evenTotal += std::max(w, lb->minimumTextWidth());
            neededTotal += lb->minimumTextWidth();
        }
    const int room = width - toolButton->sizeHint().width() - kBarSpacing - kItemSpacing * int(shown.size());
    for (CustomLabel* lb : shown) {
        const int needed = lb->minimumTextWidth();
        int cap = w;
        if (fullTotal <= room) {
            cap = std::max(w, lb->fullTextWidth());
        } else if (shortTotal <= room) {
            // Every short caption fits; what is left over goes to the whole ones, an even share each.
            const int base = shortBase(lb, w);
            cap = std::max(base, std::min(lb->fullTextWidth(), base + (room - shortTotal) / int(shown.size())));
        } else if (evenTotal <= room)
            cap = std::max(w, needed);
        else if (neededTotal <= room)
            // What is left over goes to the captions, an even share each.
            cap = needed + std::min(lb->fullTextWidth() - needed, (room - neededTotal) / int(shown.size()));
        lb->setMaximumWidth(cap);
        lb->show();
    }
}

void SubStatusBar::handleCheckBoxStateChanged(bool state)
{
    auto* box = qobject_cast<QCheckBox*>(sender());
    if (!box) {
        updateDispalyLabels(width());
        return;
    }
    if (box->objectName() == "All") {
        allSelect(state);
        updateDispalyLabels(width());
        return;
    }
    if (itemBoxes.contains(box->objectName()) && itemBoxes[box->objectName()] == box) {
        int ticked = 0;
        for (QCheckBox* b : itemBoxes)
            ticked += b->isChecked() ? 1 : 0;
        QCheckBox* all = itemBoxes["All"];
        if (ticked == 11 && !all->isChecked()) {
            all->setChecked(true);
        } else if (ticked <= 11) {
            const QSignalBlocker block(all);
            all->setChecked(false);
        }
    }
    updateDispalyLabels(width());
    if (CustomLabel* lb = label(box->objectName()))
        lb->setVisible(state);
}

void SubStatusBar::allSelect(bool state)
{
    for (QCheckBox* box : itemBoxes) {
        const QSignalBlocker block(box);
        box->setChecked(state);
        if (CustomLabel* lb = label(box->objectName()))
            lb->setVisible(state);
    }
}

void SubStatusBar::onAddParamterClicked()
{
    const QString name = featureEdit->text();
    if (name.isEmpty()) {
        tipLabel->setText(tr("Input parameter is empty."));
        return;
    }
    if (customFeatures.contains(name)) {
        tipLabel->setText(tr("Parameter is exist!"));
        return;
    }
    tipLabel->clear();
    if (customFeatures.size() >= 5) {
        tipLabel->setText(tr("The number of  user-defined additions cannot exceed five"));
        return;
    }
    QString value;
    if (currentCameraId.isEmpty() || !nodeValue(*reads, currentCameraId, name, value)) {
        tipLabel->setText(tr("Node not exist!"));
        return;
    }
    tipLabel->clear();
    customFeatures << name;
    const panels::FeatureRow row = panels::makeFeatureRow(name);
    row.row->setFixedSize(274, 30);
    connect(row.box, &QCheckBox::stateChanged, this, [this](int state) { handleCheckBoxStateChanged(state != 0); });
    customBoxes.insert(name, row.box);
    connect(
        row.remove, &QPushButton::clicked, this, [this, name] { removeFeature(name); }, Qt::DirectConnection);
    customListWidget->layout()->addWidget(row.row);
    auto* lb = new CustomLabel(name, value, QString(), this);
    lb->hide();
    addWidget(lb, 0);
    customLabels.insert(name, lb);
    updateCustomInfo();
    if (!refreshTimer.isActive())
        refreshTimer.start();
}

void SubStatusBar::removeFeature(const QString& name)
{
    if (QCheckBox* box = customBoxes.value(name))
        box->setChecked(false);
    customFeatures.removeAll(name);
    customBoxes.remove(name);
    if (CustomLabel* lb = customLabels.take(name)) {
        removeWidget(lb);
        lb->deleteLater();
    }
    if (auto* row = customListWidget->findChild<QWidget*>("wdg" + name)) {
        customListWidget->layout()->removeWidget(row);
        row->deleteLater();
    }
}

void SubStatusBar::DisplayInfo(QString camId, bool imageWndInfo)
{
    QStringList keys;
    if (imageWndInfo) {
        for (const char* key : { "Resolution", "POS", "RGB", "ZOOM" })
            if (itemBoxes[key]->isChecked())
                keys << key;
    } else {
        keys = getDisplayList(false);
    }
    for (const QString& key : keys) {
        if (key == "LineRate" || key == "Temperature") {
            if (!refreshTimer.isActive())
                refreshTimer.start();
            continue;
        }
        const QString value
            = lineMode == 1 && key == "Resolution" ? QString("---") : cameraInfo(*reads, camId, camInfoOf(key));
        if (CustomLabel* lb = label(key)) {
            lb->setValue(getTwoDecimal(value));
            lb->show();
        }
    }
    updateDispalyLabels(width());
}

void SubStatusBar::FocusDevChange(int type, QString CamId)
{
    QString id = CamId;
    if (type == ZuvozaVuv3::FOCUS_CARD) {
        const std::string cardId = utf8(CamId);
        bool ok = false;
        const int cardType
            = QString::fromStdString(ZuvozaVuv3::GetCardInfo(cardId, ZuvozaVuv3::CARD_INFO(1))).toInt(&ok);
        if (ok && cardType == 4)
            id = QString::fromStdString(ZuvozaVuv3::GetCardInfo(cardId, ZuvozaVuv3::CARD_INFO(19)));
    }
    const auto opened = reads->openedIds();
    if (std::find(opened.begin(), opened.end(), utf8(id)) != opened.end()) {
        currentCameraId = id;
        show();
        DisplayInfo(id, false);
    } else {
        currentCameraId.clear();
        hide();
    }
}

void SubStatusBar::OnDeviceStatusChange(int source, QString CamId)
{
    if (source != 1 || cameraInfo(*reads, CamId, 10) != "1")
        return;
    const QStringList keep
        = { "POS", "RGB", "ZOOM", QString::fromUtf8("位置"), QString::fromUtf8("颜色"), QString::fromUtf8("缩放") };
    for (CustomLabel* lb : fixedLabels) {
        lb->setAcqStatus("1");
        if (!keep.contains(lb->getName()))
            lb->setValue("0");
    }
}

void SubStatusBar::DevStatisticUpdated(QString, bool imageWndInfo)
{
    if (!currentCameraId.isEmpty())
        DisplayInfo(currentCameraId, imageWndInfo);
}

void SubStatusBar::updateCustomInfo()
{
    for (const QString& name : customFeatures) {
        QString value;
        if (!currentCameraId.isEmpty() && nodeValue(*reads, currentCameraId, name, value))
            customLabels[name]->setValue(value);
    }
    for (const QString& key : getDisplayList(false)) {
        CustomLabel* lb = label(key);
        if (currentCameraId.isEmpty()) {
            if (lb) {
                lb->setValue(QString());
                lb->show();
            }
            continue;
        }
        QString value;
        if (key == "LineRate") {
            value = panels::lineRate(*reads, currentCameraId);
        } else if (key == "Temperature") {
            if (!nodeValue(*reads, currentCameraId, "DeviceTemperature", value) || value.isEmpty())
                value = "---";
        } else {
            continue;
        }
        if (lb) {
            lb->setValue(getTwoDecimal(value));
            lb->show();
        }
    }
}

QString SubStatusBar::getTwoDecimal(QString value)
{
    return twoDecimals(value);
}

void SubStatusBar::onImageModeChange(QString, int mode)
{
    lineMode = mode == 1 || mode == 2 ? 1 : 0;
    updateCustomInfo();
}

void SubStatusBar::retranslate()
{
    for (QCheckBox* box : itemBoxes)
        box->setText(tr(box->objectName().toUtf8().constData()));
    titleLabel->setText(tr("Custom"));
    featureEdit->setPlaceholderText(tr("Enter a property name"));
    addButton->setText(tr("Add"));
    for (int i = 0; i < fixedLabels.size(); ++i) {
        fixedLabels[i]->setName(tr(kItems[i].key));
        giveShortName(fixedLabels[i], kItems[i]);
    }
}

bool SubStatusBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != featureEdit)
        return QStatusBar::eventFilter(watched, event);
    const QString base = "QLineEdit{width:180px;height:28px;border:%1;border-radius:2px;padding-left:8px;"
                         "background:transparent;font-size:14px;color:#37383A;}";
    switch (event->type()) {
    case QEvent::Enter:
        featureEdit->setStyleSheet(base.arg("1px solid rgba(75,210,149,1)"));
        break;
    case QEvent::FocusIn:
    case QEvent::MouseButtonPress:
        featureEdit->setStyleSheet(base.arg("2px solid rgba(75,210,149,1)"));
        break;
    case QEvent::Leave:
        featureEdit->setStyleSheet(kEditNormal);
        if (featureEdit->text().isEmpty())
            tipLabel->clear();
        break;
    case QEvent::ContextMenu:
        return true;
    default:
        break;
    }
    return QStatusBar::eventFilter(watched, event);
}

void SubStatusBar::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
}

void SubStatusBar::resizeEvent(QResizeEvent* event)
{
    updateDispalyLabels(event->size().width());
    QStatusBar::resizeEvent(event);
}
