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
#include <QRegularExpression>
#include <QScrollArea>
#include <QToolButton>
#include <QWidgetAction>
#include <algorithm>
#include <numeric>

namespace {

using panels::cameraInfo;
using panels::nodeValue;
using panels::utf8;

const char* const kEditNormal = "QLineEdit{width:180px;height:28px;border:1px solid rgba(55,56,58,0.6);"
                                "border-radius:2px;padding-left:8px;background:transparent;font-size:14px;"
                                "color:#37383A;}";

// One fixed item. The key does three jobs: it is the checkbox's object name, the label's object
// name after "lb", and the text handed to tr(), so changing it touches all three.
struct Item {
    const char* key;
    const char* suffix;
    // The number DisplayInfo() passes to cameraInfo() for this item, by way of camInfoOf().
    int info;
    // Read once, when initLabels() creates the label; retranslate() passes every key through tr().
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

// A user feature's short caption: the initials of its words and the last word, that cut to four letters
// ("AcquisitionFrameRate" -> "AFRate", "DeviceTemperature" -> "DTemp", "Gain" -> "Gain"). The whole name
// stays the label's tool tip.
QString shortFeatureCaption(const QString& name)
{
    // The first alternative gives back its last capital when a small letter follows, so a run of
    // capitals splits before the next word: "ROIWidth" gives "ROI" and "Width", hence the caption
    // "RWidth".
    static const QRegularExpression word("[A-Z]+(?![a-z])|[A-Z]?[a-z]+|[0-9]+");
    QStringList words;
    for (auto it = word.globalMatch(name); it.hasNext();)
        words << it.next().captured();
    // A single word, or a name in which the pattern finds nothing, is simply cut to six
    // characters: "Brightness" becomes "Bright".
    if (words.size() < 2)
        return name.left(6);
    QString caption;
    for (int i = 0; i + 1 < words.size(); ++i)
        caption += words[i].left(1);
    const QString last = words.back();
    // Only a last word of more than five characters is cut, so "DeviceLinkSpeed" gives "DLSpeed"
    // with "Speed" whole.
    return caption + (last.size() > 5 ? last.left(4) : last);
}

// Room the bar's layout keeps between and around its widgets.
constexpr int kBarSpacing = 16;
// The status bar's own gap after each of its widgets.
constexpr int kItemSpacing = 6;

// A float feature reads with six decimals; the zeros at their end say nothing and cost the bar room.
QString withoutTrailingZeros(QString value)
{
    // The pattern demands a decimal point, which is what stops the loop below from eating the
    // zeros of a whole number: "100" is returned untouched, "12.500000" becomes "12.5" and
    // "0.000000" becomes "0." and then "0".
    static const QRegularExpression decimal("^-?[0-9]+\\.[0-9]+$");
    if (!decimal.match(value).hasMatch())
        return value;
    while (value.endsWith('0'))
        value.chop(1);
    if (value.endsWith('.'))
        value.chop(1);
    return value;
}

// ZOOM is not matched in the loop and gets 40 from the last line, the same as an unknown key.
// LineRate and Temperature also carry 40 in the table, but DisplayInfo() skips them before it
// asks, because updateCustomInfo() reads them in another way.
int camInfoOf(const QString& key)
{
    for (const Item& item : kItems)
        if (key == item.key && item.info != 40)
            return item.info;
    return 40;
}

} // namespace

// Builds the menu and the labels first, then connects the signals, and registers the listeners
// last, so that a notification finds the labels and slots ready. The bar stays hidden until
// FocusDevChange() meets an opened camera.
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
    // The default source of camera values, used until setCameraReads() puts another in its place.
    reads = &panels::CameraReads::facade();
    setSizeGripEnabled(false);
    toolButton->setArrowType(Qt::NoArrow);
    toolButton->setStyleSheet("QToolButton{border:none;image:url(:/Resources/icons/status/button/toolbtnNormal.png);}"
                              "QToolButton:hover{image:url(:/Resources/icons/status/button/toolbtnHover.png);}"
                              "QToolButton:pressed{image:url(:/Resources/icons/status/button/toolbtnClicked.png);}"
                              "QToolButton::menu-indicator{image:none;}");
    toolButton->setFixedSize(24, 24);

