// One device's parameter page: the attribute tabs, the "All Attribute" feature tree with its filters, the
// description box, the automatic software trigger and region drawing.
#pragma once

#include "page_rows.h"

#include <QHash>
#include <QTimer>
#include <QVector>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

// Declares a page that is set up in two steps: the constructor makes the controls that all kinds
// of device share, then initUI picks one of three tab sets and fills it for the given device. The
// set-up methods take a node map and build their rows from group tables, and rows, groups and
// placed widgets can be found again by name through three hashes. Two timers work beside the
// user's input, one for the software trigger and one for the periodic refresh. Controls that
// belong to certain kinds of device start as null, so code shared between kinds must test them
// first.
class QComboBox;
class QDoubleSpinBox;
class QPushButton;
class QSpinBox;
class QTextBrowser;

namespace GenApi_3_4 {
// Forward declarations spare users of this header the GenApi headers. The versioned namespace has
// to be the one that the library's plain GenApi name leads to, or the definitions in the sources,
// written with GenApi::, would not match the declarations below.
struct INode;
struct INodeMap;
} // namespace GenApi_3_4

namespace Ui {
class ParamterWidget;
}

namespace paramwnd {

class CComboBox;
class CToolBox;
class SelectedButton;
class SwitchButton;
class ToolPageWidget;
class ToolPageWidgetItem;
class TreeModel;
class WrappingRow;

class ParamterWidget : public QWidget {
    Q_OBJECT

public:
    explicit ParamterWidget(QWidget* parent = nullptr);
    ~ParamterWidget() override;

    void initUI(const QString& id);
    void updateWidget(bool);
    void setPanelWidgetVisiable(bool visible);
    void setAllDetailWidgetVisiable(bool visible);
    void setParamterViewDisable();
    void retranslate(int language);
    void startAcquireOperation();
    void stopAcquireOperation();
    // Takes the mode and does nothing with it.
    void imageModeChangedUpdate(int) { }
    void updateAttributeLevel();
    void setDrawRoiPos(int left, int top, int right, int bottom);
    // Returns 0 on success, and also when the feature is of another type. In that case, as after
    // an error, the outputs keep the caller's values, so they must be initialised before the call.
    int getCameraNodeInfo(QString name, int& value, int& min, int& max, int& inc);
    int setCameraNodeValue(QString name, int value);
    // Null until the tree has been built; the page keeps ownership.
    TreeModel* model() const { return m_model.get(); }

    // Either flag being set makes initUI skip the query for the camera kind and use the 2D tab
    // set.
    bool m_is2DCamera = false;
    bool m_isCard = false;
    QSpinBox* m_drawWidthSpinBox;
    QSpinBox* m_drawHeightSpinBox;
    QSpinBox* m_drawOffsetXSpinBox;
    QSpinBox* m_drawOffsetYSpinBox;
    // Size rows and draw rows are paired by index, and switchDrawRows shows one list in place of
    // the other.
    QVector<ToolPageWidgetItem*> m_imageSizeItems;
    QVector<ToolPageWidgetItem*> m_drawSizeItems;
    // Bottom and right edge of the image at the moment drawing began, as offset plus size. With
    // OffsetX 100 and Width 640 the right edge is 740, and the draw boxes are kept within it.
    int m_drawMaxBottom = 0;
    int m_drawMaxRight = 0;
    // False only while the page itself moves the region, so that setDrawRoiPos drops the echo of
    // that move.
    bool m_acceptRoiPos = true;
    // The row clicked last, whose description is shown again after a change of language; null
    // before the first click.
    ToolPageWidgetItem* m_currentItem = nullptr;
    QPushButton* m_userSetLoadButton = nullptr;
    ToolPageWidgetItem* m_userSetLoadItem = nullptr;
    ToolPageWidget* m_imageFormatPage = nullptr;
    QPushButton* m_resetImageSizeButton;
    int m_language = 0;
    QString m_cameraId;
    QTextBrowser* m_descriptionBrowser;
    QWidget* m_commonAttributePage = nullptr;
    QWidget* m_allAttributePage = nullptr;
    QTimer m_triggerTimer;
    QSpinBox* m_triggerIntervalSpinBox;
    SwitchButton* m_triggerSwitchButton;
    SelectedButton* m_drawRoiButton;
    QPushButton* m_roiEffectiveButton;
    // Names the region in the DrawROI, SetROIPos and RomoveROI calls, so these must all use the
    // same value.
    int m_roiId = 0;
    QTimer m_realUpdateTimer;
    // Rows that onRealUpdateTimerTimeout refreshes on every timeout.
    QVector<ToolPageWidgetItem*> m_realTimeItems;
    CComboBox* m_2DGrabOutputComboBox = nullptr;
    QComboBox* m_2DShowTypeComboBox = nullptr;
    // Line-profile controls.
    QComboBox* m_frameTriggerModeComboBox = nullptr;
    QComboBox* m_triggerSourceComboBox = nullptr;
    QPushButton* m_softwareTriggerButton = nullptr;
    QComboBox* m_lineScanModeComboBox = nullptr;
    QComboBox* m_acqDataSourceComboBox = nullptr;
    QComboBox* m_batchModeComboBox = nullptr;
    ToolPageWidgetItem* m_triggerSourceItem = nullptr;
    ToolPageWidgetItem* m_softwareTriggerItem = nullptr;
    ToolPageWidgetItem* m_lineRateItem = nullptr;
    ToolPageWidgetItem* m_encoderDividerItem = nullptr;
    ToolPageWidgetItem* m_encoderOutputModeItem = nullptr;
    ToolPageWidgetItem* m_encoderModeItem = nullptr;
    SwitchButton* m_measureRangeSwitch = nullptr;
    SwitchButton* m_maskSwitches[3] = {};
    SwitchButton* m_grayImageSwitch = nullptr;
    QDoubleSpinBox* m_contourSpacerSpinBox = nullptr;
    QPushButton* m_zRangeAutoButton = nullptr;
    QDoubleSpinBox* m_zUpSpinBox = nullptr;
    QDoubleSpinBox* m_zDownSpinBox = nullptr;
    QComboBox* m_samplingRateComboBox = nullptr;
    QComboBox* m_laserAdjustModeComboBox = nullptr;
    ToolPageWidgetItem* m_lowerBoundItem = nullptr;
    ToolPageWidgetItem* m_upperBoundItem = nullptr;
    ToolPageWidgetItem* m_laserSettingItem = nullptr;
    QDoubleSpinBox* m_tiltCorrectionSpinBox = nullptr;
    QDoubleSpinBox* m_heightCorrectionSpinBox = nullptr;
    QPushButton* m_tiltCorrectionButton = nullptr;
    QPushButton* m_heightCorrectionButton = nullptr;
    // Owned by the page and freed in its destructor.
    Ui::ParamterWidget* ui;
    // Pauses between dependent writes; tests replace it.
    std::function<void(int ms)> m_pause;

