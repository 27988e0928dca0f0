// Region drawing on the live image: the draw boxes follow the rectangle both ways and "ROIEffective" applies it.
#include "node_access.h"
#include "param_service.h"
#include "paramter_widget.h"
#include "state_buttons.h"
#include "tool_page_widget_item.h"

#include <QSpinBox>

namespace paramwnd {

// Walks the size rows and swaps each with the draw row of the same index. A size row without a
// partner is simply hidden while drawing.
void ParamterWidget::switchDrawRows(bool drawing)
{
    for (int i = 0; i < m_imageSizeItems.size(); ++i) {
        m_imageSizeItems[i]->setVisible(!drawing);
        if (i < m_drawSizeItems.size())
            m_drawSizeItems[i]->setVisible(drawing);
    }
}

// Acts on the state that the click left behind: not selected ends drawing, selected starts it.
void ParamterWidget::onRoiSelectedButtonClicked()
{
    const std::string id = m_cameraId.toUtf8().toStdString();
    if (!m_drawRoiButton->isSelected()) {
        service().RomoveROI(id, m_roiId);
        switchDrawRows(false);
        m_resetImageSizeButton->setEnabled(true);
        m_roiEffectiveButton->setEnabled(false);
        return;
    }
    std::string widthText, heightText;
    bool widthOk = false, heightOk = false;
    bool status = false;
    int width = 0, height = 0;
    // If either read fails, both flags stay false and the check below refuses to draw.
    if (service().GetCameraNodeValue(id, "Width", widthText) == 0
        && service().GetCameraNodeValue(id, "Height", heightText) == 0) {
        width = QString::fromStdString(widthText).toInt(&widthOk);
        height = QString::fromStdString(heightText).toInt(&heightOk);
    }
    // The region starts out covering the whole current image, from 0,0 to width,height. A return
    // value of 0 is not enough, status must be true as well. The rows are switched only after this
    // check, so on failure it is enough to put the buttons back.
    if (!widthOk || !heightOk || service().DrawROI(id, 0, 0, width, height, m_roiId, status, 0, 0) != 0 || !status) {
        m_drawRoiButton->setSelected(false);
        m_roiEffectiveButton->setEnabled(false);
        return;
    }
    switchDrawRows(true);
    // getCameraNodeInfo leaves these defaults alone when it cannot read a feature, and a step of 1
    // still lets the box move.
    struct Info {
        int value = 0, min = 0, max = 0, inc = 1;
    } offsetX, offsetY, w, h;
    getCameraNodeInfo("OffsetX", offsetX.value, offsetX.min, offsetX.max, offsetX.inc);
    getCameraNodeInfo("OffsetY", offsetY.value, offsetY.min, offsetY.max, offsetY.inc);
    getCameraNodeInfo("Width", w.value, w.min, w.max, w.inc);
    getCameraNodeInfo("Height", h.value, h.min, h.max, h.inc);
    QSpinBox* const boxes[] = { m_drawHeightSpinBox, m_drawWidthSpinBox, m_drawOffsetXSpinBox, m_drawOffsetYSpinBox };
    // Otherwise each new range or value could run onDrawParametersButtonClicked while the other
    // boxes and the limits still hold old numbers, and send a wrong region to the image.
    for (QSpinBox* box : boxes)
        box->blockSignals(true);
    // The range is set before the value, since a spin box clamps its value to the range in force.
    // Sizes can only shrink from the current image, and offsets start with no room at all: with
    // OffsetX 100 and Width 640 the width box ends at 640 and the offset box allows just 100.
    const auto set = [](QSpinBox* box, int min, int max, int step, int value) {
        box->setRange(min, max);
        box->setSingleStep(step);
        box->setValue(value);
    };
    set(m_drawHeightSpinBox, h.min, h.value, h.inc, h.value);
    set(m_drawWidthSpinBox, w.min, w.value, w.inc, w.value);
    set(m_drawOffsetXSpinBox, offsetX.value, offsetX.value, offsetX.inc, offsetX.value);
    set(m_drawOffsetYSpinBox, offsetY.value, offsetY.value, offsetY.inc, offsetY.value);
    for (QSpinBox* box : boxes)
        box->blockSignals(false);
    // These edges stay fixed while drawing goes on, and every later maximum is worked out from
    // them.
    m_drawMaxBottom = offsetY.value + h.value;
    m_drawMaxRight = offsetX.value + w.value;
    m_resetImageSizeButton->setEnabled(false);
    m_roiEffectiveButton->setEnabled(true);
}

void ParamterWidget::onDrawParametersButtonClicked()
{
    auto* box = qobject_cast<QSpinBox*>(sender());
    QSpinBox* partner = nullptr;
    int limit = 0;
    if (box == m_drawHeightSpinBox) {
        partner = m_drawOffsetYSpinBox;
        limit = m_drawMaxBottom;
    } else if (box == m_drawWidthSpinBox) {
        partner = m_drawOffsetXSpinBox;
        limit = m_drawMaxRight;
    } else if (box == m_drawOffsetXSpinBox) {
        partner = m_drawWidthSpinBox;
        limit = m_drawMaxRight;
    } else if (box == m_drawOffsetYSpinBox) {
        partner = m_drawHeightSpinBox;
        limit = m_drawMaxBottom;
    } else {
        return;
    }
    // Keeps offset plus size within the edge. With a right edge of 740, lowering the width from
    // 640 to 600 raises the highest offset from 100 to 140.
    partner->setMaximum(limit - box->value());
    // A change that came from the image window is not sent back to it.
    if (m_drawOffsetXSpinBox->signalsBlocked())
        return;
    // The boxes hold camera offsets, but the region is placed relative to the current image. The
    // minimum of an offset box is the offset at which drawing began, so 120 in a box that starts
    // at 100 gives a left edge of 20.
    const int left = m_drawOffsetXSpinBox->value() - m_drawOffsetXSpinBox->minimum();
    const int top = m_drawOffsetYSpinBox->value() - m_drawOffsetYSpinBox->minimum();
    // A position notice that comes back while SetROIPos runs would otherwise write to the boxes
    // that are being read here.
    m_acceptRoiPos = false;
    service().SetROIPos(m_cameraId.toUtf8().toStdString(), m_roiId, left, top, left + m_drawWidthSpinBox->value(),
        top + m_drawHeightSpinBox->value());
    m_acceptRoiPos = true;
}

// Takes image coordinates and is the reverse of the conversion in onDrawParametersButtonClicked: a
// left edge of 20 shows as 120 when drawing began at offset 100.
void ParamterWidget::setDrawRoiPos(int left, int top, int right, int bottom)
{
    if (!m_acceptRoiPos)
        return;
    // Only the offset boxes are silenced. The size boxes still run onDrawParametersButtonClicked,
    // which adjusts the offset maximums and then stops because it finds these signals blocked.
    // That is why the sizes are set first: shrinking the width from 640 to 600 raises the offset
    // maximum to 140, and only then does an offset of 120 fit.
    m_drawOffsetXSpinBox->blockSignals(true);
    m_drawOffsetYSpinBox->blockSignals(true);
    m_drawHeightSpinBox->setValue(bottom - top);
    m_drawWidthSpinBox->setValue(right - left);
    m_drawOffsetXSpinBox->setValue(left + m_drawOffsetXSpinBox->minimum());
    m_drawOffsetYSpinBox->setValue(top + m_drawOffsetYSpinBox->minimum());
    m_drawOffsetXSpinBox->blockSignals(false);
    m_drawOffsetYSpinBox->blockSignals(false);
}

void ParamterWidget::onExecDrawButtonClicked()
{
    // Removes the region and brings the size rows back; the draw boxes keep their values, which
    // are read next.
    if (m_drawRoiButton->isSelected())
        m_drawRoiButton->click();
    // Sizes go before offsets so that the image stays within its old edges at each step. From
    // offset 100 and width 640 to offset 120 and width 600, the right edge goes from 740 to 700
    // and then 720; with the offset first it would reach 760.
    setCameraNodeValue("Width", m_drawWidthSpinBox->value());
    setCameraNodeValue("Height", m_drawHeightSpinBox->value());
    setCameraNodeValue("OffsetX", m_drawOffsetXSpinBox->value());
    setCameraNodeValue("OffsetY", m_drawOffsetYSpinBox->value());
    // Refreshed after the writes, so the rows that are visible again do not show the former size.
    for (ToolPageWidgetItem* item : m_imageSizeItems)
        item->updateWidget(false);
}

int ParamterWidget::getCameraNodeInfo(QString name, int& value, int& min, int& max, int& inc)
{
    int64_t v = 0, lo = 0, hi = 0, step = 0;
    const int result = GetCameraIntNodeInfo(m_cameraId, name, v, lo, hi, step);
    // This one code is turned into success; the outputs stay untouched, as they do for the codes
    // that are passed on.
    if (result == -6)
        return 0;
    // The values are read as 64-bit numbers and narrowed here, because the spin boxes work with
    // int.
    if (result == 0) {
        value = clampToInt(v);
        min = clampToInt(lo);
        max = clampToInt(hi);
        inc = clampToInt(step);
    }
    return result;
}

int ParamterWidget::setCameraNodeValue(QString name, int value)
{
    const int result = SetCameraIntNodeValue(m_cameraId, name, value);
    // A feature of another type is left alone, and that is no failure here.
    return result == -6 ? 0 : result;
}

} // namespace paramwnd
