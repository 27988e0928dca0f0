// The main window: construction in its fixed order, tool bar, work area, wiring, frame and end.
#include "zub_camera_viewer_main.h"

#include "attrfile/inout_node_map_thread.h"
#include "aux_programs.h"
#include "camera_wnd.h"
#include "command_runner.h"
#include "command_tool.h"
#include "device_list_pane.h"
#include "dialogkit/cbasedialog.h"
#include "imagewnd/lyx_viewer_image_wnd.h"
#include "main_window_frame.h"
#include "panels/log_dialog.h"
#include "panels/statistics.h"
#include "panels/status_bar.h"
#include "paramwnd/paramter_wnd.h"
#include "tool_widget.h"
#include "ui_zub_camera_viewer_main.h"
#include "viewer_service.h"
#include "wnd_background_widget.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QTimer>
#include <QTranslator>

namespace {

// Builds and ends the viewer's main window, joining the GUI parts to the viewer logic behind
// ViewerService. The constructor starts the logic, fills the tool bar from the shared CommandTool,
// puts device list, image area and parameter pane into a splitter, and only then lets wire()
// connect them. User actions go from the tools and the list to the window's slots, while device
// and focus news comes back through two listener adapters. closeEvent() closes the open cards and
// cameras; the destructor unregisters the adapters and ends the logic.
QWidget* blank(int width, QWidget* parent)
{
    auto* w = new QWidget(parent);
    w->setFixedWidth(width);
    return w;
}

QWidget* separator(QWidget* parent, int height = 53)
{
    auto* w = new QWidget(parent);
    w->setFixedSize(2, height);
    w->setStyleSheet("background-color: #d3d3d3");
    return w;
}

// Both dialogs answer an empty string when the user cancels, so callers have to check for it
// before using the path.
QString defaultChooser(QWidget* parent, bool save, const QString& caption, const QString& path, const QString& filter)
{
    return save ? QFileDialog::getSaveFileName(parent, caption, path, filter)
                : QFileDialog::getOpenFileName(parent, caption, path, filter);
}

} // namespace