    // The keys follow the table's order with "All" at the end, so there are twelve boxes for
    // eleven labels. In the two-column grid "All" has index 11 and lands in row 5, column 1.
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
        // Ticked before the signals are connected further down, so the starting state does not run
        // the handler twelve times.
        box->setChecked(true);
        itemBoxes.insert(itemKeys[i], box);
        gridLayout->addWidget(box, i / 2, i % 2);
    }
    itemsAction->setDefaultWidget(grid);
    selectMenu->addAction(itemsAction);
    selectMenu->addSeparator();
    titleLabel->setFixedSize(276, 30);
    titleLabel->setStyleSheet("font-size:14px;color:#37383A;");
    // The action is made and returned on the spot because nothing needs it later;
    // setDefaultWidget() hands the title label over to it.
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
    // The feature rows are 30 high with no spacing, so three fit in 110 and a fourth, making 120,
    // brings up the vertical scroll bar.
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
    // The menu draws its own rounded corners and soft shadow. Without the frameless flag and the
    // translucent background, the window's rectangle would show in the margin around them.
    selectMenu->setWindowFlags(selectMenu->windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    selectMenu->setAttribute(Qt::WA_TranslucentBackground);
    auto* shadow = new QGraphicsDropShadowEffect(selectMenu);
    shadow->setOffset(0, 0);
    // The colour and the blur radius go with the 6 pixel margin in the style sheet below, which
    // leaves the shadow room to be drawn inside the window.
    shadow->setColor(QColor("#444444"));
    shadow->setBlurRadius(5);
    selectMenu->setGraphicsEffect(shadow);
    selectMenu->setStyleSheet("QMenu{padding:5px;margin:6px;border-radius:5px}");
    toolButton->setMenu(selectMenu);
    // The height is fixed before the menu is ever opened, and the click handler below relies on it
    // to place the menu.
    selectMenu->setFixedSize(300, 381);

    addWidget(toolButton, 0);
    initLabels();
    hide();

    // The state is reduced to ticked or not. The lambda runs with this bar as its context, so
    // sender() inside the handler still names the box that changed.
    for (QCheckBox* box : itemBoxes)
        connect(box, &QCheckBox::stateChanged, this, [this](int state) { handleCheckBoxStateChanged(state != 0); });
    connect(addButton, &QPushButton::clicked, this, &SubStatusBar::onAddParamterClicked);
    // The menu opens upwards: its top is put one menu height above the button's top edge, so its
    // lower edge meets the button.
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
    // Only the interval is set here. The timer starts when DisplayInfo() meets a ticked LineRate
    // or Temperature, or when the first user feature is added.
    refreshTimer.setInterval(500);
}

// The object is borrowed: the bar does not delete it, so it must outlive the bar or be replaced
// first. Null goes back to the facade.
void SubStatusBar::setCameraReads(panels::CameraReads* other)
{
    reads = other != nullptr ? other : &panels::CameraReads::facade();
}

