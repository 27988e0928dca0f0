// The settings page: binding of the form's controls to the settings store.
#include "common_config_page.h"

#include "config_values.h"
#include "config_widgets.h"
#include "ui_common_config_page.h"
#include "viewerlogic/viewer_facade.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QRegularExpressionValidator>

namespace {

using ZuvozaVuv3::PARAMETER_INFO;

// Moves the settings between the store, which keeps them as texts under numeric ids, and the
// controls of the form. On construction init connects the controls and then loads the stored
// values, so that the change handlers already adjust dependent controls. Nothing is written while
// the user edits: Confirm first checks the counts of all tabs, then saveParamConfig stores
// everything and the quit signal is emitted. Several slots serve more than one control and use
// sender() to tell which one called, so they do nothing when called directly.
QString load(int id)
{
    return QString::fromStdString(ZuvozaVuv3::GetParamterInfo(PARAMETER_INFO(id)));
}

int loadInt(int id)
{
    return config::leadingInt(load(id));
}

void store(int id, const QString& text)
{
    ZuvozaVuv3::SetParamterInfo(PARAMETER_INFO(id), text.toStdString());
}

void store(int id, int value)
{
    store(id, QString::number(value));
}

void store(int id, bool on)
{
    // The explicit QString is needed: a plain character pointer converts to bool before it
    // converts to QString, so the call would choose this same overload and recurse without end.
    store(id, QString(on ? "1" : "0"));
}

// Sets a spin box and its unit list from stored seconds; the count goes first so the unit's range clamps it.
void loadTime(QSpinBox* count, QComboBox* unit, int seconds)
{
    int c = 1;
    int u = 0;
    config::timeValue(seconds, c, u);
    count->setValue(c);
    // A changed index runs onTimeUnitChanged, which sets the range. With index 2 a count of 40 is
    // cut to 24; with the others it stays.
    unit->setCurrentIndex(u);
}

// Indexed by the file name format list, so the order must match its entries, and showExample
// accepts only 0 to 2.
const char* const kImageExamples[] = { "PIC_2023_07_29_172437_01", "PIC_2023_07_29_172437", "PIC_01" };
const char* const kVideoExamples[] = { "Video_2023_07_29_172437_01", "Video_2023_07_29_172437", "Video_01" };

} // namespace

CommonConfigPage::CommonConfigPage(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui_CommonConfigPage)
{
    // Creates the widgets that init then connects and fills.
    ui->setupUi(this);
    init();
}

CommonConfigPage::~CommonConfigPage()
{
    // Only the struct of pointers is deleted here; the widgets in it belong to the page's object
    // tree and go with the page.
    delete ui;
}

