// The area-scan camera tabs ("Commom", "Trigger", "Advance") and the feature tree page, built from the row tables.
#include "feature_tree_model.h"
#include "feature_tree_view.h"
#include "node_access.h"
#include "param_service.h"
#include "paramter_widget.h"
#include "state_buttons.h"
#include "tool_box.h"
#include "tool_page_widget_item.h"
#include "ui_paramter_widget.h"

#include <GenApi/GenApi.h>
#include <QPushButton>
#include <QSpinBox>

namespace paramwnd {

// Sets up the page of an area-scan camera or a card. The tabs are added before the node map is
// checked, so without a map the page still appears, but with empty tabs. For an ordinary camera
// the three init methods run the row tables through buildTab, which creates the rows and files
// them in m_rows and m_groups; advancedSettingsInit then picks its rows out of those maps. The
// feature tree comes last and is filled for every kind of device that has a map.
void ParamterWidget::init2DParameterUI()
{
    ui->tabWidget->addTab(ui->firstToolBox, tr("Commom"));
    ui->tabWidget->addTab(ui->secondToolBox, tr("Trigger"));
    ui->tabWidget->addTab(ui->thirdToolBox, tr("Advance"));
    GenApi::INodeMap* map = nodeMap();
    // The stored kind is queried just for cameras; for a card the && stops before the call.
    const bool cameraLink = !m_isCard && service().GetCameraInfo(m_cameraId.toUtf8().toStdString(), kCameraKind) == "4";
    if (!map)
        return;
    // These devices get no rows from the tables. The feature tree is their whole interface, so it
    // is brought to the front.
    if (m_isCard || cameraLink) {
        ui->tabMainWidget->setCurrentWidget(ui->tabAttribute);
    } else {
        commonAttributeInit(map);
        triggerInit(map);
        advancedSettingsInit(map);
    }
    parameterTreeViewInit(map);
}

// Tries the names returned by alternativeNames in order and takes the first one the camera has, so
// the order of that list decides when a camera offers several. Returns null if none exists, and
// buildTab passes that on to the row.
GenApi::INode* ParamterWidget::getValidNodeFromName(const QString& name, GenApi::INodeMap* map)
{
    for (const char* candidate : alternativeNames(name.toUtf8().constData()))
        if (GenApi::INode* node = map->GetNode(candidate))
            return node;
    return nullptr;
}

// Translates the key of a Widget row into a control. The list is rebuilt on each call and reads
// the members as they are at that moment, so a control has to be created before buildTab runs, or
// its row gets a null pointer. An unknown key gives null as well.
QWidget* ParamterWidget::pageWidget(const char* name) const
{
    const std::pair<const char*, QWidget*> widgets[] = {
        { "triggerInterval", m_triggerIntervalSpinBox },
        { "triggerSwitch", m_triggerSwitchButton },
        { "drawRoi", m_drawRoiButton },
        { "drawWidth", m_drawWidthSpinBox },
        { "drawHeight", m_drawHeightSpinBox },
        { "drawOffsetX", m_drawOffsetXSpinBox },
        { "drawOffsetY", m_drawOffsetYSpinBox },
        { "roiEffective", m_roiEffectiveButton },
        { "resetImageSize", m_resetImageSizeButton },
        { "userSetLoad", m_userSetLoadButton },
    };
    // The keys are C strings, so their text is compared; == would compare addresses.
    for (const auto& [key, widget] : widgets)
        if (qstrcmp(key, name) == 0)
            return widget;
    return nullptr;
}

// Creates one page per group and one row per spec, in table order, and returns the rows of all
// groups. The lookup maps are filled along the way, so callers can fetch rows by name as soon as
// this returns, but not before.
QVector<ToolPageWidgetItem*> ParamterWidget::buildTab(
    CToolBox* box, std::span<const GroupSpec> groups, GenApi::INodeMap* map)
{
    QVector<ToolPageWidgetItem*> all;
    for (const GroupSpec& group : groups) {
        auto* page = new ToolPageWidget(this);
        QVector<ToolPageWidgetItem*> rows;
        for (const RowSpec& spec : group.rows) {
            auto* row = new ToolPageWidgetItem(this);
            QStringList labels { QString::fromUtf8(spec.label), QString::fromUtf8(spec.chineseLabel) };
            QStringList descriptions { QString::fromUtf8(spec.description),
                QString::fromUtf8(spec.chineseDescription) };
            switch (spec.source) {
            case RowSource::Node:
                // GetNode gives null for a feature the camera lacks; the row is still created and
                // filed, so lookups by name find it.
                row->setItemInfo(labels, descriptions, map->GetNode(spec.name), true);
                break;
            case RowSource::Alternatives:
                row->setItemInfo(labels, descriptions, getValidNodeFromName(spec.name, map), true);
                break;
            case RowSource::Widget:
                row->setItemInfo(labels, descriptions, pageWidget(spec.name));
                break;
            }
            // A real-time row needs the camera id on the row itself. The same flag puts it into
            // m_realTimeItems below.
            if (spec.flags & RealTime)
                row->m_cameraId = m_cameraId;
            if (!(spec.flags & NoClick))
                connect(row, &ToolPageWidgetItem::itemClicked, this, &ParamterWidget::onToolPageWidgetItemClicked);
            // The key is the bare name. A second row with the same name would replace the first in
            // the map, though both would stay on their pages.
            m_rows.insert(spec.name, row);
            rows.append(row);
        }
        for (ToolPageWidgetItem* row : rows)
            page->addWidget(row);
        box->addWidget(group.title, QString::fromUtf8(group.chineseTitle), page);
        m_groups.insert(group.title, page);
        // Exactly one row was appended per spec, so index i means the same entry in both lists.
        for (int i = 0; i < rows.size(); ++i)
            if (group.rows[size_t(i)].flags & RealTime)
                m_realTimeItems.append(rows[i]);
        all += rows;
    }
    return all;
}

void ParamterWidget::commonAttributeInit(GenApi::INodeMap* map)
{
    buildTab(ui->firstToolBox, kCommonTab2D, map);
}

void ParamterWidget::triggerInit(GenApi::INodeMap* map)
{
    buildTab(ui->secondToolBox, kTriggerTab2D, map);
}

// Builds the tab, then pairs the image size rows with the rows for drawing the size, so that one
// set can stand in for the other.
void ParamterWidget::advancedSettingsInit(GenApi::INodeMap* map)
{
    // Has to exist before buildTab, because pageWidget reads this member for the "userSetLoad"
    // row.
    m_userSetLoadButton = new QPushButton("Execute", this);
    m_userSetLoadButton->setStyleSheet(kPlainButtonStyle);
    m_userSetLoadButton->setFixedHeight(34);
    m_userSetLoadButton->setMinimumWidth(150);
    connect(m_userSetLoadButton, &QPushButton::clicked, this, &ParamterWidget::onUserSetLoadButtonClicked);
    // The restore button is not created here and must exist by now.
    connect(m_resetImageSizeButton, &QPushButton::clicked, this, &ParamterWidget::onResetImageSizeButtonClicked);
    buildTab(ui->thirdToolBox, kAdvancedTab2D, map);
    m_userSetLoadItem = m_rows.value("userSetLoad");
    m_imageFormatPage = m_groups.value("Image Format");

    // The first four entries of the two lists correspond by index: Width with drawWidth, up to
    // OffsetY with drawOffsetY. "resetImageSize" is a fifth draw entry without a partner.
    for (const char* name : { "Width", "Height", "OffsetX", "OffsetY" })
        m_imageSizeItems.append(m_rows.value(name));
    for (const char* name : { "drawWidth", "drawHeight", "drawOffsetX", "drawOffsetY", "resetImageSize" })
        m_drawSizeItems.append(m_rows.value(name));
    // A size the camera lacks takes its draw row with it; the restore row stays.
    for (int i = 0; i < m_imageSizeItems.size();) {
        // Both lists lose the same index, which keeps the pairs aligned, and i stays put because
        // the next entry has moved into the gap. If OffsetX is hidden at i = 2, OffsetY and
        // drawOffsetY both move to 2 and are checked next.
        if (m_imageSizeItems[i]->isHidden()) {
            m_imageSizeItems.remove(i);
            m_drawSizeItems[i]->hide();
            m_drawSizeItems.remove(i);
        } else {
            ++i;
        }
    }
    switchDrawRows(false);
}

// Used by the area-scan and the line-profile page alike. It reads the node list afresh, so it
// needs a valid map.
void ParamterWidget::parameterTreeViewInit(GenApi::INodeMap* map)
{
    updateAttributeLevel();
    GenApi::NodeList_t nodes;
    map->GetNodes(nodes);
    // The page owns the model; the view keeps just a plain pointer to it. Assigning a new model
    // destroys the old one.
    m_model = std::make_unique<TreeModel>(QStringList { tr("Feature"), tr("Value") }, nodes);
    m_model->AddModelData(nodes);
    ui->widget_featrue->setModel(m_model.get());
    ui->widget_featrue->expandToDepth(0);
    ui->widget_featrue->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ui->widget_featrue->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Applies the level and search text already entered to the new model, which otherwise would
    // show unfiltered until the user changed one of them.
    ui->widget_featrue->SetFilter(ui->cboboxLevel->currentIndex(), ui->edit_search->text());
}

// Restores the full image. The order matters: offsets first, then the maxima are read, then the
// sizes are written.
void ParamterWidget::onResetImageSizeButtonClicked()
{
    const std::string id = m_cameraId.toUtf8().toStdString();
    // The largest allowed size usually shrinks by the offset: with 2048 columns and an OffsetX of
    // 512, a camera would report a maximum Width of 1536. Clearing the offsets first makes the
    // maxima read below the full ones.
    service().SetCameraNodeValue(id, "OffsetY", "0");
    service().SetCameraNodeValue(id, "OffsetX", "0");
    int64_t value = 0, min = 0, maxHeight = 0, maxWidth = 0, inc = 0;
    // Sizes that cannot be read are left as they are instead of being set to a made-up maximum.
    const bool height = GetCameraIntNodeInfo(m_cameraId, "Height", value, min, maxHeight, inc) == 0;
    const bool width = GetCameraIntNodeInfo(m_cameraId, "Width", value, min, maxWidth, inc) == 0;
    if (height)
        service().SetCameraNodeValue(id, "Height", std::to_string(maxHeight));
    if (width)
        service().SetCameraNodeValue(id, "Width", std::to_string(maxWidth));
    // Writing features does not refresh the rows, so the page is told to read them again. The
    // pointer is null if the tables had no "Image Format" group.
    if (m_imageFormatPage)
        m_imageFormatPage->updateWidget();
}

// Loading a user set can change many features at once, so the tool boxes are refreshed as a whole
// afterwards.
void ParamterWidget::onUserSetLoadButtonClicked()
{
    service().SetCameraNodeValue(m_cameraId.toUtf8().toStdString(), "UserSetLoad", "");
    refreshToolBoxes();
}

} // namespace paramwnd