SubStatusBar::~SubStatusBar()
{
    // All five are unregistered before the first delete, so no listener is destroyed while it is
    // still registered.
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

// Creates the labels in the table's order, and retranslate() depends on that: it pairs
// fixedLabels[i] with kItems[i]. Inserting a label elsewhere would give captions to the wrong
// values.
void SubStatusBar::initLabels()
{
    for (const Item& item : kItems) {
        auto* lb = new CustomLabel(item.translated ? tr(item.key) : QString(item.key), "0", item.suffix, this);
        if (QString(item.key) == "ErrorNumber")
            lb->setValue("---");
        // label() looks the widget up by this name, so the prefix must be the same in both places.
        lb->setObjectName(QString("lb") + item.key);
        giveShortName(lb, item);
        lb->hide();
        fixedLabels << lb;
        addWidget(lb, 0);
    }
}

// Gives null for a name that has no label, such as "All", so callers test the result. Only direct
// children are searched, which keeps the widgets inside the menu out of it.
CustomLabel* SubStatusBar::label(const QString& name) const
{
    return findChild<CustomLabel*>("lb" + name, Qt::FindDirectChildrenOnly);
}

// Fixed items come first in menu order, then, if asked for, the features in the order they were
// added. That is also the order in which updateDispalyLabels() takes captions away from the end.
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
    // With nothing ticked the method ends before hiding anything. The last fixed label is then
    // hidden by the setVisible(false) of handleCheckBoxStateChanged() or allSelect().
    if (names.isEmpty())
        return;
    // Hides every label, so one whose box was unticked stays away while the ticked ones are shown
    // again at the end.
    resizeLabelWidth(0);
    QList<CustomLabel*> shown;
    for (const QString& name : names)
        if (CustomLabel* lb = label(name))
            shown << lb;
    if (shown.isEmpty())
        return;
    // An equal share per name, between 0 and 150. A width of 1150 with 10 names gives 100 each; a
    // bar narrower than 150 gives 0, not a negative share. The division needs the test for an
    // empty list above.
    const int even = std::clamp((width - 150) / int(names.size()), 0, 150);
    // What is left for the labels after the tool button and the gaps. captionsFit() adds up the
    // same parts, so a change here belongs there too.
    const int room = width - toolButton->sizeHint().width() - kBarSpacing - kItemSpacing * int(shown.size());
    // Whole texts, spread over even shares where the bar has the room. Else every label starts at its
    // narrowest caption (short, tight to its value) and widens a step at a time, the cheapest steps first: to
    // the short caption with room around it, then to the whole one. A caption is never cut to an ellipsis; the
    // value always stays whole.
    QVector<int> caps;
    // The spread total is never below the full one. Labels of 80 and 130 with a share of 100 make
    // full 210 and spread 230: a room of 240 gives 100 and 130, a room of 220 gives 80 and 130,
    // and a room of 200 goes to the shorter forms.
    int full = 0, spread = 0;
    for (CustomLabel* lb : shown) {
        full += lb->fullTextWidth();
        spread += std::max(even, lb->fullTextWidth());
    }
    if (spread <= room || full <= room) {
        for (CustomLabel* lb : shown)
            caps << (spread <= room ? std::max(even, lb->fullTextWidth()) : lb->fullTextWidth());
    } else {
        // The widest form every label can take at once; the padded forms then go to the cheapest first.
        using Width = int (CustomLabel::*)() const;
        // The order matters: the search for the base and the widening steps both walk this array
        // by index, from the narrowest form to the widest.
        const Width forms[] = { &CustomLabel::valueTextWidth, &CustomLabel::minimumTextWidth,
            &CustomLabel::compactTextWidth, &CustomLabel::shortTextWidth, &CustomLabel::fullTextWidth };
        const auto sum = [&](Width form) {
            int total = 0;
            for (CustomLabel* lb : shown)
                total += (lb->*form)();
            return total;
        };
        // Starts at the tight caption without testing that it fits and moves up while the next
        // form fits for all labels. With totals of 300, 340, 400 and 520 and a room of 420 it
        // stops at index 3, the short form. The full form cannot be reached, since this branch
        // runs only when it is too wide.
        int base = 1;
        while (base + 1 < int(std::size(forms)) && sum(forms[base + 1]) <= room)
            ++base;
        // Can go below zero only when the base stayed at the tight caption, because the other
        // forms were checked against the room.
        int left = room;
        for (CustomLabel* lb : shown) {
            caps << (lb->*forms[base])();
            left -= caps.back();
        }
        // Not even every tight caption fits: the last labels show their values alone, and no value is cut.
        for (int i = int(shown.size()) - 1; i >= 0 && left < 0; --i) {
            left += caps[i] - shown[i]->valueTextWidth();
            caps[i] = shown[i]->valueTextWidth();
        }
        // A caption tight to its value beside one with a space would look uneven: only the padded forms mix.
        for (int step = base >= 2 ? base + 1 : int(std::size(forms)); step < int(std::size(forms)); ++step) {
            QVector<int> order(shown.size());
            std::iota(order.begin(), order.end(), 0);
            // Sorts positions, not labels, by what the step would cost each one. The stable sort
            // leaves equal costs in bar order, so the label further left is served first.
            std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
                return (shown[a]->*forms[step])() - caps[a] < (shown[b]->*forms[step])() - caps[b];
            });
            for (int i : order) {
                const int cost = (shown[i]->*forms[step])() - caps[i];
                // A label whose next form is no wider is passed over. With 20 left and costs of 8,
                // 10 and 15, the first two are widened, 2 remains and the third keeps its form for
                // this step.
                if (cost > 0 && cost <= left) {
                    caps[i] += cost;
                    left -= cost;
                }
            }
        }
    }
    for (int i = 0; i < shown.size(); ++i) {
        shown[i]->setMaximumWidth(caps[i]);
        shown[i]->show();
    }
}