// The order matters. Connections come before the values so that loading triggers the handlers;
// where an unchanged value would trigger nothing, the handler is run by hand. The naming examples
// are connected after loading and therefore shown once explicitly.
void CommonConfigPage::init()
{
    // 1. Connections.
    for (QPushButton* b : { ui->btn_confirmImage, ui->btn_confirmVideo })
        connect(b, &QPushButton::clicked, this, &CommonConfigPage::onConfirmClicked);
    // Connects a signal to a signal: Cancel passes straight on as the quit signal, without storing
    // anything.
    for (QPushButton* b : { ui->btn_cancleImage, ui->btn_cancleVideo })
        connect(b, &QPushButton::clicked, this, &CommonConfigPage::onButtonQuit);
    for (QPushButton* b : { ui->btn_2DpathSelect, ui->btn_videoPathSelect })
        connect(b, &QPushButton::clicked, this, &CommonConfigPage::onPathSelectClicked);
    for (QRadioButton* r : { ui->radioButton_frameSave, ui->radioButton_timeSave, ui->radioButton_videoRawRate,
             ui->radioButton_videoCustomRate })
        connect(r, &QRadioButton::clicked, this, &CommonConfigPage::onRadioButtonClicked);
    connect(ui->cobox_2DFormatQuality, qOverload<int>(&QComboBox::currentIndexChanged), this,
        &CommonConfigPage::imageFormatQualityChanged);
    connect(ui->slider_2DFormatQuality, &QSlider::valueChanged, this, &CommonConfigPage::imageFormatQualityChanged);
    // textEdited is emitted for typing only, not for setText, so filling the field from code does
    // not come back here.
    connect(ui->edit_2DFormatQuality, &QLineEdit::textEdited, this, &CommonConfigPage::imageFormatQualityChanged);
    connect(ui->cobox_videoQuality, qOverload<int>(&QComboBox::currentIndexChanged), this,
        &CommonConfigPage::videoFormatQualityChanged);
    connect(ui->slider_videoQuality, &QSlider::valueChanged, this, &CommonConfigPage::videoFormatQualityChanged);
    connect(ui->edit_videoQuality, &QLineEdit::textEdited, this, &CommonConfigPage::videoFormatQualityChanged);
    connect(ui->cobox_2DPixFormat, qOverload<int>(&QComboBox::currentIndexChanged), this,
        &CommonConfigPage::imageFormatChanged);
    connect(ui->cobox_videoFormat, qOverload<int>(&QComboBox::currentIndexChanged), this,
        &CommonConfigPage::videoFormatChanged);
    for (QComboBox* c : { ui->coboxIntervalTimeType, ui->coboxTimeLimitType })
        connect(c, qOverload<int>(&QComboBox::currentIndexChanged), this, &CommonConfigPage::onTimeUnitChanged);
    for (SwitchButton* s : { ui->btn_2DdefaultPath, ui->btn_defaultPathVideo })
        connect(s, &QPushButton::clicked, this, &CommonConfigPage::onDefaultPathButtonClicked);

    // 2. Image and recording values.
    ui->btn_2DdefaultPath->setSwitch(load(0) == "1");
    ui->edit_2DsavePath->setText(load(1));
    ui->slider_2DFormatQuality->setValue(loadInt(5));
    ui->cobox_2DPixFormat->setCurrentIndex(loadInt(4));
    ui->edit_2DfilePrefix->setText(load(2));
    ui->cobox_2DfileFormat->setCurrentIndex(loadInt(3));
    QRadioButton* strategy = loadInt(6) != 0 ? ui->radioButton_timeSave : ui->radioButton_frameSave;
    strategy->setChecked(true);
    // setChecked does not emit clicked. Emitting it on the button makes onRadioButtonClicked run
    // with that button as sender and show the matching rows.
    emit strategy->clicked(true);
    ui->sbox_interval->setValue(loadInt(7));
    ui->chbox_saveLimit->setChecked(loadInt(11) != 0);
    ui->sbox_countLimit->setValue(loadInt(12));
    ui->chbox_timeLimit->setChecked(loadInt(9) != 0);
    const int interval = loadInt(8);
    const int limit = loadInt(10);
    loadTime(ui->sbox_timeInterval, ui->coboxIntervalTimeType, interval);
    loadTime(ui->sbox_timeLimit, ui->coboxTimeLimitType, limit);
    // Called directly, because selecting the index that is already current emits no signal and the
    // quality row would keep its initial visibility.
    imageFormatChanged();
    ui->btn_defaultPathVideo->setSwitch(load(25) == "1");
    ui->edit_videoSavePath->setText(load(26));
    ui->cobox_videoFormat->setCurrentIndex(loadInt(29));
    ui->slider_videoQuality->setValue(loadInt(30));
    ui->edit_videoPrefix->setText(load(27));
    ui->cobox_videoFileFormat->setCurrentIndex(loadInt(28));
    (loadInt(31) != 0 ? ui->radioButton_videoCustomRate : ui->radioButton_videoRawRate)->click();
    ui->sbox_videoFrameRate->setValue(loadInt(32));
    videoFormatChanged();
    // Needed if the stored quality equals the slider's initial value, as setValue then emits
    // nothing. The signal is emitted instead of calling the slot because qualityChanged has to
    // know the sender; this also fills the text field and the preset.
    emit ui->slider_videoQuality->valueChanged(ui->slider_videoQuality->value());
    emit ui->slider_2DFormatQuality->valueChanged(ui->slider_2DFormatQuality->value());

    // 3. Validators.
    auto* prefix = new QRegularExpressionValidator(QRegularExpression(R"(^[^\\/:*?"<>|]{1,240}$)"), this);
    // Allows 1 to 240 characters and none of those that file names can't hold on Windows: PIC_01
    // passes, a/b does not.
    ui->edit_2DfilePrefix->setValidator(prefix);
    ui->edit_videoPrefix->setValidator(prefix);
    auto* quality = new QIntValidator(1, 100, this);
    ui->edit_2DFormatQuality->setValidator(quality);
    ui->edit_videoQuality->setValidator(quality);

    // 4. Naming examples.
    connect(ui->cobox_2DfileFormat, qOverload<int>(&QComboBox::currentIndexChanged), this,
        [this](int i) { showExample(i, false); });
    connect(ui->cobox_videoFileFormat, qOverload<int>(&QComboBox::currentIndexChanged), this,
        [this](int i) { showExample(i, true); });
    // The lists were filled before these connections existed, so the first examples are set here.
    showExample(ui->cobox_2DfileFormat->currentIndex(), false);
    showExample(ui->cobox_videoFileFormat->currentIndex(), true);

    // 5. Path fields follow their switches.
    onDefaultPathButtonClicked();

    // 6, 7. Cache tab.
    connect(ui->btn_confirmCache, &QPushButton::clicked, this, &CommonConfigPage::onConfirmClicked);
    connect(ui->btn_cancleCache, &QPushButton::clicked, this, &CommonConfigPage::onButtonQuit);
    ui->sbox_streamCache->setValue(loadInt(22));
    ui->sbox_saveCache->setValue(loadInt(23));

    // A refused count is said beside the buttons of its tab, and Confirm stores nothing while one is shown.
    for (QPushButton* confirm : { ui->btn_confirmImage, ui->btn_confirmVideo, ui->btn_confirmCache }) {
        auto* line = new QLabel(confirm->parentWidget());
        // All three lines share this name. showRefusal looks it up within one tab, while
        // onConfirmClicked finds them all to clear them.
        line->setObjectName("refusalLine");
        line->setStyleSheet("color: #c0392b;");
        // Index 0 places the line to the left of the buttons.
        if (auto* row = qobject_cast<QHBoxLayout*>(confirm->parentWidget()->layout()))
            row->insertWidget(0, line);
    }
    for (CountSpinBox* box : findChildren<CountSpinBox*>())
        connect(box, &CountSpinBox::refused, this, [this, box](const QString& why) { showRefusal(box, why); });

    // 8. Help texts.
    const QString frame = "<font color = 'grey'>%1</b>";
    ui->textBrowser->setHtml(frame.arg(
        tr("Increasing the number of caches can avoid losing frames at high frame rates, and use the picture more "
           "smoothly, but it also occupies more memory to a certain extent, which will increase the delay.In the case "
           "of high frame rateand low cache size, more than 8 caches are usually used.In the case of low frame rateand "
           "high cache size(4 caches are recommended), frame loss is not easy and memoryand delay are saved.")));
    ui->textBrowser_2->setHtml(frame.arg(
        tr("Increasing the number of cache nodes prevents frame loss at a high frame rate. If this parameter is "
           "increased, frame loss occurs due to low disk read/write speed and insufficient cache space.It can save as "
           "many images as possible, but it also takes up more memory and increases latency to some extent.")));
}

