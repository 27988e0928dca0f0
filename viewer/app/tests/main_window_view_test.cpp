// Layout, view toggles, full screen, language and the auxiliary programs of the main window.
#include "aux_programs.h"
#include "camera_wnd.h"
#include "command_tool.h"
#include "device_list_pane.h"
#include "window_fixture.h"
#include "wnd_background_widget.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

using MainWindowView = WindowFixture;

TEST_F(MainWindowView, LayoutSwitchStoresItAndTheMenuMarksIt)
{
    open();
    window->switchLayout(4);
    EXPECT_EQ(service.calls().back(), "SetImgLayout(4)");
    QMenu* menu = window->buildMenuForTest(1);
    EXPECT_EQ(menu->objectName(), "layout");
    // The four-pane entry is the third of five, index 2, and must be both the active and the
    // checked one.
    ASSERT_EQ(menu->actions().size(), 5);
    QAction* four = CommandTool::getInstance()->fourLayoutAction;
    EXPECT_EQ(menu->activeAction(), four);
    EXPECT_TRUE(four->isChecked());
    EXPECT_EQ(menu->actions().indexOf(four), 2);
}

TEST_F(MainWindowView, MainMenuHoldsItsFiveSubmenus)
{
    open();
    QMenu* menu = window->buildMenuForTest(0);
    QStringList names;
    // An action without a submenu adds an empty name, so a separator or a plain entry among the
    // five would fail the comparison.
    for (QAction* a : menu->actions())
        names << (a->menu() ? a->menu()->objectName() : QString());
    EXPECT_EQ(names, QStringList({ "file", "view", "setting", "tool", "about" }));
    EXPECT_TRUE(menu->windowFlags().testFlag(Qt::FramelessWindowHint));
}

TEST_F(MainWindowView, DeviceListToggleHidesAndShowsTheList)
{
    open();
    // isVisible() is true only when the parents are shown as well, so the list can't be judged
    // before the window is up.
    window->show();
    QAction* toggle = CommandTool::getInstance()->deviceListAction;
    auto* list = window->deviceList()->findChild<QWidget*>("treeWidget_devListTree");
    toggle->trigger();
    EXPECT_FALSE(toggle->property("Status").toBool());
    EXPECT_FALSE(list->isVisible());
    toggle->trigger();
    EXPECT_TRUE(toggle->property("Status").toBool());
    EXPECT_TRUE(list->isVisible());
}

TEST_F(MainWindowView, FullScreenTakesTheImageAreaOutAndBack)
{
    open();
    window->show();
    WndBackgroundWidget* background = window->cameraWnd()->getWndBackgroundWidget();
    EXPECT_EQ(background->menuActionText(), "Full Screen  F11");
    QTest::keyClick(window.get(), Qt::Key_F11);
    // Full screen makes the image area a top-level widget without a parent and hides the main
    // window. Leaving it has to undo both.
    EXPECT_EQ(background->parentWidget(), nullptr);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(background->menuActionText(), "Exit Full Screen  ESC");
    window->setImgWndFullScreen(true); // F11 again: stays full screen
    EXPECT_TRUE(background->isFullScreen());

    // Created after the way in, so that it counts only the request made by Escape. The window
    // answers that request by taking the image area back.
    QSignalSpy requests(background, &WndBackgroundWidget::fullScreenChanged);
    QTest::keyClick(background, Qt::Key_Escape);
    ASSERT_EQ(requests.count(), 1);
    EXPECT_EQ(background->parentWidget(), window->cameraWnd());
    EXPECT_TRUE(window->isVisible());
}

// Opens the image area's context menu and answers with the texts of its actions.
QStringList contextMenuOf(WndBackgroundWidget& background)
{
    QStringList texts;
    // The menu runs its own event loop inside mousePress, so the reader is queued beforehand. It
    // fires in that loop, while the captured list is still alive, and closing the menu lets
    // mousePress return. Without a popup the list stays empty and the caller's comparison fails.
    QTimer::singleShot(0, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            EXPECT_EQ(menu->objectName(), "WndMenu");
            for (QAction* a : menu->actions())
                texts << a->text();
            menu->close();
        }
    });
    QTest::mousePress(&background, Qt::RightButton);
    return texts;
}

TEST_F(MainWindowView, ContextMenuOffersTheOneWayThatApplies)
{
    open();
    window->show();
    WndBackgroundWidget* background = window->cameraWnd()->getWndBackgroundWidget();
    EXPECT_EQ(contextMenuOf(*background), QStringList { "Full Screen  F11" });
    window->setImgWndFullScreen(true);
    EXPECT_EQ(contextMenuOf(*background), QStringList { "Exit Full Screen  ESC" });
    window->setImgWndFullScreen(false);
}