// The order of the steps is a dependency chain: setupUi() makes the widgets that the frame, tool
// bar and work area are built on, and wire() needs the panes from buildWorkArea(). The listeners
// are registered after wire(), so that the adapters' signals already have their receivers when the
// logic first calls.
ZUBCameraViewerMain::ZUBCameraViewerMain(const MainWindowSetup& setup, QWidget* parent)
    : QMainWindow(parent)
    , service_(setup.service)
    , clock_(setup.clock)
    , programDir_(setup.programDir)
    , deviceListAdapter_(std::make_unique<DeviceListUpdate>(setup.clock))
    , focusAdapter_(std::make_unique<FocusUpdate>())
    , ui_(std::make_unique<Ui::ZUBCameraViewerMain>())
{
    registerAdapterTypes();
    logDialog_ = new LogDialog(this);
    statisticsDialog_ = new Statistics(this);
    aux_ = new AuxPrograms(programDir_, this);
    runner_ = std::make_unique<CommandRunner>(*this, clock_);
    chooseFile_ = [this](bool save, const QString& caption, const QString& path, const QString& filter) {
        return defaultChooser(this, save, caption, path, filter);
    };
    // Set before buildToolBar() asks for the CommandTool instance. programDir_ is expected without
    // a trailing slash: "/opt/viewer" gives "/opt/viewer/help/".
    CommandTool::setHelpFolder(programDir_ + "/help/");

    ui_->setupUi(this);
    // Comes before the other calls to the logic in this constructor; UnInit() in the destructor is
    // its counterpart.
    service_.Init();

    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // Must exist before the event filters below are installed and before the first paint, since
    // eventFilter() and paintEvent() use frame_ without a null check.
    frame_ = new MainWindowFrame(*this, *ui_->wdgTitle, *ui_->btnMin, *ui_->btnMax, *ui_->btnClose);
    ui_->wdgTitle->installEventFilter(this);
    // The window filters its own events too, so frame_ sees those of the title bar and those of
    // the whole window through the same eventFilter().
    installEventFilter(this);
    for (QPushButton* b : { ui_->btnMin, ui_->btnMax, ui_->btnClose })
        connect(b, &QPushButton::clicked, this, &ZUBCameraViewerMain::onTitleClicked);

    ui_->lbAppIcon->setPixmap(QPixmap(":/Resources/icons/ZUB2DLogo.ico"));
    ui_->lbAppName->setText("ZUB Camera Viewer");
    setWindowTitle("ZUB Camera Viewer");

    buildToolBar();
    // Sets the state without focus while deviceList_, cameraWnd_ and paramWnd_ are still null, so
    // the slot must not rely on them for FOCUS_NONE.
    onFoucusChanged(ZuvozaVuv3::FOCUS_NONE, QString());
    buildWorkArea();
    setStyleSheet(MainWindowFrame::backgroundArcStyle(5));
    setMinimumHeight(750);

    ui_->wdgStatusBar->setStyleSheet(QString());
    auto* statusLayout = new QHBoxLayout(ui_->wdgStatusBar);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    auto* statusBar = new StatusBar(ui_->wdgStatusBar);
    statusBar->setParent(ui_->wdgStatusBar);
    statusLayout->addWidget(statusBar);

    wire();
    setStyleSheet(MainWindowFrame::backgroundArcStyle(5));

    // The layout's value doubles as its pane count. With 4 stored, the icon for 4 panes is first
    // set as not current, the logic is given 4 again, and then the icon is marked as current.
    const int layout = service_.GetImgLayout();
    setLayoutIcon(layout, false);
    service_.SetImgLayout(ZuvozaVuv3::LAYOUT_TYPE(layout));
    setLayoutIcon(layout, true);

    // Done after wire(), so that a currentLanguageChanged signal caused by this call reaches
    // onLanguageChanged().
    if (service_.GetLang() == "Chinese")
        CommandTool::getInstance()->languageTool->setCurrentLanguage(CLanguageToolWidget::Chinese);

    // The logic gets plain pointers while the window keeps ownership, so the destructor must
    // unregister both adapters before it frees them.
    service_.RegisterDeviceListUpdateListener(deviceListAdapter_.get());
    service_.RegisterFocusUpdateListener(focusAdapter_.get());

    // Named, so tests can fire them without waiting.
    auto* driverCheck = new QTimer(this);
    driverCheck->setObjectName("driverCheckTimer");
    driverCheck->setSingleShot(true);
    connect(driverCheck, &QTimer::timeout, aux_, &AuxPrograms::startDriverCheck);
    // Counts 1000 ms from here but can fire only once the event loop runs, so the check does not
    // hold up construction.
    driverCheck->start(1000);

    setWindowIcon(QIcon(":/Resources/icons/ZUB2DLogo.ico"));

    auto* discovery = new QTimer(this);
    discovery->setObjectName("discoveryTimer");
    discovery->setSingleShot(true);
    // The three transport layer flags are joined into one mask, so a single pass looks for all
    // three kinds of camera.
    connect(discovery, &QTimer::timeout, this,
        [this] { service_.RefreshCameraList(ZuvozaVuv3::TL_GEV | ZuvozaVuv3::TL_U3V | ZuvozaVuv3::TL_CL); });
    discovery->start(1000);
}

// Members are released by hand because their order matters: first whatever may still call into the
// window or borrow from the logic, then the logic itself, then the shared tools. The destructor
// also has to be defined in this file, where the types held by the unique_ptr members are
// complete.
ZUBCameraViewerMain::~ZUBCameraViewerMain()
{
    delete aux_; // kills a still running auxiliary program, waiting at most 30 s
    aux_ = nullptr;
    // Unregistering comes before the resets below; otherwise the logic could call a listener that
    // is already destroyed.
    service_.UnRegisterFocusUpdateListener(focusAdapter_.get());
    service_.UnRegisterDeviceListUpdateListener(deviceListAdapter_.get());
    deviceListAdapter_.reset();
    focusAdapter_.reset();
    attrThread_.reset(); // it borrows a node map of the logic
    imageWnd_.reset(); // the frames it holds go back to their cameras while these still exist
    // Only this one result is reported. The window still exists here, so the message can be shown
    // over it.
    if (service_.UnInit() == ViewerService::kSettingsNotSaved)
        showError(tr("The viewer settings could not be saved!"));
    CommandTool::realse();
    // Frees only the struct of pointers; the widgets it names are children of the window and go
    // with it.
    ui_.reset();
}

