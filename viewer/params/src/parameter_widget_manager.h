// The page manager: one page per opened camera and per card of type "4", and the default page.
#pragma once

#include "listener_adapters.h"

#include <QMap>
#include <QMutex>
#include <QWidget>

// Keeps the device pages in two maps keyed by id, one for cameras and one for cards, next to a
// default page and a pointer to the page now current. Changes of the device list, the focus, the
// image mode and imports arrive through the private slots, while region moves come in as a direct
// call from ROIUpdate. The adapters that bring this news are held as plain pointers beside the
// pages.
class QVBoxLayout;

namespace paramwnd {

class ParamterWidget;
class ROIUpdate;

class ParameterWidgetManager : public QWidget {
    Q_OBJECT

public:
    explicit ParameterWidgetManager(QWidget* parent = nullptr);
    ~ParameterWidgetManager() override;

    void setPanelWidgetVisiable(bool visible);
    void setAllDetailWidgetVisiable(bool visible);
    void setParamterViewDisable(const QString& id);
    // Takes the mode and ignores it, so the default page looks the same for every number passed.
    void setDefaultParamterWidgetMode(int) { }
    void onROIPosChanged(const std::string& id, int leftX, int leftY, int rightX, int rightY, int operation);

    ParamterWidget* currentPage() const { return m_curParamWidget; }
    // Gives null for an id without a camera page and adds no entry to the map; card pages are not
    // searched.
    ParamterWidget* cameraPage(const QString& id) const { return m_cameraParamWidgets.value(id); }
    DeviceListUpdate* deviceListAdapter() const { return m_deviceListUpdate; }

private slots:
    void onDeviceListUpdate(int source, QStringList cardList, QStringList camList, paramwnd::FinishFlag finishPointer);
    void onFoucusChanged(ZuvozaVuv3::FOCUS_TYPE type, QString id);
    void onImageModeUpdate(std::string id, int mode);
    void onImportChanged(QString id);

private:
    void show(ParamterWidget* page);
    void showFocused();
    ParamterWidget* newPage(const QString& id, bool card, bool twoD);
    void dropPage(QMap<QString, ParamterWidget*>& pages, const QString& id);
    template <class F> void eachPage(F f);

    DeviceListUpdate* m_deviceListUpdate;
    FocusUpdate* m_focusUpdate;
    LanguageUpdate* m_languageUpdate;
    ROIUpdate* m_roiUpdate;
    ImageModeUpdate* m_imageModeUpdate;
    ImportUpdate* m_importUpdate;
    ParamterWidget* m_defaultParamWidget;
    ParamterWidget* m_curParamWidget = nullptr;
    QMap<QString, ParamterWidget*> m_cameraParamWidgets;
    QMap<QString, ParamterWidget*> m_cardParamWidgets;
    QMutex m_mutex;
    bool m_panelVisible = true;
    bool m_detailVisible = true;
    int m_language = 0;
    ZuvozaVuv3::FOCUS_TYPE m_focusType = ZuvozaVuv3::FOCUS_NONE;
    QString m_focusId;
    QVBoxLayout* m_layout;
};

// Region moves reach the manager on the notifying thread.
class ROIUpdate : public ZuvozaVuv3::IROIDrawUpdate {
public:
    // The manager is not owned here and has to outlive this adapter.
    explicit ROIUpdate(ParameterWidgetManager* manager)
        : m_manager(manager)
    {
    }
    virtual ~ROIUpdate() = default;
    void OnUpdate(std::string id, int l, int t, int r, int b, int operation, int&, bool&, int, int) override
    {
        // Only the id, the rectangle and the operation go on; the two reference arguments keep
        // what the notifier put in them.
        m_manager->onROIPosChanged(id, l, t, r, b, operation);
    }

private:
    ParameterWidgetManager* m_manager;
};

} // namespace paramwnd