// Each id must be the one that init reads into the same control; the order of the calls carries no
// meaning. Check states go through the bool overload and are stored as 1 or 0. Controls on removed
// tabs are stored as well, since removing a tab does not delete its page.
void CommonConfigPage::saveParamConfig()
{
    store(0, ui->btn_2DdefaultPath->state);
    store(1, ui->edit_2DsavePath->text());
    store(4, ui->cobox_2DPixFormat->currentIndex());
    // Taken from the slider and not from the text field: the slider holds the limited value even
    // while the field is empty.
    store(5, ui->slider_2DFormatQuality->value());
    store(2, ui->edit_2DfilePrefix->text());
    store(3, ui->cobox_2DfileFormat->currentIndex());
    store(6, ui->radioButton_timeSave->isChecked());
    store(7, ui->sbox_interval->value());
    store(11, ui->chbox_saveLimit->isChecked());
    store(12, ui->sbox_countLimit->value());
    store(9, ui->chbox_timeLimit->isChecked());
    // Count and unit are joined into one number of seconds, which loadTime splits again.
    store(8, config::secondsText(ui->sbox_timeInterval->value(), ui->coboxIntervalTimeType->currentIndex()));
    store(10, config::secondsText(ui->sbox_timeLimit->value(), ui->coboxTimeLimitType->currentIndex()));
    store(25, ui->btn_defaultPathVideo->state);
    store(26, ui->edit_videoSavePath->text());
    store(29, ui->cobox_videoFormat->currentIndex());
    store(30, ui->slider_videoQuality->value());
    store(27, ui->edit_videoPrefix->text());
    store(28, ui->cobox_videoFileFormat->currentIndex());
    store(31, ui->radioButton_videoCustomRate->isChecked());
    store(32, ui->sbox_videoFrameRate->value());
    store(22, ui->sbox_streamCache->value());
    store(23, ui->sbox_saveCache->value());
}