TEST_F(MainWindowView, DoubleClickTogglesFullScreenOnlyWithOnePane)
{
    open();
    WndBackgroundWidget* background = window->cameraWnd()->getWndBackgroundWidget();
    QSignalSpy requests(background, &WndBackgroundWidget::fullScreenChanged);
    // The layout is asked for at the double click, so changing it in the service is enough,
    // without a switch in the window.
    service.layout = ZuvozaVuv3::LAYOUT_4;
    QTest::mouseDClick(background, Qt::LeftButton);
    EXPECT_EQ(requests.count(), 0);
    service.layout = ZuvozaVuv3::LAYOUT_1;
    // With the window cut off, the request is still emitted and counted, but nothing goes full
    // screen.
    QObject::disconnect(background, nullptr, window.get(), nullptr);
    QTest::mouseDClick(background, Qt::LeftButton);
    ASSERT_EQ(requests.count(), 1);
    EXPECT_TRUE(requests.at(0).at(0).toBool());
}

// A stand-in settings tool that records its arguments and runs until its input closes.
QString fakeTool(const QTemporaryDir& dir, const char* name)
{
    const QString path = dir.filePath(name);
    QFile script(path);
    EXPECT_TRUE(script.open(QIODevice::WriteOnly));
    // Each argument is written with a bar after it and each run ends its line, so an empty
    // argument shows as two bars in a row. The final read blocks until the input closes, which
    // keeps the process running for as long as the test wants.
    script.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s|' \"$a\"; done >> \"$(dirname \"$0\")/args.txt\"\n"
                 "echo >> \"$(dirname \"$0\")/args.txt\"\nread line\n");
    // The script must be closed before it is started: this writes out its text, and Linux refuses
    // to execute a file still open for writing.
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

// Answers with the argument lines of the runs that really started. The file is appended to, so a
// second start would show up as a second line.
QString runNicTool(ZUBCameraViewerMain& window, const QTemporaryDir& dir, const QString& card)
{
    QProcess& process = window.auxPrograms().process();
    window.showNetworkCardPropertySetting(card);
    EXPECT_TRUE(process.waitForStarted(5000));
    window.showNetworkCardPropertySetting("second"); // ignored while the first runs
    // Ends the script's read. The file is opened only after the process has finished, when its
    // line is complete.
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(5000));
    QFile args(dir.filePath("args.txt"));
    EXPECT_TRUE(args.open(QIODevice::ReadOnly));
    return QString::fromUtf8(args.readAll());
}

TEST_F(MainWindowView, NicSettingsToolGetsLanguageAndCardFromTheProgramFolder)
{
    fakeTool(programDir, "ZubSetNICCfg.exe");
    open();
    EXPECT_EQ(runNicTool(*window, programDir, "eth0[192.168.1.2]"), "-l|0|-n|eth0[192.168.1.2]|\n");
    // The script appends, so the first run's line has to go before the second run.
    QFile::remove(programDir.filePath("args.txt"));
    service.language = "Chinese";
    // Chinese turns the language argument from 0 to 1, and an empty card is still passed, as an
    // empty argument after -n.
    EXPECT_EQ(runNicTool(*window, programDir, ""), "-l|1|-n||\n");
}

TEST_F(MainWindowView, DriverCheckAndHelpDocumentsStartFromTheProgramFolder)
{
    QFile doc(programDir.filePath("help/Manual.pdf"));
    // The document has to exist before open(), as the help actions are expected to be there
    // afterwards. Making the QFile earlier does no harm, since only opening it needs the folder.
    ASSERT_TRUE(QDir(programDir.path()).mkdir("help"));
    ASSERT_TRUE(doc.open(QIODevice::WriteOnly));
    doc.close();
    open();
    QStringList started, opened;
    // Both replacements only record, so no program or document viewer is launched. Program and
    // arguments go into one list, so the single entry expected below also shows that no arguments
    // were passed.
    window->auxPrograms().setDetachedStarter([&](const QString& program, const QStringList& args) {
        started << program << args;
        return true;
    });
    window->auxPrograms().setDocumentOpener([&](const QString& path) { opened << path; });
    QMetaObject::invokeMethod(window->findChild<QTimer*>("driverCheckTimer"), "timeout", Qt::DirectConnection);
    EXPECT_EQ(started, QStringList { programDir.filePath("CheckZUBVDrv.exe") });
    ASSERT_EQ(CommandTool::getInstance()->helpDocumentActions.size(), 1);
    CommandTool::getInstance()->helpDocumentActions[0]->trigger();
    EXPECT_EQ(opened, QStringList { programDir.filePath("help/Manual.pdf") });
}

} // namespace
