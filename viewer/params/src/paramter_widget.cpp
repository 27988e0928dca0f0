// The page frame: tabs, the feature tree with level and name filters, and the description box.
#include "paramter_widget.h"

#include "feature_tree_model.h"
#include "feature_tree_view.h"
#include "param_service.h"
#include "ui_paramter_widget.h"

#include <GenApi/GenApi.h>

namespace paramwnd {

ParamterWidget::ParamterWidget(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::ParamterWidget)
{
    ui->setupUi(this);
    setMinimumWidth(200);
    ui->edit_search->setPlaceholderText(tr("Search"));
    ui->toolButton->setProperty("collapse", true);
    ui->splitter->setStretchFactor(0, 3);
    ui->splitter->setStretchFactor(1, 1);
    m_commonAttributePage = ui->tabPannel;
    m_allAttributePage = ui->tabAttribute;
    connect(ui->edit_search, &QLineEdit::textChanged, this, &ParamterWidget::on_filter_changed);
    connect(ui->cboboxLevel, qOverload<int>(&QComboBox::currentIndexChanged), this, &ParamterWidget::on_filter_changed);
    connect(ui->toolButton, &QToolButton::clicked, this, &ParamterWidget::onCollapseButtonClicked);
    connect(ui->widget_featrue, &FeatureTreeView::SigSelectItem, this, &ParamterWidget::onSigSelectItemClick);
}

ParamterWidget::~ParamterWidget()
{
    ui->widget_featrue->setModel(nullptr);
    delete ui;
}

void ParamterWidget::initUI(const QString& id)
{
    m_cameraId = id;
    ui->widget_featrue->m_cameraId = id;
    buildFeatureTree();
}

// Room for the attribute tabs of area-scan, line-profile and structured-light cameras beside the tree.
void ParamterWidget::buildFeatureTree()
{
    GenApi::INodeMap* map = service().GetAttrNodeMap(
        m_isCard ? ZuvozaVuv3::FOCUS_CARD : ZuvozaVuv3::FOCUS_CAMERA, m_cameraId.toUtf8().toStdString(), 3);
    if (!map)
        return;
    GenApi::NodeList_t nodes;
    map->GetNodes(nodes);
    m_model = std::make_unique<TreeModel>(QStringList { tr("Feature"), tr("Value") }, nodes);
    m_model->AddModelData(nodes);
    ui->widget_featrue->setModel(m_model.get());
    ui->widget_featrue->expandToDepth(0);
    ui->widget_featrue->SetFilter(ui->cboboxLevel->currentIndex(), ui->edit_search->text());
}

void ParamterWidget::on_filter_changed()
{
    service().SetParamterInfo(kAttributeVisualLevel, std::to_string(ui->cboboxLevel->currentIndex()));
    if (!m_model)
        return;
    if (sender() == ui->edit_search) {
        if (ui->toolButton->property("collapse").toBool())
            ui->toolButton->click();
        ui->widget_featrue->expandAll();
    }
    ui->widget_featrue->SetFilter(ui->cboboxLevel->currentIndex(), ui->edit_search->text());
}

void ParamterWidget::onCollapseButtonClicked()
{
    const bool collapse = ui->toolButton->property("collapse").toBool();
    ui->widget_featrue->expandToDepth(collapse ? 1 : 0);
    ui->toolButton->setText(collapse ? tr("Collapse") : tr("Expand"));
    ui->toolButton->setProperty("collapse", !collapse);
}

void ParamterWidget::onSigSelectItemClick(const QModelIndex& index)
{
    const QString text = featureDetailText(index);
    if (!text.isEmpty())
        ui->m_descriptionBrowser->setText(text);
}

void ParamterWidget::updateAttributeLevel()
{
    bool ok = false;
    const int level = QString::fromStdString(service().GetParamterInfo(kAttributeVisualLevel)).toInt(&ok);
    ui->cboboxLevel->setCurrentIndex(ok && level >= 0 && level <= 2 ? level : 0);
}

void ParamterWidget::setPanelWidgetVisiable(bool visible)
{
    const int at = ui->tabMainWidget->indexOf(m_commonAttributePage);
    if (!visible && at >= 0)
        ui->tabMainWidget->removeTab(at);
    else if (visible && at < 0)
        ui->tabMainWidget->insertTab(0, m_commonAttributePage, tr("Common Attribute"));
}

void ParamterWidget::setAllDetailWidgetVisiable(bool visible)
{
    const int at = ui->tabMainWidget->indexOf(m_allAttributePage);
    if (!visible && at >= 0)
        ui->tabMainWidget->removeTab(at);
    else if (visible && at < 0)
        ui->tabMainWidget->addTab(m_allAttributePage, tr("All Attribute"));
}

void ParamterWidget::setParamterViewDisable()
{
    if (m_model)
        m_model->m_dataDisabled = true;
}

void ParamterWidget::retranslate(int language)
{
    ui->cboboxLevel->blockSignals(true);
    const int level = ui->cboboxLevel->currentIndex();
    ui->retranslateUi(this);
    ui->cboboxLevel->setCurrentIndex(level);
    ui->cboboxLevel->blockSignals(false);
    ui->toolButton->setFixedWidth(language == 1 ? 60 : 85);
    m_language = language;
}

} // namespace paramwnd
