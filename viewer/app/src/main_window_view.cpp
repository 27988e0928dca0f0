// Menus, layout, view toggles, language, full screen, dialogs and the auxiliary programs.
#include "about_widget.h"
#include "aux_programs.h"
#include "camera_wnd.h"
#include "command_tool.h"
#include "custom_style.h"
#include "dialogkit/cbasedialog.h"
#include "panels/common_config_dialog.h"
#include "tool_widget.h"
#include "ui_zub_camera_viewer_main.h"
#include "viewer_service.h"
#include "wnd_background_widget.h"
#include "zub_camera_viewer_main.h"

#include <QAction>
#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTranslator>

namespace {

// The object name is set for lookups and style sheets. The actions are only added, not owned, so
// they outlive the menu.
QMenu* submenu(const char* name, const QList<QAction*>& actions, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(name);
    menu->addActions(actions);
    return menu;
}

} // namespace

// Builds a new menu on each call from actions that CommandTool shares. Kind 2 is the about menu, 1
// the layout menu, and any other value the main menu. popMenu deletes what is built here after
// use.
QMenu* ZUBCameraViewerMain::buildMenu(int kind)
{
    CommandTool* t = CommandTool::getInstance();
    auto* menu = new QMenu(this);
    auto* style = new CustomStyle;
    // setStyle doesn't take ownership, so the menu is made the parent and frees the style with
    // itself, also for kind 2 where it is not applied.
    style->setParent(menu);
    auto documents = [&] {
        QList<QAction*> docs(t->helpDocumentActions.begin(), t->helpDocumentActions.end());
        // The submenu is a child of the window, not of the menu being built, so deleting that menu
        // would not remove it.
        t->helpDocumentAction->setMenu(submenu("document", docs, this));
    };
    if (kind == 2) {
        menu->setObjectName("about");
        documents();
        menu->addActions({ t->aboutAction, t->helpDocumentAction });
    } else if (kind == 1) {
        menu->setObjectName("layout");
        menu->setStyle(style);
        for (int panes : { 1, 2, 4, 9, 16 }) {
            QAction* action = t->layoutAction(panes);
            // The actions are shared and keep their state between calls. Without this reset the
            // layout marked last time would still show its check beside the current one.
            action->setCheckable(false);
            menu->addAction(action);
        }
        // Null when the current layout has no action; then nothing is marked.
        if (QAction* current = t->layoutAction(service_.GetImgLayout())) {
            current->setCheckable(true);
            current->setChecked(true);
            menu->setActiveAction(current);
        }
    } else {
        menu->setObjectName("menu");
        menu->setStyle(style);
        documents();
        t->fileAction->setMenu(
            submenu("file", { t->importAttributeAction, t->exportAttributeAction, t->exportGenICamXmlAction }, this));
        t->viewAction->setMenu(submenu("view",
            { t->deviceListAction, t->deviceDetailAction, t->commonAttributeAction, t->allAttributeAction }, this));
        t->settingAction->setMenu(
            submenu("setting", { t->imageSaveAction, t->videoAction, t->cacheOptionAction }, this));
        t->toolsAction->setMenu(submenu("tool", { t->logAction, t->statisticsAction, t->firmwareUpgradeAction }, this));
        t->helpAction->setMenu(submenu("about", { t->aboutAction, t->helpDocumentAction }, this));
        menu->addActions({ t->fileAction, t->viewAction, t->settingAction, t->toolsAction, t->helpAction });
    }
    styleMenus();
    return menu;
}

