// Main window start and end: the order of viewer-logic calls, stored layout and language, closing.
#include "command_tool.h"
#include "tool_widget.h"
#include "window_fixture.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QTimer>

namespace {

using MainWindowStart = WindowFixture;

// Checks that the named timer is armed for a single shot after one second, then runs its slots
// without waiting. ASSERT_NE leaves only this function, so the calling test goes on after a
// missing timer.
void fire(QObject& window, const char* timerName)
{
    auto* timer = window.findChild<QTimer*>(timerName);
    ASSERT_NE(timer, nullptr) << timerName;
    EXPECT_TRUE(timer->isActive());
    EXPECT_TRUE(timer->isSingleShot());
    EXPECT_EQ(timer->interval(), 1000);
    // QTimer keeps timeout as a private signal that other classes can't emit directly; calling it
    // by name gets round that, and the direct connection runs it before this line returns.
    QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection);
}

TEST_F(MainWindowStart, CallsTheLogicInItsOrderAndDiscoversAfterASecond)
{
    // Set before open() because the stored layout is read during the start: LAYOUT_9 has to come
    // back as SetImgLayout(9).
    service.layout = ZuvozaVuv3::LAYOUT_9;
    open();
    const std::vector<std::string> start
        = { "Init", "SetImgLayout(9)", "RegisterDeviceListUpdateListener", "RegisterFocusUpdateListener" };
    // The whole list is compared, so an extra call fails too, including a camera refresh that
    // comes before the timer.
    EXPECT_EQ(service.calls(), start);
    fire(*window, "discoveryTimer");
    EXPECT_EQ(service.calls().back(), "RefreshCameraList(7)");
}

TEST_F(MainWindowStart, FocusCommandsAreDisabledBeforeAnyDevice)
{
    open();
    CommandTool* t = CommandTool::getInstance();
    // The casts give the initializer list a single element type.
    for (QWidget* tool :
        { static_cast<QWidget*>(t->exportAttributeTool), static_cast<QWidget*>(t->importAttributeTool) })
        EXPECT_FALSE(tool->isEnabled());
    for (QAction* action : { t->exportAttributeAction, t->importAttributeAction, t->exportGenICamXmlAction })
        EXPECT_FALSE(action->isEnabled());
}

TEST_F(MainWindowStart, StoredChineseWithoutItsTranslationStaysChinese)
{
    // The program folder is a fresh temporary one without a translation file. The choice is kept
    // and passed to the logic all the same, and only the texts stay English.
    service.language = "Chinese";
    open();
    EXPECT_EQ(CommandTool::getInstance()->languageTool->currentLanguage(), CLanguageToolWidget::Chinese);
    EXPECT_TRUE(service.called("SetLang(Chinese)"));
    EXPECT_EQ(CommandTool::getInstance()->menuTool->text(), "Menu");
}

TEST_F(MainWindowStart, StoredChineseWithItsTranslationTranslatesTheToolBar)
{
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + "/ZUBCameraViewer_zh.qm",
        programDir.filePath("ZUBCameraViewer_zh.qm")));
    service.language = "Chinese";
    open();
    QCoreApplication::processEvents(); // the language change reaches the window as a posted event
    EXPECT_EQ(CommandTool::getInstance()->menuTool->text(), QString::fromUtf8("菜单"));
    // Switching back has to store the new language and also remove the Chinese texts; the second
    // round of events delivers that change.
    CommandTool::getInstance()->languageTool->setCurrentLanguage(CLanguageToolWidget::English);
    QCoreApplication::processEvents();
    EXPECT_EQ(service.language, "English");
    EXPECT_EQ(CommandTool::getInstance()->menuTool->text(), "Menu");
}

TEST_F(MainWindowStart, StoredEnglishInstallsNothingAndSelectsTheFirstEntry)
{
    open();
    EXPECT_EQ(CommandTool::getInstance()->languageTool->currentLanguage(), CLanguageToolWidget::English);
    EXPECT_FALSE(service.called("SetLang(English)"));
}

TEST_F(MainWindowStart, ClosingDisconnectsEveryOpenDeviceBehindATip)
{
    service.openedCameras = { "a", "b" };
    service.openedCards = { "grabber" };
    // Each camera close fails, yet the second camera must still be tried.
    service.results["CloseCamera"] = -1;
    open();
    window->show();
    window->close();
    // The card comes first, then one tip for each camera, in the order the service lists them.
    EXPECT_EQ(
        watch.tips, QStringList({ "Disconnecting Card...", "Disconnecting Camera...", "Disconnecting Camera..." }));
    EXPECT_TRUE(service.called("CloseCard(grabber)"));
    EXPECT_LT(service.indexOf("CloseCamera(a)"), service.indexOf("CloseCamera(b)"));
    EXPECT_TRUE(watch.boxes.isEmpty()) << "failed closes while closing the window show no box";
}

TEST_F(MainWindowStart, SettingsThatCouldNotBeSavedAtTheEndAreReported)
{
    service.openedCameras = { "a", "b" };
    service.results["CloseCamera"] = ViewerService::kSettingsNotSaved;
    service.results["UnInit"] = ViewerService::kSettingsNotSaved;
    open();
    window->show();
    // The box is modal; the watch confirms it from a zero timer, which lets close() return.
    window->close();
    EXPECT_EQ(watch.boxes, QStringList { "The camera parameters could not be saved!" }); // once for both
    // UnInit belongs to the window's destruction, so its failure adds the second box only now.
    window.reset();
    EXPECT_EQ(watch.boxes,
        QStringList({ "The camera parameters could not be saved!", "The viewer settings could not be saved!" }));
}

TEST_F(MainWindowStart, TheEndUnregistersBeforeStoppingTheLogic)
{
    open();
    // Destroyed here rather than by the fixture, so that the calls can still be checked.
    window.reset();
    const auto unFocus = service.indexOf("UnRegisterFocusUpdateListener");
    const auto unList = service.indexOf("UnRegisterDeviceListUpdateListener");
    const auto unInit = service.indexOf("UnInit");
    // An index below the number of calls is a real one. The two comparisons that follow put the
    // others below it, so all three calls are known to have been made.
    ASSERT_LT(unInit, service.calls().size());
    EXPECT_LT(unFocus, unList);
    EXPECT_LT(unList, unInit);
    EXPECT_EQ(service.focusListener, nullptr);
}

} // namespace