// The tools are made by CommandTool, but addWidget() moves each of them under the widget that
// carries the layout, which then owns them as a parent.
void ZUBCameraViewerMain::buildToolBar()
{
    CommandTool* tools = CommandTool::getInstance();
    QHBoxLayout* bar = ui_->wdgToolHLayout;
    QWidget* strip = ui_->wdgTool;
    bar->addWidget(blank(6, strip));
    bar->addWidget(tools->menuTool);
    bar->addWidget(separator(strip));
    bar->addWidget(tools->importAttributeTool);
    bar->addWidget(tools->exportAttributeTool);
    bar->addWidget(separator(strip));
    tools->layoutTool->setParent(this);
    bar->addWidget(tools->layoutTool);
    bar->addWidget(tools->fullScreenTool);
    bar->addWidget(blank(4, strip));
    bar->addWidget(tools->logTool);
    bar->addWidget(blank(4, strip));
    bar->addWidget(tools->statisticsTool);
    bar->addWidget(separator(strip, 50));
    bar->addWidget(tools->settingTool);
    bar->addWidget(separator(strip));
    bar->addWidget(tools->helpTool);
    // Takes up the spare width, which pushes the language tool to the right end of the bar.
    auto* stretch = new QWidget(strip);
    stretch->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    bar->addWidget(stretch);
    bar->addWidget(tools->languageTool);
}

void ZUBCameraViewerMain::buildWorkArea()
{
    auto* layout = new QHBoxLayout(ui_->wdgWorks);
    layout->setContentsMargins(0, 0, 0, 0);
    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setMinimumSize(200, 400);
    layout->addWidget(splitter_);
    deviceList_ = new DeviceListPane(service_, this);
    deviceList_->setMinimumWidth(300);
    cameraWnd_ = new CameraWnd(this);
    // The count is asked for at each double click and not stored, so a later change of layout
    // takes effect without telling the widget.
    cameraWnd_->getWndBackgroundWidget()->setLayoutSource([this] { return int(service_.GetImgLayout()); });
    // Built on the background widget of cameraWnd_, which therefore has to be created first.
    imageWnd_ = std::make_unique<LyxViewerImageWnd>(cameraWnd_->getWndBackgroundWidget());
    paramWnd_ = new ParamterWnd(this);
    paramWnd_->setMinimumWidth(350);
    paramWnd_->setDefaultParameterWndMode(0);
    splitter_->addWidget(deviceList_);
    splitter_->addWidget(cameraWnd_);
    splitter_->addWidget(paramWnd_);
    splitter_->setOpaqueResize(true);
    const int stretch[] = { 1, 3, 2 };
    // Runs after the three addWidget() calls, because the index refers to panes already in the
    // splitter. The middle pane has the largest weight, 3; Qt also weighs in the initial sizes, so
    // the widths are not exactly 1:3:2.
    for (int i = 0; i < 3; ++i) {
        splitter_->setStretchFactor(i, stretch[i]);
        splitter_->setCollapsible(i, false);
    }
}