// Goes over all menus below the window, including ones styled earlier. That doesn't pile up
// effects, because setGraphicsEffect deletes the one already installed.
void ZUBCameraViewerMain::styleMenus()
{
    for (QMenu* menu : findChildren<QMenu*>()) {
        // The system frame and shadow are switched off so that the translucent background and the
        // effect set below can draw the edge. Offset 0 with blur 5 spreads the shadow evenly on
        // all sides.
        menu->setWindowFlags(menu->windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
        menu->setAttribute(Qt::WA_TranslucentBackground);
        auto* shadow = new QGraphicsDropShadowEffect(menu);
        shadow->setOffset(0, 0);
        shadow->setColor(QColor("#444444"));
        shadow->setBlurRadius(5);
        menu->setGraphicsEffect(shadow);
    }
}

void ZUBCameraViewerMain::popMenu(CToolWidget* tool, int kind)
{
    if (!tool)
        return;
    const QPoint toolPos = tool->pos();
    // Taken before building, so that the clean-up below can tell this call's menus from those that
    // were there already.
    const QList<QMenu*> before = findChildren<QMenu*>();
    QMenu* menu = buildMenu(kind);
    // The menu opens under the tool bar, aligned with the left edge of the button. With the window
    // at (100, 50), the bar at (0, 30) and 60 high, and the button at x 200, the point is (300,
    // 140).
    int x = pos().x() + ui_->wdgTool->pos().x() + toolPos.x();
    int y = pos().y() + ui_->wdgTool->pos().y() + ui_->wdgTool->height();
    if (isMaximized()) {
        x -= 5;
        y -= 5;
    }
    menu->exec(QPoint(x, y));
    // exec() has returned, so the menu is closed. Submenus are children of the window too, and
    // without this each popup would leave its set behind. deleteLater puts the deletion off until
    // control is back in the event loop.
    for (QMenu* built : findChildren<QMenu*>())
        if (!before.contains(built))
            built->deleteLater();
}

// layoutAction also fills in the name used for the icon path: a name "four" gives
// "four_selected.png" or "four_normal.png". A pane count without an action changes nothing.
void ZUBCameraViewerMain::setLayoutIcon(int panes, bool current)
{
    QString name;
    QAction* action = CommandTool::getInstance()->layoutAction(panes, &name);
    if (!action)
        return;
    action->setIcon(
        QIcon(QString(":/Resources/icons/tools/layout/%1_%2.png").arg(name, current ? "selected" : "normal")));
}

void ZUBCameraViewerMain::switchLayout(int panes)
{
    // The old layout has to be read before SetImgLayout replaces it. Going from 4 to 9 panes
    // resets the icon of 4, then marks 9; in the other order 4 would stay marked.
    setLayoutIcon(service_.GetImgLayout(), false);
    service_.SetImgLayout(ZuvozaVuv3::LAYOUT_TYPE(panes));
    setLayoutIcon(panes, true);
}

// The state lives in the action's "Status" property. An unset property reads as false, so the
// first call selects the box and returns true. The result is the new state, not the old one.
bool ZUBCameraViewerMain::changeCheckBoxStatus(QAction* action)
{
    const bool status = action->property("Status").toBool();
    action->setIcon(
        QIcon(status ? ":/Resources/icons/tools/checkBox/normal.png" : ":/Resources/icons/tools/checkBox/select.png"));
    action->setProperty("Status", !status);
    return !status;
}

// The previous translator is removed first, so its texts can't show through where the new one has
// none. A file that fails to load is not installed, but the service still gets the language.
void ZUBCameraViewerMain::onLanguageChanged(CLanguageToolWidget::Language lang)
{
    if (translator_) {
        QApplication::removeTranslator(translator_);
        delete translator_;
    }
    translator_ = new QTranslator(this);
    if (lang == CLanguageToolWidget::Chinese) {
        if (translator_->load(programDir_ + "/ZUBCameraViewer_zh.qm"))
            QApplication::installTranslator(translator_);
        service_.SetLang("Chinese");
    } else {
        if (translator_->load("./ZUBCameraViewer_en.qm"))
            QApplication::installTranslator(translator_);
        service_.SetLang("English");
    }
}

void ZUBCameraViewerMain::setImgWndFullScreen(bool full)
{
    WndBackgroundWidget* background = cameraWnd_->getWndBackgroundWidget();
    if (full) {
        // Only a top-level widget can fill the screen, so the image background is taken out of the
        // camera window first. The main window is then hidden.
        background->setParent(nullptr);
        background->showFullScreen();
        hide();
        return;
    }
    // addWidget makes the background a child again and returns it to cell (0, 0). The cast relies
    // on the camera window's layout being a QGridLayout.
    static_cast<QGridLayout*>(cameraWnd_->layout())->addWidget(background, 0, 0);
    background->showNormal();
    background->show();
    show();
}

void ZUBCameraViewerMain::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F11)
        setImgWndFullScreen(true);
    // The base class gets the event for F11 as well as for other keys.
    QMainWindow::keyPressEvent(event);
}

// The tab is chosen before exec(), which blocks until the dialog closes.
void ZUBCameraViewerMain::showSettings(int tab)
{
    auto* dialog = new CommonConfigDialog(this);
    dialog->set2DCommonConfigEnable(true);
    dialog->setCurrentTabIndex(tab);
    dialog->exec();
}

void ZUBCameraViewerMain::showAbout()
{
    auto* about = new AboutWidget(this);
    about->setVersion("V4.0.0.0");
    about->exec();
}

// Passes the service's current language along with the card id.
void ZUBCameraViewerMain::showNetworkCardPropertySetting(QString cardId)
{
    aux_->startNicSettings(cardId, service_.GetLang());
}

void ZUBCameraViewerMain::onFirmwareUpgradeActionClicked()
{
    aux_->startFirmwareUpdater();
}

// One slot serves all help documents: the sending action carries its own path in the "filePath"
// property. A direct call, or a sender that is no QAction, does nothing.
void ZUBCameraViewerMain::onOpenHelpDocumentFile()
{
    auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    aux_->openDocument(action->property("filePath").toString());
}
