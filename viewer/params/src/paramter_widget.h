// One device's parameter page: the attribute tabs and the "All Attribute" feature tree with its filters.
#pragma once

#include <QWidget>
#include <memory>

namespace Ui {
class ParamterWidget;
}

namespace paramwnd {

class TreeModel;

class ParamterWidget : public QWidget {
    Q_OBJECT

public:
    explicit ParamterWidget(QWidget* parent = nullptr);
    ~ParamterWidget() override;

    void initUI(const QString& id);
    void updateWidget(bool) { }
    void setPanelWidgetVisiable(bool visible);
    void setAllDetailWidgetVisiable(bool visible);
    void setParamterViewDisable();
    void retranslate(int language);
    void startAcquireOperation() { }
    void stopAcquireOperation() { }
    void imageModeChangedUpdate(int) { }
    void updateAttributeLevel();
    void setDrawRoiPos(int, int, int, int) { }

    bool m_isCard = false;
    bool m_is2DCamera = true;
    QString m_cameraId;
    Ui::ParamterWidget* ui;
    TreeModel* model() const { return m_model.get(); }

private slots:
    void on_filter_changed();
    void onSigSelectItemClick(const QModelIndex& index);
    void onCollapseButtonClicked();

private:
    void buildFeatureTree();

    QWidget* m_commonAttributePage = nullptr;
    QWidget* m_allAttributePage = nullptr;
    std::unique_ptr<TreeModel> m_model;
    int m_language = 0;
};

} // namespace paramwnd
