// Pages follow the device list, the focus and the language; notifications arrive queued.
#include "parameter_widget_manager.h"

#include "param_service.h"
#include "paramter_widget.h"

#include <QMutexLocker>
#include <QTimer>
#include <QVBoxLayout>

namespace paramwnd {

// Keeps one parameter page per open camera or card and shows the page of the focused device, or a
// default page if there is none. Listener objects registered with the service turn its
// notifications into signals handled here. Device list updates create and drop pages, while focus
// changes only store the focus and choose a page. Language and visibility settings go to the
// existing pages and are stored, so that newPage can give them to later ones. The mutex guards the
// visibility changes, the removal of camera pages and the ROI lookup.
ParameterWidgetManager::ParameterWidgetManager(QWidget* parent)
    : QWidget(parent)
    , m_deviceListUpdate(new DeviceListUpdate)
    , m_focusUpdate(new FocusUpdate)
    , m_languageUpdate(new LanguageUpdate)
    , m_roiUpdate(new ROIUpdate(this))
    , m_imageModeUpdate(new ImageModeUpdate)
    , m_importUpdate(new ImportUpdate)
    , m_defaultParamWidget(new ParamterWidget(this))
    , m_layout(new QVBoxLayout(this))
{
    setObjectName("ParameterWidgetManager");
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // Needs both the default page and the layout, which the initializer list has created by now.
    show(m_defaultParamWidget);
    ParamService& logic = service();
    // The service gets raw pointers while this object keeps ownership, so each registration needs
    // its counterpart in the destructor.
    logic.RegisterDeviceListUpdateListener(m_deviceListUpdate);
    logic.RegisterFocusUpdateListener(m_focusUpdate);
    logic.RegisterLangUpdateListener(m_languageUpdate);
    logic.RegisterROIUpdateListener(m_roiUpdate);
    logic.RegisterImageModeUpdateListener(m_imageModeUpdate);
    logic.RegisterImportUpdateListener(m_importUpdate);
    // Without these the queued notifications from worker threads would be dropped.
    qRegisterMetaType<QStringList>("QStringList");
    qRegisterMetaType<FinishFlag>("paramwnd::FinishFlag");
    qRegisterMetaType<ZuvozaVuv3::FOCUS_TYPE>("ZuvozaVuv3::FOCUS_TYPE");
    qRegisterMetaType<std::string>("std::string");
    connect(m_deviceListUpdate, &DeviceListUpdate::updateCams, this, &ParameterWidgetManager::onDeviceListUpdate);
    connect(m_focusUpdate, &FocusUpdate::focusChanged, this, &ParameterWidgetManager::onFoucusChanged);
    connect(m_imageModeUpdate, &ImageModeUpdate::imageModeChanged, this, &ParameterWidgetManager::onImageModeUpdate);
    // Existing pages are translated at once; the stored language serves pages that newPage builds
    // later.
    connect(m_languageUpdate, &LanguageUpdate::languageChanged, this, [this](int language) {
        eachPage([language](ParamterWidget* p) { p->retranslate(language); });
        m_language = language;
    });
    connect(m_importUpdate, &ImportUpdate::importUpdate, this, &ParameterWidgetManager::onImportChanged);
    // With this as context object, the timer call is dropped if the manager is destroyed within
    // the second.
    QTimer::singleShot(1000, this, [this] { m_defaultParamWidget->updateAttributeLevel(); });
}

ParameterWidgetManager::~ParameterWidgetManager()
{
    // Unregister first, delete second: otherwise the service could still call a listener that is
    // already gone. The pages need no delete here, as they are child widgets and Qt destroys them
    // with the parent.
    ParamService& logic = service();
    logic.UnRegisterDeviceListUpdateListener(m_deviceListUpdate);
    logic.UnRegisterFocusUpdateListener(m_focusUpdate);
    logic.UnRegisterLangUpdateListener(m_languageUpdate);
    logic.UnRegisterROIUpdateListener(m_roiUpdate);
    logic.UnRegisterImageModeUpdateListener(m_imageModeUpdate);
    logic.UnRegisterImportUpdateListener(m_importUpdate);
    delete m_deviceListUpdate;
    delete m_focusUpdate;
    delete m_languageUpdate;
    delete m_roiUpdate;
    delete m_imageModeUpdate;
    delete m_importUpdate;
}

template <class F> void ParameterWidgetManager::eachPage(F f)
{
    // as_const keeps the range loop from detaching the implicitly shared Qt map. No lock is taken
    // here; the visibility setters already hold the mutex when they call this.
    for (ParamterWidget* p : std::as_const(m_cameraParamWidgets))
        f(p);
    for (ParamterWidget* p : std::as_const(m_cardParamWidgets))
        f(p);
    f(m_defaultParamWidget);
}

void ParameterWidgetManager::show(ParamterWidget* page)
{
    // Null after dropPage removed the current page, in which case there is nothing to hide.
    if (m_curParamWidget)
        m_curParamWidget->hide();
    page->show();
    // indexOf gives -1 for a page not yet in the layout, so a page is added once, however often it
    // is shown.
    if (m_layout->indexOf(page) < 0)
        m_layout->addWidget(page);
    m_curParamWidget = page;
    page->updateAttributeLevel();
}

void ParameterWidgetManager::onFoucusChanged(ZuvozaVuv3::FOCUS_TYPE type, QString id)
{
    // Stored rather than just used, because onDeviceListUpdate calls showFocused again when pages
    // come or go.
    m_focusType = type;
    m_focusId = id;
    showFocused();
}

// The focus may reach a device before its page exists (selected, then opened): the page shows once it is built.
void ParameterWidgetManager::showFocused()
{
    // value() returns null for an unknown id, so a device without a page ends at the default page,
    // as do other focus types.
    ParamterWidget* page = m_focusType == ZuvozaVuv3::FOCUS_CAMERA ? m_cameraParamWidgets.value(m_focusId)
        : m_focusType == ZuvozaVuv3::FOCUS_CARD                    ? m_cardParamWidgets.value(m_focusId)
                                                                   : nullptr;
    show(page ? page : m_defaultParamWidget);
}

ParamterWidget* ParameterWidgetManager::newPage(const QString& id, bool card, bool twoD)
{
    auto* page = new ParamterWidget(this);
    // Hidden explicitly, or the new child would appear together with the manager if that is shown
    // later.
    page->hide();
    // Both flags are set before initUI, so they already hold while it builds the page.
    page->m_isCard = card;
    page->m_is2DCamera = twoD;
    page->setPanelWidgetVisiable(m_panelVisible);
    page->setAllDetailWidgetVisiable(m_detailVisible);
    page->initUI(id);
    page->retranslate(m_language);
    return page;
}

void ParameterWidgetManager::dropPage(QMap<QString, ParamterWidget*>& pages, const QString& id)
{
    // take() removes the entry and gives null for an unknown id, so dropping a missing page does
    // nothing.
    if (ParamterWidget* page = pages.take(id)) {
        page->setParamterViewDisable();
        // Cleared so that the next show() does not touch a page that is due for deletion.
        if (m_curParamWidget == page)
            m_curParamWidget = nullptr;
        // Deletion waits for the event loop, so events or handlers still busy with the page can
        // finish.
        page->deleteLater();
    }
}

void ParameterWidgetManager::onDeviceListUpdate(int source, QStringList cardList, QStringList camList, FinishFlag flag)
{
    ParamService& logic = service();
    if (source == 1 && !cardList.isEmpty()) {
        // Only the first card of the list is looked at.
        const QString card = cardList.first();
        const std::string cardId = card.toUtf8().toStdString();
        if (logic.GetCardInfo(cardId, 1) == "4") {
            if (logic.GetCardInfo(cardId, 3) != "1") {
                dropPage(m_cardParamWidgets, card);
            } else if (!m_cardParamWidgets.contains(card)) {
                m_cardParamWidgets.insert(card, newPage(card, true, true));
                // An update that creates a card page skips its cameras: the loop below then runs
                // over an empty list.
                camList.clear();
                showFocused();
            }
        }
    }
    for (const QString& cam : source == 1 ? camList : QStringList()) {
        const std::string id = cam.toUtf8().toStdString();
        const std::string grabbing = logic.GetCameraInfo(id, 10);
        // Both items must be "1" for a camera to have a page; otherwise its page is dropped and,
        // if it had the focus, the default page takes over.
        if (logic.GetCameraInfo(id, 4) != "1" || logic.GetCameraInfo(id, 3) != "1") {
            {
                // onROIPosChanged looks up the same map under this mutex. The inner block releases
                // it before showFocused runs.
                QMutexLocker lock(&m_mutex);
                dropPage(m_cameraParamWidgets, cam);
            }
            showFocused();
            continue;
        }
        ParamterWidget* page = m_cameraParamWidgets.value(cam);
        if (!page) {
            const std::string kind = logic.GetCameraInfo(id, 6);
            // Line profile ("1") and structured light ("5") are not 2D; other kinds are, so "0"
            // and "4" give true, as would an empty answer.
            page = newPage(cam, false, kind != "1" && kind != "5");
            m_cameraParamWidgets.insert(cam, page);
            showFocused();
        }
        // Applied to new and existing pages alike; a value other than "1" or "0" leaves the page
        // as it is.
        if (grabbing == "1") {
            page->startAcquireOperation();
            page->updateWidget(false);
        } else if (grabbing == "0") {
            page->stopAcquireOperation();
            page->updateWidget(false);
        }
    }
    *flag = true;
}

void ParameterWidgetManager::setPanelWidgetVisiable(bool visible)
{
    QMutexLocker lock(&m_mutex);
    eachPage([visible](ParamterWidget* p) { p->setPanelWidgetVisiable(visible); });
    // Stored before the parent is updated, as the test below reads it. With the panel off and
    // details on, the parent stays visible; it hides only when both are off.
    m_panelVisible = visible;
    if (parentWidget())
        parentWidget()->setVisible(m_panelVisible || m_detailVisible);
}

void ParameterWidgetManager::setAllDetailWidgetVisiable(bool visible)
{
    QMutexLocker lock(&m_mutex);
    eachPage([visible](ParamterWidget* p) { p->setAllDetailWidgetVisiable(visible); });
    // Also read by newPage, so pages created later start with the same detail setting.
    m_detailVisible = visible;
    if (parentWidget())
        parentWidget()->setVisible(m_panelVisible || m_detailVisible);
}

void ParameterWidgetManager::setParamterViewDisable(const QString& id)
{
    // Only camera pages are searched; the id of a card or an unknown device has no effect.
    if (ParamterWidget* page = m_cameraParamWidgets.value(id))
        page->setParamterViewDisable();
}

void ParameterWidgetManager::onImageModeUpdate(std::string id, int mode)
{
    // The map keys are QStrings, so the UTF-8 id is converted back before the lookup.
    if (ParamterWidget* page = m_cameraParamWidgets.value(QString::fromUtf8(id.c_str())))
        page->imageModeChangedUpdate(mode);
}

void ParameterWidgetManager::onImportChanged(QString id)
{
    if (ParamterWidget* page = m_cameraParamWidgets.value(id))
        page->updateWidget(true);
}

void ParameterWidgetManager::onROIPosChanged(const std::string& id, int l, int t, int r, int b, int operation)
{
    // Operations other than 1 are ignored before the lock is taken.
    if (operation != 1)
        return;
    // Held across lookup and call, so the device list update cannot drop the camera page in
    // between.
    QMutexLocker lock(&m_mutex);
    if (ParamterWidget* page = m_cameraParamWidgets.value(QString::fromUtf8(id.c_str())))
        page->setDrawRoiPos(l, t, r, b);
}

} // namespace paramwnd
