// The page frame: tabs, the feature tree with level and name filters, the description box, the automatic
// software trigger, the real-time refresh and the reaction to acquisition start and stop.
#include "paramter_widget.h"

#include "feature_detail_text.h"
#include "feature_tree_model.h"
#include "feature_tree_view.h"
#include "node_access.h"
#include "param_service.h"
#include "state_buttons.h"
#include "tool_box.h"
#include "tool_page_widget_item.h"
#include "ui_paramter_widget.h"
#include "wrapping_row.h"

#include <GenApi/GenApi.h>
#include <QAbstractSpinBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTextBrowser>
#include <QThread>
#include <QWidgetAction>

namespace paramwnd {

namespace {

// Set on the page itself, so Qt applies it to the page and its child widgets. A child with a sheet
// of its own, such as toolButton, wins where the two conflict. The last rule matches one widget by
// its object name.
const char* const kPageStyle
    = "QTabBar::tab{min-width:120px;height:28px;padding:0 8px;background-color:#D8D8D8;}"
      "QTabBar::tab:hover{background-color:rgb(210,210,210);}QTabBar::tab:selected{background-color:rgb(240,240,240);}"
      "QHeaderView::section{background-color:rgb(225,225,225);height:35px;border:none;}"
      "QTreeView::item{min-height:35px;font-size:14px;color:#37383A;}"
      "QTreeView::item:selected{background-color:rgb(191,231,213);}"
      "QTreeView::item:hover{background-color:rgba(200,200,200,30%);}"
      "QTreeView::branch:closed:has-children{image:url(:/Resources/icons/camera/fold.png);}"
      "QTreeView::branch:open:has-children{image:url(:/Resources/icons/camera/unfold.png);}"
      "QSpinBox,QDoubleSpinBox{border:1px solid rgba(55,56,58,60%);border-radius:2px;}"
      "QSpinBox:hover,QDoubleSpinBox:hover{border:1px solid rgb(75,210,149);}"
      "QSpinBox::up-button,QSpinBox::down-button,QDoubleSpinBox::up-button,QDoubleSpinBox::down-button{width:20px;"
      "height:20px;}"
      "QComboBox{border:1px solid rgba(55,56,58,60%);border-radius:2px;padding-left:5px;}"
      "QComboBox:hover{border:1px solid rgb(75,210,149);}"
      "QSpinBox:disabled,QDoubleSpinBox:disabled,QComboBox:disabled{color:gray;background-color:lightgray;}"
      "QLineEdit{border:1px solid rgb(200,200,200);border-radius:5px;}"
      "QTextBrowser{background-color:rgb(240,240,240);border:none;}"
      "QSplitter::handle{background-color:rgb(220,220,220);}"
      "#wdgBackground{background-color:rgb(225,225,225);}";

} // namespace

// Builds everything that does not depend on a device; the attribute tabs come later, in initUI.
// The shared controls are created with the page as parent and keep it until a row takes them over,
// which is how initUI recognises the ones nobody placed.
ParamterWidget::ParamterWidget(QWidget* parent)
    : QWidget(parent)
    , m_drawWidthSpinBox(new QSpinBox(this))
    , m_drawHeightSpinBox(new QSpinBox(this))
    , m_drawOffsetXSpinBox(new QSpinBox(this))
    , m_drawOffsetYSpinBox(new QSpinBox(this))
    , m_resetImageSizeButton(new QPushButton(this))
    , m_descriptionBrowser(new QTextBrowser(this))
    , m_triggerIntervalSpinBox(new QSpinBox(this))
    , m_triggerSwitchButton(new SwitchButton(this))
    , m_drawRoiButton(new SelectedButton(this))
    , m_roiEffectiveButton(new QPushButton(this))
    , ui(new Ui::ParamterWidget)
    , m_pause([](int ms) { QThread::msleep(ulong(ms)); })
{
    ui->setupUi(this);
    setStyleSheet(kPageStyle);
    setMinimumWidth(200);
    setFocusPolicy(Qt::StrongFocus);

    auto* search = new QPushButton(ui->edit_search);
    search->setCursor(Qt::ArrowCursor);
    search->setStyleSheet("QPushButton{image: url(:/Resources/icon/search/normal.png);border: none;}");
    auto* searchAction = new QWidgetAction(ui->edit_search);
    searchAction->setDefaultWidget(search);
    ui->edit_search->addAction(searchAction, QLineEdit::LeadingPosition);
    connect(ui->edit_search, &QLineEdit::textChanged, this, &ParamterWidget::onFilterChanged);
    // The level choice goes under the search box where the page is too narrow for the whole place-holder.
    m_searchRow = new WrappingRow(ui->horizontalLayout_4, ui->horizontalLayout_3, ui->horizontalLayout_2, ui->widget_2);

    ui->toolButton->setIcon(QIcon(":/Resources/icons/camera/fold.png"));
    ui->toolButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ui->toolButton->setLayoutDirection(Qt::RightToLeft);
    ui->toolButton->setStyleSheet(
        "QToolButton{border: 1px solid rgb(216, 216, 216);border-radius: 2px;background-color: rgb(216, 216, "
        "216);padding-left: 5px;}QToolButton::hover{background-color: rgb(180, 180, 180);}");
    // True stands for the folded state, so the first click unfolds the tree.
    ui->toolButton->setProperty("collapse", true);
    connect(ui->toolButton, &QToolButton::clicked, this, &ParamterWidget::onCollapseButtonClicked);
    connect(ui->cboboxLevel, qOverload<int>(&QComboBox::currentIndexChanged), this, &ParamterWidget::onFilterChanged);

    ui->widget_attrInfo->setStretchEnable(true);
    ui->widget_attrInfo->setAutoStretchEnable(true);
    m_descriptionBrowser->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui->widget_attrInfo->addWidget(tr("Parameter Description"), "", m_descriptionBrowser);
    ui->splitter->setStretchFactor(0, 3);
    ui->splitter->setStretchFactor(1, 1);

    // Both pages are remembered by pointer because they can be taken out of the tab widget and put
    // back, and their indexes change when that happens.
    m_commonAttributePage = ui->tabMainWidget->widget(0);
    m_allAttributePage = ui->tabMainWidget->widget(1);
    // Goes from the highest index down, since each removal shifts the tabs behind it. removeTab
    // does not delete the page, so addAttributeTabs can add the tool boxes again once the device
    // kind is known.
    for (int i = 3; i >= 0; --i)
        ui->tabWidget->removeTab(i);
    connect(ui->widget_featrue, &FeatureTreeView::SigSelectItem, this, &ParamterWidget::onSigSelectItemClick);

    m_triggerIntervalSpinBox->setRange(1, 10000);
    m_triggerIntervalSpinBox->setValue(1000);
    // Qt's default coarse timer may be off by up to 5 percent, which is 50 ms at the preset
    // interval of 1000 ms.
    m_triggerTimer.setTimerType(Qt::PreciseTimer);
    connect(m_triggerSwitchButton, &QPushButton::clicked, this, &ParamterWidget::onTriggerSwitchButtonClicked);
    connect(&m_triggerTimer, &QTimer::timeout, this, &ParamterWidget::onTriggerTimeout);

    m_drawRoiButton->setText(tr("Execute"));
    m_roiEffectiveButton->setText(tr("Execute"));
    m_resetImageSizeButton->setText(tr("Execute"));
    // There is nothing to apply until a region is drawn; onRoiSelectedButtonClicked enables the
    // button once DrawROI has succeeded.
    m_roiEffectiveButton->setEnabled(false);
    connect(m_drawRoiButton, &QPushButton::clicked, this, &ParamterWidget::onRoiSelectedButtonClicked);
    connect(m_roiEffectiveButton, &QPushButton::clicked, this, &ParamterWidget::onExecDrawButtonClicked);
    // The four boxes share one slot, which tells them apart by sender().
    for (QSpinBox* box : { m_drawHeightSpinBox, m_drawWidthSpinBox, m_drawOffsetXSpinBox, m_drawOffsetYSpinBox })
        connect(box, qOverload<int>(&QSpinBox::valueChanged), this, &ParamterWidget::onDrawParametersButtonClicked);
    m_drawRoiButton->setStyleSheet(kPlainButtonStyle);
    m_roiEffectiveButton->setStyleSheet(kPlainButtonStyle);

    m_namedWidgets = { { "triggerInterval", m_triggerIntervalSpinBox }, { "triggerSwitch", m_triggerSwitchButton },
        { "drawRoi", m_drawRoiButton }, { "drawWidth", m_drawWidthSpinBox }, { "drawHeight", m_drawHeightSpinBox },
        { "drawOffsetX", m_drawOffsetXSpinBox }, { "drawOffsetY", m_drawOffsetYSpinBox },
        { "roiEffective", m_roiEffectiveButton }, { "resetImageSize", m_resetImageSizeButton } };

    m_realUpdateTimer.setInterval(1500);
    connect(&m_realUpdateTimer, &QTimer::timeout, this, &ParamterWidget::onRealUpdateTimerTimeout);
    // Runs from construction on; as long as m_realTimeItems is empty a timeout does nothing.
    m_realUpdateTimer.start();

    ui->tabMainWidget->setTabText(ui->tabMainWidget->indexOf(ui->tabPannel), tr("Common Attribute"));
    ui->tabMainWidget->setTabText(ui->tabMainWidget->indexOf(ui->tabAttribute), tr("All Attribute"));
    // Connected after the tab removals above, so those do not run the slot.
    connect(ui->tabMainWidget, &QTabWidget::currentChanged, this, &ParamterWidget::onTabWidgetIndexChanged);
    connect(ui->tabWidget, &QTabWidget::currentChanged, this, &ParamterWidget::onTabWidgetIndexChanged);
}

// The view is a child widget and is deleted by the QWidget base after m_model is already gone, so
// it has to let go of the model here first. Deleting ui frees only the struct of pointers; the
// widgets in it belong to their parents.
ParamterWidget::~ParamterWidget()
{
    m_realUpdateTimer.stop();
    ui->widget_featrue->setModel(nullptr);
    delete ui;
}

// Asks the service on each call instead of keeping the pointer. Null is a normal answer:
// onFilterChanged and updateWidget then leave the tree as it is.
GenApi::INodeMap* ParamterWidget::nodeMap() const
{
    return service().GetAttrNodeMap(
        m_isCard ? ZuvozaVuv3::FOCUS_CARD : ZuvozaVuv3::FOCUS_CAMERA, m_cameraId.toUtf8().toStdString(), 3);
}

// Both m_isCard and m_is2DCamera must be set before this call, because they steer the choice of
// tabs here and m_isCard also decides which kind of device nodeMap() asks for.
void ParamterWidget::initUI(const QString& id)
{
    m_cameraId = id;
    ui->widget_featrue->m_cameraId = id;
    // The camera kind picks the tab set: line-profile ("1") and structured-light ("5") cameras have their own.
    const std::string kind
        = m_isCard || m_is2DCamera ? std::string() : service().GetCameraInfo(id.toUtf8().toStdString(), kCameraKind);
    // Cards and cameras flagged as 2D skip the query and have an empty kind, so they fall through
    // to the last branch, as does a camera that reports a kind other than "1" or "5".
    if (kind == "1")
        init3DParameterUI();
    else if (kind == "5")
        initSLParameterUI();
    else
        init2DParameterUI();
    // Controls that this kind of page does not place in a row stay out of sight.
    for (QWidget* widget : std::as_const(m_namedWidgets))
        if (widget && widget->parentWidget() == this)
            widget->hide();
    // The search covers nested children too, so it has to follow the tab set-up in order to reach
    // the boxes placed in rows.
    for (QAbstractSpinBox* box : findChildren<QAbstractSpinBox*>())
        box->setContextMenuPolicy(Qt::NoContextMenu);
}

// Title i goes to tool box i, so a list may hold at most four titles, and with three the fourth
// box stays out of the tabs. The pointers are kept for retranslate, so the titles must be string
// literals or live as long as the page.
void ParamterWidget::addAttributeTabs(std::initializer_list<const char*> titles)
{
    CToolBox* boxes[] = { ui->firstToolBox, ui->secondToolBox, ui->thirdToolBox, ui->fourthToolBox };
    m_tabTitles.assign(titles);
    for (size_t i = 0; i < m_tabTitles.size(); ++i)
        ui->tabWidget->addTab(boxes[i], tr(m_tabTitles[i]));
}

// Serves the search box and the level choice alike.
void ParamterWidget::onFilterChanged()
{
    // Saved before the check below, so a choice of level is kept even on a page that has no tree
    // or no node map.
    service().SetParamterInfo(kAttributeVisualLevel, std::to_string(ui->cboboxLevel->currentIndex()));
    if (!m_model || !nodeMap())
        return;
    // Only typing unfolds the tree, so that matches deep down become visible; a change of level
    // leaves the folding alone. The click brings the button's icon, text and property in line, and
    // expandAll then opens the levels that the click does not reach.
    if (sender() == ui->edit_search) {
        if (ui->toolButton->property("collapse").toBool())
            ui->toolButton->click();
        ui->widget_featrue->expandAll();
    }
    ui->widget_featrue->SetFilter(ui->cboboxLevel->currentIndex(), ui->edit_search->text());
}

// The property tells the state before the click. When it is true the tree opens to depth 1, the
// button offers "Collapse" and the property becomes false. Otherwise the tree goes back to depth
// 0, which in Qt still shows the top-level nodes opened.
void ParamterWidget::onCollapseButtonClicked()
{
    const bool collapse = ui->toolButton->property("collapse").toBool();
    ui->widget_featrue->expandToDepth(collapse ? 1 : 0);
    ui->toolButton->setIcon(
        QIcon(collapse ? ":/Resources/icons/camera/unfold.png" : ":/Resources/icons/camera/fold.png"));
    ui->toolButton->setText(collapse ? tr("Collapse") : tr("Expand"));
    ui->toolButton->setProperty("collapse", !collapse);
}

void ParamterWidget::onSigSelectItemClick(const QModelIndex& index)
{
    // An index without detail text leaves the former description standing.
    const QString text = featureDetailText(index);
    if (!text.isEmpty())
        m_descriptionBrowser->setText(text);
}

void ParamterWidget::onToolPageWidgetItemClicked()
{
    auto* item = qobject_cast<ToolPageWidgetItem*>(sender());
    if (!item)
        return;
    m_descriptionBrowser->clear();
    m_descriptionBrowser->setText(item->getDescription(m_language));
    // Remembered so that retranslate can show the same row's description in the new language.
    m_currentItem = item;
}

// A stored "7" or "abc" selects index 0. If that differs from the index now shown, the combo box
// signals the change and onFilterChanged writes the corrected level back to the service.
void ParamterWidget::updateAttributeLevel()
{
    // A hand-edited level that is no number in range counts as the first level.
    bool ok = false;
    const int level = QString::fromStdString(service().GetParamterInfo(kAttributeVisualLevel)).toInt(&ok);
    ui->cboboxLevel->setCurrentIndex(ok && level >= 0 && level <= 2 ? level : 0);
}

void ParamterWidget::setPanelWidgetVisiable(bool visible)
{
    // indexOf gives -1 for a page that has been taken out, so asking twice for the same state
    // changes nothing.
    const int at = ui->tabMainWidget->indexOf(m_commonAttributePage);
    if (!visible && at >= 0)
        ui->tabMainWidget->removeTab(at);
    else if (visible && at < 0)
        ui->tabMainWidget->insertTab(0, m_commonAttributePage, tr("Common Attribute"));
}

void ParamterWidget::setAllDetailWidgetVisiable(bool visible)
{
    // This page returns at the end while the common page returns at index 0, so their order stays
    // the same whichever comes back first.
    const int at = ui->tabMainWidget->indexOf(m_allAttributePage);
    if (!visible && at >= 0)
        ui->tabMainWidget->removeTab(at);
    else if (visible && at < 0)
        ui->tabMainWidget->addTab(m_allAttributePage, tr("All Attribute"));
}

// Marks the model, if one has been built, and the view. Without stopping the trigger timer,
// onTriggerTimeout would go on sending commands for this device.
void ParamterWidget::setParamterViewDisable()
{
    if (m_model)
        m_model->m_dataDisabled = true;
    ui->widget_featrue->setViewDataDisable();
    m_realUpdateTimer.stop();
    m_triggerTimer.stop();
}

void ParamterWidget::retranslate(int language)
{
    ui->widget_attrInfo->setText(tr("Parameter Description"));
    // Neither the rewriting of the texts nor the restored index may run onFilterChanged, which
    // would save the level and filter the tree again.
    ui->cboboxLevel->blockSignals(true);
    const int level = ui->cboboxLevel->currentIndex();
    ui->retranslateUi(this);
    ui->cboboxLevel->setCurrentIndex(level);
    ui->cboboxLevel->blockSignals(false);
    ui->toolButton->setFixedWidth(language == 1 ? 60 : 85);
    // Room for the search icon, the frame and the whole place-holder.
    ui->edit_search->setMinimumWidth(
        ui->edit_search->fontMetrics().horizontalAdvance(ui->edit_search->placeholderText()) + 40);
    // Follows the new minimum width, which depends on the length of the translated place-holder.
    m_searchRow->update();
    // Each kind of camera keeps its own tab titles, and every tool box follows the language.
    for (int i = 0; i < int(m_tabTitles.size()) && i < ui->tabWidget->count(); ++i)
        ui->tabWidget->setTabText(i, tr(m_tabTitles[size_t(i)]));
    for (CToolBox* box : { ui->firstToolBox, ui->secondToolBox, ui->thirdToolBox, ui->fourthToolBox })
        box->setLanguage(language);
    // Comes after retranslateUi, so these titles have the last word. For a tab that has been taken
    // out the index is -1 and Qt ignores the call; its title is translated when the page is put
    // back.
    ui->tabMainWidget->setTabText(ui->tabMainWidget->indexOf(ui->tabPannel), tr("Common Attribute"));
    ui->tabMainWidget->setTabText(ui->tabMainWidget->indexOf(ui->tabAttribute), tr("All Attribute"));
    // The page's own command buttons were titled in the language of their construction.
    for (QPushButton* button : std::initializer_list<QPushButton*> { m_userSetLoadButton, m_drawRoiButton,
             m_roiEffectiveButton, m_resetImageSizeButton, m_softwareTriggerButton })
        if (button)
            button->setText(tr("Execute"));
    // Stored before the description is fetched below, and used again by
    // onToolPageWidgetItemClicked for later clicks.
    m_language = language;
    if (m_currentItem) {
        m_descriptionBrowser->clear();
        m_descriptionBrowser->setText(m_currentItem->getDescription(m_language));
    }
}

// The interval is read only at switch-on, so its box is locked while the timer runs. With 1000 in
// the box, the first trigger goes out one second after the click and then one follows every
// second.
void ParamterWidget::onTriggerSwitchButtonClicked()
{
    auto* button = dynamic_cast<SwitchButton*>(sender());
    if (!button)
        return;
    m_triggerTimer.stop();
    if (button->isSwitchOn()) {
        m_triggerTimer.setInterval(m_triggerIntervalSpinBox->value());
        m_triggerTimer.start();
    }
    m_triggerIntervalSpinBox->setEnabled(!button->isSwitchOn());
}

// The result is not looked at, so a trigger that fails does not stop the timer and the next
// timeout tries again.
void ParamterWidget::onTriggerTimeout()
{
    service().SetCameraNodeValue(m_cameraId.toUtf8().toStdString(), "TriggerSoftware", "");
}

void ParamterWidget::onRealUpdateTimerTimeout()
{
    for (ToolPageWidgetItem* item : m_realTimeItems)
        item->updateWidget(true);
}

// The periodic refresh runs while the first tab is current in both tab widgets. Starting a timer
// that already runs begins its 1500 ms anew, so after a switch back the first refresh comes a full
// interval later.
void ParamterWidget::onTabWidgetIndexChanged()
{
    if (ui->tabMainWidget->currentIndex() == 0 && ui->tabWidget->currentIndex() == 0)
        m_realUpdateTimer.start();
    else
        m_realUpdateTimer.stop();
}

void ParamterWidget::startAcquireOperation()
{
    // Ends drawing through the button, so that onRoiSelectedButtonClicked removes the region and
    // brings the size rows back. This has to come before the button is disabled, because a
    // disabled button ignores click(). It also has to come before the reset button is disabled,
    // because the slot enables that one.
    if (m_drawRoiButton->isSelected())
        m_drawRoiButton->click();
    m_drawRoiButton->setEnabled(false);
    m_resetImageSizeButton->setEnabled(false);
    // Null on a page that has no such row.
    if (m_userSetLoadItem)
        m_userSetLoadItem->setWidgetItemEnable(false);
}

// Gives back the controls that startAcquireOperation locked; drawing that was ended there is not
// taken up again.
void ParamterWidget::stopAcquireOperation()
{
    m_drawRoiButton->setEnabled(true);
    if (m_userSetLoadItem)
        m_userSetLoadItem->setWidgetItemEnable(true);
    m_resetImageSizeButton->setEnabled(true);
}

// Goes through all four tool boxes, including those that this kind of page does not show as tabs.
void ParamterWidget::refreshToolBoxes()
{
    for (CToolBox* box : { ui->firstToolBox, ui->secondToolBox, ui->thirdToolBox, ui->fourthToolBox })
        box->updateWidget();
    // Drawing keeps the draw rows in place of the size rows.
    if (m_drawRoiButton->isSelected())
        for (ToolPageWidgetItem* item : m_imageSizeItems)
            item->hide();
}

void ParamterWidget::updateWidget(bool)
{
    // A refresh shows what the camera holds now, the tree's filter included, not what the cache kept.
    if (GenApi::INodeMap* map = nodeMap()) {
        // Has to precede the filter and the tool boxes, which would otherwise be filled from
        // cached values. Without a node map this part is skipped and the tool boxes are still
        // refreshed.
        invalidateNodes(map);
        if (m_model)
            ui->widget_featrue->SetFilter(ui->cboboxLevel->currentIndex(), ui->edit_search->text());
    }
    refreshToolBoxes();
    updateSLCustomParameters();
}

} // namespace paramwnd