// Tabs are only taken out, not put back, so a later call with the other value does not restore
// them. On a repeated call indexOf gives -1, which removeTab ignores.
void CommonConfigPage::set2DCommonConfigEnable(bool enable)
{
    if (enable)
        ui->tabWidget->removeTab(ui->tabWidget->indexOf(ui->tab3DImageSave));
    else
        for (QWidget* tab : { ui->tab2DImageSave, ui->tabVideoSave })
            ui->tabWidget->removeTab(ui->tabWidget->indexOf(tab));
}

// The index counts the tabs that are left, so call set2DCommonConfigEnable first.
void CommonConfigPage::setCurrentTabIndex(int index)
{
    ui->tabWidget->setCurrentIndex(index);
}

// Serves the Confirm buttons of all three tabs and checks the counts on all of them. The first
// refused count stops it: nothing is stored and no quit is emitted, so the dialog stays open.
void CommonConfigPage::onConfirmClicked()
{
    for (CountSpinBox* box : findChildren<CountSpinBox*>()) {
        const QString why = box->refusal();
        if (why.isEmpty())
            continue;
        // The refused count may lie on another tab than the button, so its tab is brought to the
        // front for the focus and the selection to be seen.
        ui->tabWidget->setCurrentIndex(ui->tabWidget->indexOf(tabOf(box)));
        box->setFocus();
        box->selectAll();
        showRefusal(box, why);
        return;
    }
    // Removes refusals of earlier attempts from all tabs, as every count has passed by now.
    for (QLabel* line : findChildren<QLabel*>("refusalLine"))
        line->clear();
    saveParamConfig();
    emit onButtonQuit();
}

// Climbs from the widget through its parents to the one that is itself a tab page; indexOf gives
// -1 for all others. Returns null if no parent is a tab.
QWidget* CommonConfigPage::tabOf(QWidget* widget) const
{
    while (widget && ui->tabWidget->indexOf(widget) < 0)
        widget = widget->parentWidget();
    return widget;
}