    void init3DParameters();
    void update3DCustomParameters();
    void measureRangeAreaUpdate();
    void imageMaskWidgetUpdate();
    void updateSLCustomParameters();
    void update2DShowTypeComboBox();

private slots:
    void onFilterChanged();
    // Shows the description of a tree node, whereas onToolPageWidgetItemClicked does the same for
    // a row and also remembers it.
    void onSigSelectItemClick(const QModelIndex& index);
    void onTriggerSwitchButtonClicked();
    void onTriggerTimeout();
    void onRoiSelectedButtonClicked();
    // Finds the changed box through sender(); without one of the four draw boxes as sender it
    // returns at once.
    void onDrawParametersButtonClicked();
    // Applies the drawn region to the camera and ends drawing.
    void onExecDrawButtonClicked();
    void onCollapseButtonClicked();
    void onToolPageWidgetItemClicked();
    void onUserSetLoadButtonClicked();
    void onTabWidgetIndexChanged();
    void onResetImageSizeButtonClicked();
    void onRealUpdateTimerTimeout();
    void onLaserAdjustModeChanged();
    void onYMeasureValueChanged();
    void onGrayImageButtonClicked();
    void onFrameTriggerModeChanged();
    void onFrameTriggerSourceChanged();
    void onSoftwareTriggerBtnClicked();
    void onLineScanModeChanged();
    void onBatchModeChanged();
    void onDrawMeasureRangeClicked();
    void onCorrectionValueChanged();
    void onCorrectionButtonClicked();
    void onZSizeInfoChanged();
    void onSizeInfoAutoClicked();
    void onMaskWidgetMouseClicked();
    void on2DGrabOutputChanged(int index, bool status);
    void on2DShowTypeChanged(int index);

private:
    void init2DParameterUI();
    void commonAttributeInit(GenApi_3_4::INodeMap* map);
    void triggerInit(GenApi_3_4::INodeMap* map);
    void advancedSettingsInit(GenApi_3_4::INodeMap* map);
    void parameterTreeViewInit(GenApi_3_4::INodeMap* map);
    void init3DParameterUI();
    void triggerSettingTabInit(GenApi_3_4::INodeMap* map);
    void imageSettingTabInit(GenApi_3_4::INodeMap* map);
    void contourSettingTabInit(GenApi_3_4::INodeMap* map);
    void othersSettingTabInit(GenApi_3_4::INodeMap* map);
    void initSLParameterUI();
    void SLCommonAttributeInit(GenApi_3_4::INodeMap* map);
    void SLTriggerInit(GenApi_3_4::INodeMap* map);
    void SLAdvancedSettingsInit(GenApi_3_4::INodeMap* map);
    void makeUserSetLoadButton();
    // Adds the tool boxes as the tabs of this page's set, titled from the untranslated texts.
    void addAttributeTabs(std::initializer_list<const char*> titles);
    GenApi_3_4::INode* getValidNodeFromName(const QString& name, GenApi_3_4::INodeMap* map);
    // Builds the groups of one tab into its tool box and gives its rows in table order.
    QVector<ToolPageWidgetItem*> buildTab(CToolBox* box, std::span<const GroupSpec> groups, GenApi_3_4::INodeMap* map);

public:
    // Rows by the feature or widget name of their table, groups by their English title.
    QHash<QString, ToolPageWidgetItem*> m_rows;
    QHash<QString, ToolPageWidget*> m_groups;
    // Page widgets that rows show, by the name the row tables give them.
    QHash<QString, QWidget*> m_namedWidgets;

private:
    QWidget* pageWidget(const char* name) const;
    GenApi_3_4::INodeMap* nodeMap() const;
    // Swaps only the rows; the buttons and the region itself are handled by
    // onRoiSelectedButtonClicked.
    void switchDrawRows(bool drawing);
    void refreshToolBoxes();

    WrappingRow* m_searchRow = nullptr;
    // TreeModel is incomplete here, so the destructor has to be defined where the full type is
    // known, as it is in the source file that includes feature_tree_model.h.
    std::unique_ptr<TreeModel> m_model;
    // Untranslated titles in tab order; retranslate passes them through tr() again after each
    // change of language.
    std::vector<const char*> m_tabTitles;
};

} // namespace paramwnd
