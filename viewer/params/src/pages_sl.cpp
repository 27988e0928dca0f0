// The structured-light camera tabs ("Shoot", "Image", "Advance"): 2D outputs ticked in a check combo box and
// the shown output sent to the image window.
#include "check_combo_box.h"
#include "display_texts.h"
#include "param_service.h"
#include "paramter_widget.h"
#include "tool_box.h"
#include "tool_page_widget_item.h"
#include "ui_paramter_widget.h"

#include <GenApi/GenApi.h>
#include <QComboBox>

namespace paramwnd {
namespace {

// Builds the three structured-light tabs and keeps two combo boxes in step: one ticks the camera's
// 2D outputs, the other picks which ticked output is shown. A tick goes from the check combo box
// to the camera node through service(), then the show list is rebuilt from the ticks. A choice in
// that list goes to the service as a show mode. The order of kOutputs gives both the options and
// the index that finds the node to write.
struct Output {
    const char* feature;
    const char* text;
};

#define PARAMWND_OUTPUT(feature, text) { feature, text },
// PARAMWND_SL_OUTPUTS applies the macro to its entries, so reordering that list moves options and
// indexes together.
constexpr Output kOutputs[] = { PARAMWND_SL_OUTPUTS(PARAMWND_OUTPUT) };
#undef PARAMWND_OUTPUT

bool outputOn(const QString& cameraId, const char* feature)
{
    // The match is exact: a failed read, or a text such as "1" or "true", counts as off.
    std::string text;
    return service().GetCameraNodeValue(cameraId.toUtf8().toStdString(), feature, text) == 0 && text == "True";
}

} // namespace

void ParamterWidget::initSLParameterUI()
{
    addAttributeTabs({ QT_TR_NOOP("Shoot"), QT_TR_NOOP("Image"), QT_TR_NOOP("Advance") });
    GenApi::INodeMap* map = nodeMap();
    // The tabs already exist here, so without a node map they stay unfilled and the combo boxes
    // are not created; updateSLCustomParameters tests for that.
    if (!map)
        return;
    SLCommonAttributeInit(map);
    SLTriggerInit(map);
    SLAdvancedSettingsInit(map);
    parameterTreeViewInit(map);
}

void ParamterWidget::SLCommonAttributeInit(GenApi::INodeMap* map)
{
    m_2DGrabOutputComboBox = new CComboBox(this);
    m_2DShowTypeComboBox = new QComboBox(this);
    m_2DShowTypeComboBox->addItem("-");
    for (const Output& output : kOutputs) {
        const bool on = outputOn(m_cameraId, output.feature);
        if (on)
            m_2DShowTypeComboBox->addItem(output.text);
        m_2DGrabOutputComboBox->addOption(output.text, on, QString(output.text));
    }
    m_namedWidgets.insert("grabOutput", m_2DGrabOutputComboBox);
    m_namedWidgets.insert("showType", m_2DShowTypeComboBox);
    // Connected only after filling: the first item added to an empty QComboBox changes its current
    // index, which would already send a show mode.
    connect(m_2DGrabOutputComboBox, &CComboBox::itemCheckedStatusChanged, this, &ParamterWidget::on2DGrabOutputChanged);
    connect(m_2DShowTypeComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
        &ParamterWidget::on2DShowTypeChanged);
    buildTab(ui->firstToolBox, kShootTabSL, map);
}

void ParamterWidget::SLTriggerInit(GenApi::INodeMap* map)
{
    buildTab(ui->secondToolBox, kImageTabSL, map);
}

void ParamterWidget::SLAdvancedSettingsInit(GenApi::INodeMap* map)
{
    makeUserSetLoadButton();
    buildTab(ui->thirdToolBox, kAdvancedTabSL, map);
    m_userSetLoadItem = m_rows.value("userSetLoad");
}

void ParamterWidget::on2DGrabOutputChanged(int index, bool status)
{
    if (index >= 0 && index < int(std::size(kOutputs)))
        service().SetCameraNodeValue(m_cameraId.toUtf8().toStdString(), kOutputs[index].feature, status ? "1" : "0");
    update2DShowTypeComboBox();
}

void ParamterWidget::update2DShowTypeComboBox()
{
    const QString shown = m_2DShowTypeComboBox->currentText();
    // Clearing and refilling change the current index; unblocked, each change would send a passing
    // show mode to the service.
    m_2DShowTypeComboBox->blockSignals(true);
    m_2DShowTypeComboBox->clear();
    m_2DShowTypeComboBox->addItem("-");
    m_2DShowTypeComboBox->addItems(m_2DGrabOutputComboBox->getCheckedItemsName());
    const int at = m_2DShowTypeComboBox->findText(shown);
    // A choice that is still ticked is reselected silently, as its mode is unchanged. If it was
    // unticked, findText gives -1, the list stands at "-", and the handler is called by hand
    // because signals are blocked.
    if (at >= 0)
        m_2DShowTypeComboBox->setCurrentIndex(at);
    else
        on2DShowTypeChanged(0);
    m_2DShowTypeComboBox->blockSignals(false);
}

void ParamterWidget::on2DShowTypeChanged(int)
{
    // The index argument is ignored and the text decides; a text the map lacks yields 0, and
    // negative modes become 0 too.
    const int mode = imgShowTypeMap.value(m_2DShowTypeComboBox->currentText());
    service().SetSLImageShowMode(m_cameraId.toUtf8().toStdString(), mode < 1 ? 0 : mode);
}

void ParamterWidget::updateSLCustomParameters()
{
    if (m_cameraId.isEmpty() || m_is2DCamera || !m_2DGrabOutputComboBox)
        return;
    // Item numbers are shifted by one here: kOutputs[0] is item 1, while on2DGrabOutputChanged
    // uses its index unshifted.
    for (int i = 0; i < int(std::size(kOutputs)); ++i)
        m_2DGrabOutputComboBox->setItemChecked(i + 1, outputOn(m_cameraId, kOutputs[i].feature));
    update2DShowTypeComboBox();
}

} // namespace paramwnd