// Asks whether every ticked item can show at least its tight caption. The handler calls it after
// the box has changed, so the new item is already counted.
bool SubStatusBar::captionsFit()
{
    const QStringList names = getDisplayList(true);
    int total = toolButton->sizeHint().width() + kBarSpacing;
    for (const QString& name : names)
        if (CustomLabel* lb = label(name))
            total += lb->minimumTextWidth() + kItemSpacing;
    return total <= width();
}

void SubStatusBar::handleCheckBoxStateChanged(bool state)
{
    // sender() is null when this is called directly and not through a signal; the labels are then
    // only laid out again.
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
    // A tick the shown bar has no room for would cost some label its caption: it is refused in words.
    if (state && isVisible() && !captionsFit()) {
        {
            // Without the blocker, taking the tick back would enter this handler again.
            const QSignalBlocker block(box);
            box->setChecked(false);
        }
        tipLabel->setText(tr("No room on the status bar for another item: untick one first."));
        return;
    }
    // Comparing the pointer as well as the name keeps a user feature's box out of the count, even
    // if it bears the name of a fixed item.
    if (itemBoxes.contains(box->objectName()) && itemBoxes[box->objectName()] == box) {
        int ticked = 0;
        for (QCheckBox* b : itemBoxes)
            ticked += b->isChecked() ? 1 : 0;
        QCheckBox* all = itemBoxes["All"];
        // The count includes the "All" box. Eleven with "All" unticked means every item is ticked,
        // so "All" is ticked too, and its signal runs allSelect(). Eleven with "All" ticked means
        // one item has just been unticked, so "All" must go. The number is the size of kItems and
        // has to follow it.
        if (ticked == 11 && !all->isChecked()) {
            all->setChecked(true);
        } else if (ticked <= 11) {
            // Blocked because the signal would reach allSelect(false) and untick the remaining
            // items as well.
            const QSignalBlocker block(all);
            all->setChecked(false);
        }
    }
    updateDispalyLabels(width());
    if (CustomLabel* lb = label(box->objectName()))
        lb->setVisible(state);
}

// Sets the fixed items and the "All" box itself; user features keep their state. The signals are
// blocked so that the caller lays the bar out once and not once per box.
void SubStatusBar::allSelect(bool state)
{
    for (QCheckBox* box : itemBoxes) {
        const QSignalBlocker block(box);
        box->setChecked(state);
        if (CustomLabel* lb = label(box->objectName()))
            lb->setVisible(state);
    }
}

// The tests run from cheap to costly, and the camera is asked last. The node must be readable on
// the current camera, so nothing can be added while no camera is in focus. The name is taken
// exactly as typed.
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
    // From here to the insertion into customLabels the list and both maps must gain the same name,
    // as getDisplayList() and updateCustomInfo() index them without a test.
    customFeatures << name;
    const panels::FeatureRow row = panels::makeFeatureRow(name);
    row.row->setFixedSize(274, 30);
    connect(row.box, &QCheckBox::stateChanged, this, [this](int state) { handleCheckBoxStateChanged(state != 0); });
    customBoxes.insert(name, row.box);
    // The name is captured by value because the connection outlives this call.
    connect(
        row.remove, &QPushButton::clicked, this, [this, name] { removeFeature(name); }, Qt::DirectConnection);
    customListWidget->layout()->addWidget(row.row);
    auto* lb = new CustomLabel(name, value, QString(), this);
    lb->setShortName(shortFeatureCaption(name));
    lb->setToolTip(name);
    lb->hide();
    addWidget(lb, 0);
    customLabels.insert(name, lb);
    // Replaces the raw text given to the new label with one free of trailing zeros, without
    // waiting for the timer.
    updateCustomInfo();
    if (!refreshTimer.isActive())
        refreshTimer.start();
}

void SubStatusBar::removeFeature(const QString& name)
{
    // Unticking comes first: the handler then lays the bar out without this feature while the list
    // and maps still agree. If the box is already unticked, no signal follows.
    if (QCheckBox* box = customBoxes.value(name))
        box->setChecked(false);
    customFeatures.removeAll(name);
    customBoxes.remove(name);
    if (CustomLabel* lb = customLabels.take(name)) {
        removeWidget(lb);
        // This runs inside the clicked signal of the row's remove button, so the deletion waits
        // until control is back in the event loop.
        lb->deleteLater();
    }
    if (auto* row = customListWidget->findChild<QWidget*>("wdg" + name)) {
        customListWidget->layout()->removeWidget(row);
        row->deleteLater();
    }
}