// To be called once: a second call would double the connections, and one click would then run its
// command twice. The lambdas name the window as context, so Qt drops them when it is destroyed.
void ZUBCameraViewerMain::wire()
{
    CommandTool* t = CommandTool::getInstance();
    // Reads focusId_ when the action is triggered, so it saves the XML of whatever has the focus
    // then, not at wiring time.
    connect(t->exportGenICamXmlAction, &QAction::triggered, this, [this] { saveGeniCamXML(focusId_); });
    connect(t->menuTool, &CToolWidget::clicked, this, [this, t] { popMenu(t->menuTool, 0); });
    connect(t->layoutTool, &CToolWidget::clicked, this, [this, t] { popMenu(t->layoutTool, 1); });
    connect(t->helpTool, &CToolWidget::clicked, this, [this, t] { popMenu(t->helpTool, 2); });
    for (int panes : { 1, 2, 4, 9, 16 })
        connect(t->layoutAction(panes), &QAction::triggered, this, [this, panes] { switchLayout(panes); });
    connect(t->aboutAction, &QAction::triggered, this, [this] { showAbout(); });
    // The tool asks only for entering full screen; the background widget's fullScreenChanged
    // signal, connected below, can ask for either state.
    connect(t->fullScreenTool, &CToolWidget::clicked, this, [this] { setImgWndFullScreen(true); });
    connect(t->logTool, &CToolWidget::clicked, logDialog_, &QWidget::show);
    connect(t->logAction, &QAction::triggered, logDialog_, &QWidget::show);
    connect(t->statisticsTool, &CToolWidget::clicked, statisticsDialog_, &QWidget::show);
    connect(t->statisticsAction, &QAction::triggered, statisticsDialog_, &QWidget::show);
    // changeCheckBoxStatus() yields the visibility to apply, so check mark and pane change in one
    // step; the next three actions work alike.
    connect(t->deviceListAction, &QAction::triggered, this,
        [this, t] { deviceList_->setCamWigVisiable(changeCheckBoxStatus(t->deviceListAction)); });
    connect(t->deviceDetailAction, &QAction::triggered, this,
        [this, t] { deviceList_->setDetilWigVisiable(changeCheckBoxStatus(t->deviceDetailAction)); });
    connect(t->commonAttributeAction, &QAction::triggered, this,
        [this, t] { paramWnd_->setPanelWidgetVisiable(changeCheckBoxStatus(t->commonAttributeAction)); });
    connect(t->allAttributeAction, &QAction::triggered, this,
        [this, t] { paramWnd_->setAllDetailWidgetVisiable(changeCheckBoxStatus(t->allAttributeAction)); });
    connect(t->settingTool, &CToolWidget::clicked, this, [this] { showSettings(0); });
    connect(t->imageSaveAction, &QAction::triggered, this, [this] { showSettings(0); });
    connect(t->videoAction, &QAction::triggered, this, [this] { showSettings(1); });
    connect(t->cacheOptionAction, &QAction::triggered, this, [this] { showSettings(2); });
    // The menu has no card to name and passes an empty id, while the device list's signal further
    // down passes its own.
    connect(t->nicManagerAction, &QAction::triggered, this, [this] { showNetworkCardPropertySetting(QString()); });
    for (QAction* doc : t->helpDocumentActions)
        connect(doc, &QAction::triggered, this, &ZUBCameraViewerMain::onOpenHelpDocumentFile);
    connect(t->firmwareUpgradeAction, &QAction::triggered, this, &ZUBCameraViewerMain::onFirmwareUpgradeActionClicked);
    connect(t->exportAttributeAction, &QAction::triggered, this, &ZUBCameraViewerMain::exportElement);
    connect(t->exportAttributeTool, &CToolWidget::clicked, this, &ZUBCameraViewerMain::exportElement);
    connect(t->importAttributeAction, &QAction::triggered, this, &ZUBCameraViewerMain::importElement);
    connect(t->importAttributeTool, &CToolWidget::clicked, this, &ZUBCameraViewerMain::importElement);

    DeviceListPane* list = deviceList_;
    connect(list, &DeviceListPane::Card_Connect, this, &ZUBCameraViewerMain::openCard);
    connect(list, &DeviceListPane::Card_Disconnect, this, &ZUBCameraViewerMain::closeCard);
    connect(list, &DeviceListPane::Card_ExportConfigFile, this, &ZUBCameraViewerMain::exportCardConfigFile);
    connect(list, &DeviceListPane::Card_ImportConfigFile, this, &ZUBCameraViewerMain::importCardConfigFile);
    connect(list, &DeviceListPane::CLCam_Connect, this, &ZUBCameraViewerMain::openCLCamera);
    connect(list, &DeviceListPane::CLCam_Disconnect, this, &ZUBCameraViewerMain::closeCLCamera);
    connect(list, &DeviceListPane::Cam_Connect, this, &ZUBCameraViewerMain::openCamera);
    connect(list, &DeviceListPane::Cam_Disconnect, this, &ZUBCameraViewerMain::closeCamera);
    connect(list, &DeviceListPane::Cam_StartGrab, this, &ZUBCameraViewerMain::camStartGrab);
    connect(list, &DeviceListPane::Cam_StopGrab, this, &ZUBCameraViewerMain::camStopGrab);
    connect(list, &DeviceListPane::Cam_SaveGenICamXML, this, &ZUBCameraViewerMain::saveGeniCamXML);
    connect(list, &DeviceListPane::Cam_ImportAttribute, this, [this] { importElement(); });
    connect(list, &DeviceListPane::Cam_ExportAttribute, this, [this] { exportElement(); });
    connect(list, &DeviceListPane::Card_NetworkCardPropertySetting, this,
        &ZUBCameraViewerMain::showNetworkCardPropertySetting);
    connect(cameraWnd_->getWndBackgroundWidget(), &WndBackgroundWidget::fullScreenChanged, this,
        &ZUBCameraViewerMain::setImgWndFullScreen);
    connect(imageWnd_.get(), &LyxViewerImageWnd::wndButtonclick, this,
        [this](int winId, QString camId, LyxViewerImageWnd::ButtonType type) {
            onImageWndButtonClicked(winId, camId, int(type));
        });
    connect(
        t->languageTool, &CLanguageToolWidget::currentLanguageChanged, this, &ZUBCameraViewerMain::onLanguageChanged);
    // With Qt's default connection type, a signal emitted on another thread is queued to the
    // window's thread, so the slots may touch widgets. Queued arguments must be of types known to
    // Qt's meta-type system.
    connect(deviceListAdapter_.get(), &DeviceListUpdate::valueUpdate, this, &ZUBCameraViewerMain::onDeviceListUpdate);
    connect(focusAdapter_.get(), &FocusUpdate::focusChanged, this, &ZUBCameraViewerMain::onFoucusChanged);
}