// The count's own label names it: "Stream Cache Count: out of range: 1..200".
void CommonConfigPage::showRefusal(QWidget* box, const QString& why)
{
    QWidget* tab = tabOf(box);
    auto* line = tab ? tab->findChild<QLabel*>("refusalLine") : nullptr;
    if (!line)
        return;
    QString name;
    // Looks only at direct children of the box's parent, so labels nested deeper don't lend their
    // names. A label goes before a check box; with neither, or an empty text, the reason is shown
    // alone.
    if (auto* label = box->parentWidget()->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
        name = label->text().trimmed();
    else if (auto* check = box->parentWidget()->findChild<QCheckBox*>(QString(), Qt::FindDirectChildrenOnly))
        name = check->text().trimmed();
    line->setText(name.isEmpty() ? why : name + ": " + why);
}

void CommonConfigPage::onPathSelectClicked()
{
    // Without a sender none of the comparisons match, and the slot returns without opening a
    // dialog.
    QLineEdit* field = sender() == ui->btn_2DpathSelect ? ui->edit_2DsavePath
        : sender() == ui->btn_videoPathSelect           ? ui->edit_videoSavePath
        : sender() == ui->btn_3DPathSelect              ? ui->edit_3DSavePath
                                                        : nullptr;
    if (!field)
        return;
    const QString dir = QFileDialog::getExistingDirectory(nullptr, tr("Select path"), QDir::currentPath());
    // A cancelled dialog returns an empty string, and the field keeps its path. A chosen one
    // reaches the store only with Confirm.
    if (!dir.isEmpty())
        field->setText(dir);
}

// Shows the rows that belong to the clicked choice and hides those of its counterpart. The image
// pair and the video pair are independent, so a click in one leaves the other as it is.
void CommonConfigPage::onRadioButtonClicked()
{
    QObject* from = sender();
    if (from == ui->radioButton_frameSave || from == ui->radioButton_timeSave) {
        const bool byFrame = from == ui->radioButton_frameSave;
        for (QWidget* w : std::initializer_list<QWidget*> { ui->lbIntervalTip, ui->wdgFrameInterval,
                 ui->wdgFrameIntervalTip, ui->wdgFrameLimit, ui->wdgFrameLimitTip })
            w->setVisible(byFrame);
        ui->wdgTimeInterval->setVisible(!byFrame);
        ui->wdgTimeLimit->setVisible(!byFrame);
    } else if (from == ui->radioButton_videoRawRate || from == ui->radioButton_videoCustomRate) {
        const bool custom = from == ui->radioButton_videoCustomRate;
        ui->wdgVideoRateSet->setVisible(custom);
        ui->lbVideoRateRangeTip->setVisible(custom);
    }
}

// Keeps preset, text field and slider on one quality value: reads it from the control that changed
// and writes it to the others. An unknown or null sender changes nothing.
void CommonConfigPage::qualityChanged(QObject* from, QComboBox* preset, QLineEdit* field, QSlider* slider)
{
    // Blocks all three until the return. Otherwise setting the slider would call this function
    // again, and selecting a preset for a typed value would replace that value with the preset's
    // own quality.
    const QSignalBlocker b1(preset), b2(field), b3(slider);
    int value = 0;
    if (from == preset) {
        value = config::presetQuality(preset->currentIndex());
        field->setText(QString::number(value));
        slider->setValue(value);
        return;
    } else if (from == slider) {
        value = slider->value();
        field->setText(QString::number(value));
    } else if (from == field) {
        value = field->text().toInt();
        // An empty field reads as 0, which the clamp turns into 1 for the slider.
        slider->setValue(std::clamp(value, 1, 100));
        field->setText(QString::number(value));
    } else {
        return;
    }
    // A negative index means that no preset fits the value; the list then keeps its selection.
    const int index = config::qualityPreset(value);
    if (index >= 0)
        preset->setCurrentIndex(index);
}

void CommonConfigPage::imageFormatQualityChanged()
{
    qualityChanged(sender(), ui->cobox_2DFormatQuality, ui->edit_2DFormatQuality, ui->slider_2DFormatQuality);
}

void CommonConfigPage::videoFormatQualityChanged()
{
    qualityChanged(sender(), ui->cobox_videoQuality, ui->edit_videoQuality, ui->slider_videoQuality);
}

void CommonConfigPage::imageFormatChanged()
{
    const QString text = ui->cobox_2DPixFormat->currentText();
    // Decided by the entry's text, not its index, so entries may be reordered as long as the text
    // still contains the pattern.
    ui->wdgImageQuality->setVisible(text.contains("*.png") || text.contains("*.jpg"));
}

void CommonConfigPage::videoFormatChanged()
{
    // The quality row is hidden for entries that contain RAW.
    ui->wdgVideoQuality->setVisible(!ui->cobox_videoFormat->currentText().contains("RAW"));
}

void CommonConfigPage::onTimeUnitChanged()
{
    auto* list = qobject_cast<QComboBox*>(sender());
    // A null sender also ends up with the limit box here, but the check below returns before it is
    // used.
    QSpinBox* box = list == ui->coboxIntervalTimeType ? ui->sbox_timeInterval : ui->sbox_timeLimit;
    if (!list)
        return;
    // Index 2 allows 1 to 24, the other units 1 to 59. A count outside the new range is moved to
    // its limit, so 59 becomes 24, and switching back does not restore it.
    box->setRange(1, list->currentIndex() == 2 ? 24 : 59);
}

// Sets both tabs from the state of their switches and needs no sender, so init can call it
// directly. A path and its select button are enabled while the state is true.
void CommonConfigPage::onDefaultPathButtonClicked()
{
    const bool image = ui->btn_2DdefaultPath->state;
    ui->edit_2DsavePath->setEnabled(image);
    ui->btn_2DpathSelect->setEnabled(image);
    const bool video = ui->btn_defaultPathVideo->state;
    ui->edit_videoSavePath->setEnabled(video);
    ui->btn_videoPathSelect->setEnabled(video);
}

void CommonConfigPage::showExample(int index, bool video)
{
    // A list without a selection reports -1; this check also keeps the index within the three
    // examples.
    if (index < 0 || index > 2)
        return;
    QLabel* tip = video ? ui->lbVideoFileFormatTip : ui->lbFileFormatTip;
    // Both places are filled in one call, so a percent sign in the translated word can't be
    // mistaken for one. Index 2 of the image list gives "Example: PIC_01".
    tip->setText(QString("%1: %2").arg(tr("Example"), video ? kVideoExamples[index] : kImageExamples[index]));
}