// Fills in the values for one camera and then lays out the bar. With imageWndInfo only the four
// items listed here are read again; otherwise every ticked fixed item is.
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
        // These two are not read with each statistics update; the timer has updateCustomInfo()
        // read them every 500 ms.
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
    // Comes after the values are set, so that the layout measures the new texts.
    updateDispalyLabels(width());
}

// Turns the focused device into a camera id and shows the bar only if that camera is among the
// opened ones. A card of type 4 is replaced by the id read from the card; any other card keeps its
// own id. Card details come straight from the facade, so setCameraReads() does not redirect them.
void SubStatusBar::FocusDevChange(int type, QString CamId)
{
    QString id = CamId;
    if (type == ZuvozaVuv3::FOCUS_CARD) {
        const std::string cardId = utf8(CamId);
        bool ok = false;
        const int cardType
            = QString::fromStdString(ZuvozaVuv3::GetCardInfo(cardId, ZuvozaVuv3::CARD_INFO(1))).toInt(&ok);
        // The ok flag matters because text that is not a number would otherwise pass as type 0.
        if (ok && cardType == 4)
            id = QString::fromStdString(ZuvozaVuv3::GetCardInfo(cardId, ZuvozaVuv3::CARD_INFO(19)));
    }
    const auto opened = reads->openedIds();
    if (std::find(opened.begin(), opened.end(), utf8(id)) != opened.end()) {
        currentCameraId = id;
        show();
        DisplayInfo(id, false);
    } else {
        // Clearing the id stops DevStatisticUpdated() and the timer from reading a camera that is
        // no longer shown.
        currentCameraId.clear();
        hide();
    }
}

void SubStatusBar::OnDeviceStatusChange(int source, QString CamId)
{
    if (source != 1 || cameraInfo(*reads, CamId, 10) != "1")
        return;
    // getName() is compared here, and retranslate() may have translated it, so both the keys and
    // the Chinese captions are listed. These three labels keep their last value while the others
    // go back to "0".
    const QStringList keep
        = { "POS", "RGB", "ZOOM", QString::fromUtf8("位置"), QString::fromUtf8("颜色"), QString::fromUtf8("缩放") };
    for (CustomLabel* lb : fixedLabels) {
        lb->setAcqStatus("1");
        if (!keep.contains(lb->getName()))
            lb->setValue("0");
    }
}

// The id that comes with the signal is ignored: the update only prompts a new reading of the
// camera in focus.
void SubStatusBar::DevStatisticUpdated(QString, bool imageWndInfo)
{
    if (!currentCameraId.isEmpty())
        DisplayInfo(currentCameraId, imageWndInfo);
}

// The timer's slot. It handles the user features, LineRate and Temperature, and leaves the other
// items to DisplayInfo(). With no camera in focus it empties the ticked fixed labels instead.
void SubStatusBar::updateCustomInfo()
{
    for (const QString& name : customFeatures) {
        QString value;
        // A failed read leaves the feature's last value on its label.
        if (!currentCameraId.isEmpty() && nodeValue(*reads, currentCameraId, name, value))
            customLabels[name]->setValue(withoutTrailingZeros(value));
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
    // Modes 1 and 2 both count as line mode, in which DisplayInfo() writes "---" for the
    // resolution. The refresh below does not touch that label, so the change appears with the next
    // DisplayInfo().
    lineMode = mode == 1 || mode == 2 ? 1 : 0;
    updateCustomInfo();
}

void SubStatusBar::retranslate()
{
    // The object name still holds the untranslated key, so the text can be translated afresh at
    // each change of language; the shown text could not serve for that.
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

// Restyles the feature field as the pointer and the focus move. Every style repeats the whole
// sheet because setStyleSheet() replaces the previous one; only the border differs.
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
        // A message stays while there is text in the field, so the user can still read why the
        // name was refused.
        if (featureEdit->text().isEmpty())
            tipLabel->clear();
        break;
    case QEvent::ContextMenu:
        // Swallowing the event keeps the line edit's built-in context menu from opening.
        return true;
    default:
        break;
    }
    return QStatusBar::eventFilter(watched, event);
}

void SubStatusBar::mouseMoveEvent(QMouseEvent* event)
{
    // An accepted move is not passed on to the parent widget.
    event->accept();
}

void SubStatusBar::resizeEvent(QResizeEvent* event)
{
    // Shares out the new width among the labels without reading the camera again.
    updateDispalyLabels(event->size().width());
    QStatusBar::resizeEvent(event);
}