// Works only as a slot: sender() tells which of the three title buttons was clicked and is null on
// a direct call.
void ZUBCameraViewerMain::onTitleClicked()
{
    frame_->titleClicked(sender());
}

// frame_ only gets to look at the event; its answer is not used, and the base class returns false,
// so nothing is held back from the watched object.
bool ZUBCameraViewerMain::eventFilter(QObject* watched, QEvent* event)
{
    frame_->filter(watched, event);
    return QMainWindow::eventFilter(watched, event);
}

// Left empty on purpose of effect: the base version would treat the double click as another mouse
// press.
void ZUBCameraViewerMain::mouseDoubleClickEvent(QMouseEvent*) { }

void ZUBCameraViewerMain::paintEvent(QPaintEvent* event)
{
    frame_->paint();
    QMainWindow::paintEvent(event);
}

// Qt sends LanguageChange when a translator is installed or removed. The tools' texts belong to
// CommandTool, so they are renewed there, and the base class does not see this event.
void ZUBCameraViewerMain::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        CommandTool::getInstance()->retranslate();
        return;
    }
    QMainWindow::changeEvent(event);
}

void ZUBCameraViewerMain::closeEvent(QCloseEvent* event)
{
    // The QPointer is null if the dialog was already deleted.
    if (logDialog_)
        logDialog_->close();
    if (statisticsDialog_)
        statisticsDialog_->close();
    // The ids come as a copy, so closing a card cannot disturb the loop. Cards go first, and the
    // camera list is fetched only afterwards, so it holds what is still open then.
    for (const std::string& id : service_.GetOpenedCardIds())
        ExecuteOperateCamFunc(tr("Disconnecting Card..."), [this, id] { return service_.CloseCard(id); });
    bool parametersSaved = true;
    for (const std::string& id : service_.GetOpenedCameraIds())
        parametersSaved &= ExecuteOperateCamFunc(tr("Disconnecting Camera..."), [this, id] {
            return service_.CloseCamera(id);
        }) != ViewerService::kSettingsNotSaved;
    if (!parametersSaved)
        showError(tr("The camera parameters could not be saved!"));
    // The base class accepts the event, so a failed save is reported but does not keep the window
    // open.
    QMainWindow::closeEvent(event);
}
