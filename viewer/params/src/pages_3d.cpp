// The line-profile camera tabs ("Trigger", "Image", "Contour", "Others"): each choice becomes a short, ordered
// sequence of feature writes; display values are stored per camera in the viewer logic.
#include "display_texts.h"
#include "node_access.h"
#include "param_service.h"
#include "paramter_widget.h"
#include "state_buttons.h"
#include "tool_box.h"
#include "tool_page_widget_item.h"
#include "ui_paramter_widget.h"

#include <GenApi/GenApi.h>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <cmath>
#include <thread>

namespace paramwnd {
namespace {

// Camera information items the viewer logic keeps for a line-profile camera.
enum DisplayItem { kSamplingRate = 51, kYInterval = 52, kGrayImage = 53, kAutoZRange = 54, kZUp = 55, kZDown = 56 };

const char* const kComboStyle = "QComboBox QAbstractItemView:item { height: 50px; }";

// The entries are added before the caller connects anything, so the index change from -1 to 0 that
// addItems causes reaches no handler and writes nothing to the camera. The first entry is thus the
// initial choice.
QComboBox* comboBox(QWidget* parent, const QStringList& entries)
{
    auto* box = new QComboBox(parent);
    box->addItems(entries);
    box->setStyleSheet(kComboStyle);
    return box;
}

// The 'f' format avoids exponents and uses a point in any locale: 0.002 becomes "0.002000" and
// 0.00001 becomes "0.000010".
std::string fixed6(double value)
{
    return QString::number(value, 'f', 6).toStdString();
}

// A stored or read text as a number; text that is none gives the fallback.
double number(const std::string& text, double fallback)
{
    bool ok = false;
    const double value = QString::fromStdString(text).toDouble(&ok);
    return ok ? value : fallback;
}

} // namespace

// Creates the four tabs and then loads the camera's state into them. Loading runs the change
// handlers, which show and hide rows through pointers set by the tab init methods, so it has to
// come after all four of them. Without a node map the tabs stay empty.
void ParamterWidget::init3DParameterUI()
{
    // QT_TR_NOOP marks the titles for translation but leaves the strings untranslated at this
    // point.
    addAttributeTabs({ QT_TR_NOOP("Trigger"), QT_TR_NOOP("Image"), QT_TR_NOOP("Contour"), QT_TR_NOOP("Others") });
    GenApi::INodeMap* map = nodeMap();
    if (!map)
        return;
    triggerSettingTabInit(map);
    imageSettingTabInit(map);
    contourSettingTabInit(map);
    othersSettingTabInit(map);
    parameterTreeViewInit(map);
    init3DParameters();
    // These two bring the switches in line with the camera by clicking them, so the switches must
    // already exist and be connected.
    measureRangeAreaUpdate();
    imageMaskWidgetUpdate();
    for (QPushButton* button :
        { m_softwareTriggerButton, m_zRangeAutoButton, m_heightCorrectionButton, m_tiltCorrectionButton })
        button->setStyleSheet(kPlainButtonStyle);
}

// Creates the controls, connects them, registers them by name, builds the tab and finally fetches
// the rows the handlers switch. The handlers use those row pointers without a check, so nothing
// may change a choice before the end of this method.
void ParamterWidget::triggerSettingTabInit(GenApi::INodeMap* map)
{
    // The handlers go by the index, not by the text: 0 is the external trigger here and
    // "Continuous" in the line scan box below. Reordering the entries would swap their meaning.
    m_frameTriggerModeComboBox = comboBox(this, { "ExternalTrigger", "ContinuousTrigger" });
    m_triggerSourceComboBox = comboBox(this, { "Line1", "Line2", "Software" });
    m_softwareTriggerButton = new QPushButton(tr("Execute"), this);
    m_lineScanModeComboBox = comboBox(this, { "Continuous", "Encoder" });
    m_acqDataSourceComboBox = comboBox(this, { "3D", "3D + 2D" });
    m_batchModeComboBox = comboBox(this, { "Normal", "Fast", "Full" });
    // In Qt 5 the signal has overloads for index and text; qOverload selects the one with the
    // index.
    const auto changed = qOverload<int>(&QComboBox::currentIndexChanged);
    connect(m_frameTriggerModeComboBox, changed, this, &ParamterWidget::onFrameTriggerModeChanged);
    connect(m_triggerSourceComboBox, changed, this, &ParamterWidget::onFrameTriggerSourceChanged);
    connect(m_softwareTriggerButton, &QPushButton::clicked, this, &ParamterWidget::onSoftwareTriggerBtnClicked);
    connect(m_lineScanModeComboBox, changed, this, &ParamterWidget::onLineScanModeChanged);
    connect(m_acqDataSourceComboBox, changed, this, [this](int index) {
        service().SetCameraNodeValue(
            m_cameraId.toUtf8().toStdString(), "DepthDataType", index == 0 ? "Uint16_t" : "Uint32_t");
    });
    connect(m_batchModeComboBox, changed, this, &ParamterWidget::onBatchModeChanged);
    // The keys have to equal the names of the Widget rows in kTriggerTab3D.
    m_namedWidgets.insert(QHash<QString, QWidget*> { { "frameTriggerMode", m_frameTriggerModeComboBox },
        { "triggerSource", m_triggerSourceComboBox }, { "softwareTrigger", m_softwareTriggerButton },
        { "lineScanMode", m_lineScanModeComboBox }, { "acqDataSource", m_acqDataSourceComboBox },
        { "batchMode", m_batchModeComboBox } });
    buildTab(ui->firstToolBox, kTriggerTab3D, map);
    // The row is not flagged RealTime in its table, so buildTab does not give it the camera id and
    // it is set by hand.
    m_rows.value("AcquisitionLineRate")->m_cameraId = m_cameraId;
    m_triggerSourceItem = m_rows.value("triggerSource");
    m_softwareTriggerItem = m_rows.value("softwareTrigger");
    m_lineRateItem = m_rows.value("AcquisitionLineRate");
    m_encoderDividerItem = m_rows.value("EncoderDivider");
    m_encoderOutputModeItem = m_rows.value("EncoderOutputMode");
    m_encoderModeItem = m_rows.value("EncoderMode");
}

// TriggerMode and TriggerSource exist once per trigger, and TriggerSelector decides which one is
// addressed. In this file entry 1 is used for the frame trigger and entry 2 for the line trigger.
// The trigger handlers return the selector to 2 when they finish. The handler needs a signal from
// the combo box to run; called directly it finds no sender and returns.
void ParamterWidget::onFrameTriggerModeChanged()
{
    auto* box = qobject_cast<QComboBox*>(sender());
    if (!box || m_is2DCamera)
        return;
    // Any index but 0 is the internal trigger, which needs no source; the source and software
    // trigger rows are therefore hidden.
    if (box->currentIndex() != 0) {
        SetCameraEnumNodeValue(m_cameraId, "TriggerSelector", 1);
        m_pause(10);
        SetCameraEnumNodeValue(m_cameraId, "TriggerMode", 0);
        m_triggerSourceItem->hide();
        m_softwareTriggerItem->hide();
    } else {
        SetCameraEnumNodeValue(m_cameraId, "TriggerSelector", 1);
        // The selector must have taken effect before TriggerMode is written, or the write would go
        // to the other trigger.
        m_pause(10);
        SetCameraEnumNodeValue(m_cameraId, "TriggerMode", 1);
        m_pause(10);
        std::string source = "Line1";
        const std::string id = m_cameraId.toUtf8().toStdString();
        service().GetCameraNodeValue(id, "TriggerSource", source);
        // "Timer" is not among the entries of the source box, so it is replaced by "Line1" in the
        // camera too; otherwise box and camera would disagree.
        if (source == "Timer") {
            source = "Line1";
            service().SetCameraNodeValue(id, "TriggerSource", source);
        }
        // If this changes the entry, onFrameTriggerSourceChanged runs at once, inside this call,
        // and writes the source.
        m_triggerSourceComboBox->setCurrentText(QString::fromStdString(source));
        m_triggerSourceItem->show();
        m_softwareTriggerItem->show();
        m_softwareTriggerButton->setEnabled(QString::fromStdString(source).contains("Software"));
    }
    // Reached from both branches, so the line trigger is the selected one again whichever mode was
    // chosen.
    SetCameraEnumNodeValue(m_cameraId, "TriggerSelector", 2);
}

// Writes the source twice, once per trigger: the user's choice for the frame trigger, then a fixed
// source for the line trigger.
void ParamterWidget::onFrameTriggerSourceChanged()
{
    const std::string id = m_cameraId.toUtf8().toStdString();
    SetCameraEnumNodeValue(m_cameraId, "TriggerSelector", 1);
    m_pause(10);
    service().SetCameraNodeValue(id, "TriggerSource", m_triggerSourceComboBox->currentText().toStdString());
    m_pause(10);
    SetCameraEnumNodeValue(m_cameraId, "TriggerSelector", 2);
    // With the selector on 2 this concerns the line trigger, which keeps the encoder module as its
    // source whatever the frame source is.
    service().SetCameraNodeValue(id, "TriggerSource", "ShaftEncoderModuleOut");
    m_softwareTriggerButton->setEnabled(m_triggerSourceComboBox->currentText().contains("Software"));
}

// TriggerSoftware fires the trigger that is currently selected, so the selector is moved to the
// frame trigger for the command and back afterwards.
void ParamterWidget::onSoftwareTriggerBtnClicked()
{
    SetCameraEnumNodeValue(m_cameraId, "TriggerSelector", 1);
    m_pause(10);
    ExecCameraCommandNode(m_cameraId, "TriggerSoftware");
    m_pause(10);
    SetCameraEnumNodeValue(m_cameraId, "TriggerSelector", 2);
}

// Switches the rows first and then the camera. Encoder mode turns the line trigger on and the
// internal line rate off; continuous mode does the opposite, so lines are paced by one source at a
// time.
void ParamterWidget::onLineScanModeChanged()
{
    auto* box = qobject_cast<QComboBox*>(sender());
    if (!box || m_is2DCamera)
        return;
    const bool encoder = box->currentIndex() != 0;
    m_lineRateItem->setVisible(!encoder);
    for (ToolPageWidgetItem* item : { m_encoderDividerItem, m_encoderOutputModeItem, m_encoderModeItem })
        item->setVisible(encoder);
    // Set again although other handlers leave it at 2, so this method does not depend on what ran
    // before.
    SetCameraEnumNodeValue(m_cameraId, "TriggerSelector", 2);
    m_pause(10);
    SetCameraEnumNodeValue(m_cameraId, "TriggerMode", encoder ? 1 : 0);
    SetCameraEnumNodeValue(m_cameraId, "TriggerSource", 4);
    m_pause(10);
    SetCameraEnumNodeValue(m_cameraId, "AcquisitionLineRateEnable", encoder ? 0 : 1);
    // Done after AcquisitionLineRateEnable is on, so that the row reads the line rate in its
    // enabled state.
    if (!encoder)
        m_lineRateItem->updateWidget(false);
}

// The array follows the order of the box entries: "Fast" has index 1 and writes "400". Index -1,
// meaning no choice, writes nothing.
void ParamterWidget::onBatchModeChanged()
{
    const char* numbers[] = { "100", "400", "800" };
    const int index = m_batchModeComboBox->currentIndex();
    if (index >= 0 && index < 3)
        service().SetCameraNodeValue(m_cameraId.toUtf8().toStdString(), "BatchNumber", numbers[index]);
}

// Creates the display controls with the values stored for this camera. Values are set before the
// signals are connected, so restoring them does not store them again.
void ParamterWidget::imageSettingTabInit(GenApi::INodeMap* map)
{
    const std::string id = m_cameraId.toUtf8().toStdString();
    const auto stored = [&](int item) { return service().GetCameraInfo(id, item); };
    m_measureRangeSwitch = new SwitchButton(this);
    // The region ids share one numbering: 0 is the measuring range and 1 to 3 are the masks. The
    // handlers read the id back from this property to draw or remove the right region.
    m_measureRangeSwitch->setProperty("ROIID", 0);
    connect(m_measureRangeSwitch, &QPushButton::clicked, this, &ParamterWidget::onDrawMeasureRangeClicked);
    for (int i = 0; i < 3; ++i) {
        m_maskSwitches[i] = new SwitchButton(this);
        m_maskSwitches[i]->setProperty("ROIID", i + 1);
        connect(m_maskSwitches[i], &QPushButton::clicked, this, &ParamterWidget::onMaskWidgetMouseClicked);
        m_namedWidgets.insert(QString("mask%1").arg(i + 1), m_maskSwitches[i]);
    }
    m_namedWidgets.insert("measureRange", m_measureRangeSwitch);

    m_grayImageSwitch = new SwitchButton(this);
    // The switch is set before its click handler is connected, so no image mode is changed here.
    if (stored(kGrayImage) == "1")
        m_grayImageSwitch->setSwitch(true);
    connect(m_grayImageSwitch, &QPushButton::clicked, this, &ParamterWidget::onGrayImageButtonClicked);
    m_contourSpacerSpinBox = new QDoubleSpinBox(this);
    m_zRangeAutoButton = new QPushButton(tr("Auto"), this);
    m_zRangeAutoButton->setFixedHeight(30);
    m_zUpSpinBox = new QDoubleSpinBox(this);
    m_zDownSpinBox = new QDoubleSpinBox(this);
    m_contourSpacerSpinBox->setRange(0.0, 1.0);
    m_contourSpacerSpinBox->setSingleStep(0.01);
    // Has to come before setValue: a spin box rounds to its number of decimals, and with the
    // default of two the fallback 0.002 would become 0.
    m_contourSpacerSpinBox->setDecimals(4);
    m_contourSpacerSpinBox->setValue(number(stored(kYInterval), 0.002));
    connect(m_contourSpacerSpinBox, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
        &ParamterWidget::onYMeasureValueChanged);

    // Text left empty by a failed read makes the range below fall back to -9 to 9.
    std::string up, down;
    service().GetCameraNodeValue(id, "ZUpSizeInfo", up);
    service().GetCameraNodeValue(id, "ZDownSizeInfo", down);
    for (QDoubleSpinBox* box : { m_zUpSpinBox, m_zDownSpinBox }) {
        box->setRange(number(down, -9.0), number(up, 9.0));
        box->setSingleStep(0.01);
    }
    // setValue clamps to the range set above, so a stored limit outside the camera's range is cut
    // to it.
    m_zUpSpinBox->setValue(number(stored(kZUp), 9));
    m_zDownSpinBox->setValue(number(stored(kZDown), -9));
    connect(m_zRangeAutoButton, &QPushButton::clicked, this, &ParamterWidget::onSizeInfoAutoClicked);
    // editingFinished comes with Enter or loss of focus, so a half-typed number is not compared
    // with the other limit.
    connect(m_zUpSpinBox, &QDoubleSpinBox::editingFinished, this, &ParamterWidget::onZSizeInfoChanged);
    connect(m_zDownSpinBox, &QDoubleSpinBox::editingFinished, this, &ParamterWidget::onZSizeInfoChanged);

    m_samplingRateComboBox = comboBox(this, { "1", "2", "4", "8", "16", "32", "64", "128", "Auto" });
    const std::string rate = stored(kSamplingRate);
    // "Auto" is stored as "0". Text that matches no entry leaves the box at its first entry, "1".
    m_samplingRateComboBox->setCurrentText(rate == "0" ? "Auto" : QString::fromUtf8(rate.c_str()));
    connect(
        m_samplingRateComboBox, qOverload<int>(&QComboBox::currentIndexChanged), m_samplingRateComboBox,
        [this](int index) {
            // Index 8 is "Auto", the ninth entry; inserting a rate before it means changing this
            // number.
            const std::string text = index == 8 ? "0" : m_samplingRateComboBox->currentText().toStdString();
            service().SetCameraInfo(m_cameraId.toUtf8().toStdString(), kSamplingRate, text);
        },
        Qt::DirectConnection);
    m_namedWidgets.insert(QHash<QString, QWidget*> { { "grayImage", m_grayImageSwitch },
        { "contourSpacer", m_contourSpacerSpinBox }, { "zRangeAuto", m_zRangeAutoButton }, { "zUp", m_zUpSpinBox },
        { "zDown", m_zDownSpinBox }, { "samplingRate", m_samplingRateComboBox } });
    buildTab(ui->secondToolBox, kImageTab3D, map);
}

// Switching on lets the user draw the region in the image; switching off removes it and returns
// the camera to full height.
void ParamterWidget::onDrawMeasureRangeClicked()
{
    auto* button = dynamic_cast<SwitchButton*>(sender());
    if (!button)
        return;
    const std::string id = m_cameraId.toUtf8().toStdString();
    int regionId = button->property("ROIID").toInt();
    if (button->isSwitchOn()) {
        service().SetCameraNodeValue(id, "CenterImageY", "Off");
        bool status = false;
        service().DrawROI(id, 0, 0, 2048, 1024, regionId, status, 0, 1);
        return;
    }
    service().RomoveROI(id, regionId);
    int64_t value = 0, min = 0, max = 0, inc = 0;
    // Without a readable maximum the height is left as it is.
    const bool known = GetCameraIntNodeInfo(m_cameraId, "Height", value, min, max, inc) == 0;
    // An image that starts below the first line has no room for the full height, so the offset is
    // cleared before Height is written.
    service().SetCameraNodeValue(id, "OffsetY", "0");
    if (known)
        service().SetCameraNodeValue(id, "Height", std::to_string(max));
}

// The choice is stored first and the image mode set after it, so the stored flag is up to date by
// the time the mode changes.
void ParamterWidget::onGrayImageButtonClicked()
{
    auto* button = dynamic_cast<SwitchButton*>(sender());
    if (!button || m_is2DCamera)
        return;
    const std::string id = m_cameraId.toUtf8().toStdString();
    service().SetCameraInfo(id, kGrayImage, button->isSwitchOn() ? "1" : "0");
    service().SetCameraImageMode(id, 3, true);
}

// Stores the spacing with six decimals, although the box shows four.
void ParamterWidget::onYMeasureValueChanged()
{
    if (!sender() || m_is2DCamera)
        return;
    service().SetCameraInfo(m_cameraId.toUtf8().toStdString(), kYInterval, fixed6(m_contourSpacerSpinBox->value()));
}

// Turns on the automatic Z range and the matching image mode before the grab starts, so the new
// grab begins with both in place.
void ParamterWidget::onSizeInfoAutoClicked()
{
    const std::string id = m_cameraId.toUtf8().toStdString();
    service().SetCameraInfo(id, kAutoZRange, "1");
    service().SetCameraImageMode(id, 1, false);
    // The grab starts off the GUI thread; the thread holds only the id and may outlive the page.
    std::thread([id] { service().StartGrab(id); }).detach();
}

// Keeps the upper limit at or above the lower one; equal limits are accepted. With a lower limit
// of 2, an upper limit of 1 gives a difference of -1, is not stored, and the box goes back to the
// stored value. setValue does not emit editingFinished, so going back does not call this method
// again.
void ParamterWidget::onZSizeInfoChanged()
{
    const std::string id = m_cameraId.toUtf8().toStdString();
    if (sender() == m_zUpSpinBox) {
        if (m_zUpSpinBox->value() - m_zDownSpinBox->value() >= 0)
            service().SetCameraInfo(id, kZUp, fixed6(m_zUpSpinBox->value()));
        else
            m_zUpSpinBox->setValue(number(service().GetCameraInfo(id, kZUp), 9));
    } else if (sender() == m_zDownSpinBox) {
        if (m_zDownSpinBox->value() - m_zUpSpinBox->value() <= 0)
            service().SetCameraInfo(id, kZDown, fixed6(m_zDownSpinBox->value()));
        else
            m_zDownSpinBox->setValue(number(service().GetCameraInfo(id, kZDown), -9));
    }
}

// The three rows fetched at the end are the ones onLaserAdjustModeChanged switches, so they must
// be set before the mode is first loaded from the camera.
void ParamterWidget::contourSettingTabInit(GenApi::INodeMap* map)
{
    m_laserAdjustModeComboBox = comboBox(this, { "Manual", "Auto" });
    connect(m_laserAdjustModeComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
        &ParamterWidget::onLaserAdjustModeChanged);
    m_namedWidgets.insert("laserAdjustMode", m_laserAdjustModeComboBox);
    buildTab(ui->thirdToolBox, kContourTab3D, map);
    m_lowerBoundItem = m_rows.value("LowerBound");
    m_upperBoundItem = m_rows.value("UpperBound");
    m_laserSettingItem = m_rows.value("Lasersetting");
}

void ParamterWidget::onLaserAdjustModeChanged()
{
    auto* box = qobject_cast<QComboBox*>(sender());
    if (!box)
        return;
    // The text is mapped to an entry name first, and both the write and the comparison below use
    // that name, not the displayed text.
    const QString mode = entryNameForText(box->currentText());
    service().SetCameraNodeValue(m_cameraId.toUtf8().toStdString(), "LaserAdjustMode", mode.toStdString());
    const bool manual = mode == "Manual";
    m_lowerBoundItem->setVisible(!manual);
    m_upperBoundItem->setVisible(!manual);
    m_laserSettingItem->setVisible(manual);
}

// Builds the two correction controls, each a spin box and a button in one holder, because a row
// takes a single widget.
void ParamterWidget::othersSettingTabInit(GenApi::INodeMap* map)
{
    m_tiltCorrectionSpinBox = new QDoubleSpinBox(this);
    m_tiltCorrectionButton = new QPushButton(tr("Settings"), this);
    m_heightCorrectionSpinBox = new QDoubleSpinBox(this);
    m_heightCorrectionButton = new QPushButton(tr("Settings"), this);
    const auto container = [this](QDoubleSpinBox* box, QPushButton* button) {
        box->setDecimals(4);
        box->setFixedHeight(34);
        button->setFixedSize(60, 34);
        connect(box, &QDoubleSpinBox::editingFinished, this, &ParamterWidget::onCorrectionValueChanged);
        connect(button, &QPushButton::clicked, this, &ParamterWidget::onCorrectionButtonClicked);
        auto* holder = new QWidget(this);
        holder->setAttribute(Qt::WA_TranslucentBackground);
        auto* layout = new QHBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        // The layout hands the box and the button over to the holder as children, so they are
        // moved and destroyed with it; the members keep pointing at them.
        layout->addWidget(box);
        layout->addWidget(button);
        return holder;
    };
    m_namedWidgets.insert("tiltCorrection", container(m_tiltCorrectionSpinBox, m_tiltCorrectionButton));
    m_namedWidgets.insert("heightCorrection", container(m_heightCorrectionSpinBox, m_heightCorrectionButton));
    // Like the two holders, this button has to be there before buildTab asks for it.
    makeUserSetLoadButton();
    buildTab(ui->fourthToolBox, kOthersTab3D, map);
    m_userSetLoadItem = m_rows.value("userSetLoad");
}

// One method serves both spin boxes and tells them apart by the sender, so it does nothing when
// called directly.
void ParamterWidget::onCorrectionValueChanged()
{
    const std::string id = m_cameraId.toUtf8().toStdString();
    if (sender() == m_tiltCorrectionSpinBox) {
        // Degrees to radians: 30 gives 0.523599, written as SinData "0.500000" and CosData
        // "0.866025". The two belong together, so changing one without the other would no longer
        // describe a rotation.
        const double radians = m_tiltCorrectionSpinBox->value() * 0.017453292519943295;
        service().SetCameraNodeValue(id, "SinData", fixed6(std::sin(radians)));
        m_pause(10);
        service().SetCameraNodeValue(id, "CosData", fixed6(std::cos(radians)));
        m_tiltCorrectionSpinBox->clearFocus();
    } else if (sender() == m_heightCorrectionSpinBox) {
        service().SetCameraNodeValue(id, "ZCoorScale", std::to_string(m_heightCorrectionSpinBox->value()));
        m_heightCorrectionSpinBox->clearFocus();
    }
}

// Finds the spin box next to the pressed button, announces the correction and then writes the
// value.
void ParamterWidget::onCorrectionButtonClicked()
{
    const std::string id = m_cameraId.toUtf8().toStdString();
    QDoubleSpinBox* box = sender() == m_tiltCorrectionButton ? m_tiltCorrectionSpinBox
        : sender() == m_heightCorrectionButton               ? m_heightCorrectionSpinBox
                                                             : nullptr;
    if (!box)
        return;
    // The number tells which correction is meant, 0 for tilt and 1 for height.
    service().NotifyCorrection(id, box == m_tiltCorrectionSpinBox ? 0 : 1, float(box->value()), box);
    // Emitted by hand so that onCorrectionValueChanged runs with the box as its sender and writes
    // the current value even if it was not edited.
    emit box->editingFinished();
}

// Loads the camera's settings first, then the display values from the viewer logic. Setting the Z
// boxes stores nothing, since they are connected to editingFinished; a changed spacing is stored
// again through valueChanged.
void ParamterWidget::init3DParameters()
{
    if (m_cameraId.isEmpty() || m_is2DCamera)
        return;
    update3DCustomParameters();
    const std::string id = m_cameraId.toUtf8().toStdString();
    m_contourSpacerSpinBox->setValue(float(number(service().GetCameraInfo(id, kYInterval), 0.002)));
    m_zUpSpinBox->setValue(float(number(service().GetCameraInfo(id, kZUp), 9)));
    m_zDownSpinBox->setValue(float(number(service().GetCameraInfo(id, kZDown), -9)));
}

// Copies the camera's settings into the controls. Choices that govern other rows also run their
// handlers, while the data source is just displayed.
void ParamterWidget::update3DCustomParameters()
{
    const std::string id = m_cameraId.toUtf8().toStdString();
    std::string text;
    // A choice is taken over only from a read that succeeded: its handler writes the choice back, and a
    // fallback text must not become a camera setting.
    const auto select = [&](const char* feature, QComboBox* box, auto indexOf) {
        if (service().GetCameraNodeValue(id, feature, text) != 0)
            return;
        const int index = indexOf(text);
        box->setCurrentIndex(index);
        // setCurrentIndex emits nothing if the index stays the same, as when the camera matches
        // the initial entry 0. The explicit signal makes the handler run in that case too, so the
        // dependent rows get shown or hidden; if the index did change, the handler runs twice.
        emit box->currentIndexChanged(index);
    };
    SetCameraEnumNodeValue(m_cameraId, "TriggerSelector", 1);
    m_pause(10);
    // For the frame trigger "Off" means triggered internally, which is entry 1; for the line
    // trigger below "Off" is entry 0, "Continuous".
    select("TriggerMode", m_frameTriggerModeComboBox, [](const std::string& t) { return t == "Off" ? 1 : 0; });
    // Needed even though the handler leaves the selector at 2, because the handler does not run
    // when the read fails.
    SetCameraEnumNodeValue(m_cameraId, "TriggerSelector", 2);
    m_pause(10);
    select("TriggerMode", m_lineScanModeComboBox, [](const std::string& t) { return t == "Off" ? 0 : 1; });

    text = "Uint16_t";
    service().GetCameraNodeValue(id, "DepthDataType", text);
    // Signals are blocked so that showing the type does not write it back to the camera.
    m_acqDataSourceComboBox->blockSignals(true);
    m_acqDataSourceComboBox->setCurrentIndex(text == "Uint16_t" ? 0 : 1);
    m_acqDataSourceComboBox->blockSignals(false);

    text = "100";
    service().GetCameraNodeValue(id, "BatchNumber", text);
    const int batch = int(number(text, 0));
    // Maps ranges to modes: 100 is "Normal", 400 is "Fast" and 800 is "Full". Zero or text that is
    // no number leaves the box unchanged.
    if (batch > 0)
        m_batchModeComboBox->setCurrentIndex(batch <= 100 ? 0 : batch <= 400 ? 1 : 2);

    select("LaserAdjustMode", m_laserAdjustModeComboBox, [](const std::string& t) { return t == "Manual" ? 0 : 1; });

    std::string sine;
    if (service().GetCameraNodeValue(id, "SinData", sine) == 0) {
        // The range comes before the value because setValue clamps. If SinData cannot be read, the
        // box keeps its default range and value.
        m_tiltCorrectionSpinBox->setRange(-44.427, 44.427);
        m_tiltCorrectionSpinBox->setSingleStep(0.001);
        // Turns the sine back into degrees, the reverse of onCorrectionValueChanged: 0.5 gives
        // 0.523599 radians, and halving, dividing by pi and multiplying by 360 gives 30.
        m_tiltCorrectionSpinBox->setValue(std::asin(number(sine, 0)) * 0.5 / M_PI * 360);
    }
    float value = 0, min = 0, max = 0, inc = 0;
    if (GetCamerFloatNodeValue(m_cameraId, "ZCoorScale", value, min, max, inc) == 0) {
        m_heightCorrectionSpinBox->setRange(min, max);
        m_heightCorrectionSpinBox->setSingleStep(0.001);
        m_heightCorrectionSpinBox->setValue(value);
    }
}

// Puts the switch on if the camera uses less than its full height. With Height 512 and HeightMax
// 1024 the two differ, so a switch that is off gets clicked.
void ParamterWidget::measureRangeAreaUpdate()
{
    if (m_cameraId.isEmpty() || m_is2DCamera)
        return;
    const std::string id = m_cameraId.toUtf8().toStdString();
    std::string text = "2048";
    service().GetCameraNodeValue(id, "Height", text);
    const long long height = QString::fromStdString(text).toLongLong();
    // The second read reuses the same text, so if it leaves the text alone, both heights are equal
    // and the range counts as full.
    service().GetCameraNodeValue(id, "HeightMax", text);
    const long long heightMax = QString::fromStdString(text).toLongLong();
    // click() also runs onDrawMeasureRangeClicked, which draws or removes the region; setting the
    // switch alone would leave the image without it. A switch that already agrees is not touched.
    if (m_measureRangeSwitch->isSwitchOn() != (height != heightMax))
        m_measureRangeSwitch->click();
}

// Finds the mask from the switch that was clicked, then either enables it and lets the user draw
// its region, or removes the region and disables it.
void ParamterWidget::onMaskWidgetMouseClicked()
{
    auto* button = dynamic_cast<SwitchButton*>(sender());
    int masker = -1;
    for (int i = 0; i < 3; ++i)
        if (button && button == m_maskSwitches[i])
            masker = i;
    if (masker < 0)
        return;
    const std::string id = m_cameraId.toUtf8().toStdString();
    // The name uses the array index from 0, while the region id from the property is one higher.
    const std::string name = "ImageMasker" + std::to_string(masker);
    bool isNumber = false;
    int regionId = button->property("ROIID").toInt(&isNumber);
    if (button->isSwitchOn()) {
        // ImageMask applies to the mask named by the selector, so the selector has to be written
        // before it in both branches.
        service().SetCameraNodeValue(id, "ImageMaskerSelector", name);
        m_pause(5);
        service().SetCameraNodeValue(id, "ImageMask", "1");
        bool status = false;
        service().DrawROI(id, 0, 0, 0, 0, regionId, status, 1, 0);
        return;
    }
    if (!isNumber)
        return;
    service().RomoveROI(id, regionId);
    service().SetCameraNodeValue(id, "ImageMaskerSelector", name);
    service().SetCameraNodeValue(id, "ImageMask", "0");
}

// Brings the three mask switches in line with the camera, visiting the masks one by one through
// the selector.
void ParamterWidget::imageMaskWidgetUpdate()
{
    if (m_cameraId.isEmpty() || m_is2DCamera)
        return;
    const std::string id = m_cameraId.toUtf8().toStdString();
    for (int i = 0; i < 3; ++i) {
        // A mask the camera does not let us select is skipped; reading ImageMask then would give
        // the state of the mask selected before.
        if (service().SetCameraNodeValue(id, "ImageMaskerSelector", "ImageMasker" + std::to_string(i)) != 0)
            continue;
        std::string text;
        // The feature is written as "1" but read back as "True", so the comparison uses the
        // latter. A failed read counts as not in force.
        const bool inForce = service().GetCameraNodeValue(id, "ImageMask", text) == 0 && text == "True";
        // Clicking runs onMaskWidgetMouseClicked, which draws or removes the region as well;
        // switches that already match are left alone so their regions are not drawn again.
        if (m_maskSwitches[i]->isSwitchOn() != inForce)
            m_maskSwitches[i]->click();
    }
}

} // namespace paramwnd
