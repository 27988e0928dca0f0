// Tool bar pieces: help documents, tool clicks, the language selector and re-translation.
#include "command_tool.h"
#include "language_tool_widget.h"
#include "tool_widget.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <gtest/gtest.h>

namespace {

// Checks the tool bar's parts without a main window: which files of a folder are offered as help,
// when a press and release count as a click, when the language selector signals, and whether texts
// follow an installed translator. CommandTool is a shared instance, so the tests that use it
// release it at the end, and the help folder has to be set before the instance is fetched. Here a
// folder named like a PDF and a text file must both stay out of the list.
TEST(HelpDocuments, PdfFilesSortedByNameIgnoringCase)
{
    QTemporaryDir dir;
    for (const char* name : { "b.PDF", "A.pdf", "notes.txt" }) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QDir(dir.path()).mkdir("old.pdf"));
    const auto docs = listHelpDocuments(dir.path());
    ASSERT_EQ(docs.size(), 2);
    EXPECT_EQ(docs[0].first, "A.pdf");
    EXPECT_EQ(docs[1].first, "b.PDF");
    EXPECT_EQ(docs[1].second, dir.filePath("b.PDF"));
    EXPECT_TRUE(listHelpDocuments(dir.filePath("help")).isEmpty());
}

TEST(HelpDocuments, EachBecomesAnActionWithItsPath)
{
    QTemporaryDir dir;
    QFile f(dir.filePath("Manual.pdf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    CommandTool::setHelpFolder(dir.path());
    CommandTool* tools = CommandTool::getInstance();
    // ASSERT, because the lines below index the first action.
    ASSERT_EQ(tools->helpDocumentActions.size(), 1);
    EXPECT_EQ(tools->helpDocumentActions[0]->text(), "Manual.pdf");
    EXPECT_EQ(tools->helpDocumentActions[0]->property("filePath").toString(), dir.filePath("Manual.pdf"));
    EXPECT_FALSE(tools->bandwidthManagerAction->isEnabled());
    EXPECT_TRUE(tools->deviceListAction->property("Status").toBool());
    // Releases the instance while its folder still exists, then clears the static folder setting
    // so that it does not outlast the temporary directory.
    CommandTool::realse();
    CommandTool::setHelpFolder({});
}

TEST(ToolWidget, ClicksNeedPressAndReleaseWithoutLeaving)
{
    QWidget parent;
    CToolWidget tool(QPixmap(), "Log", CToolWidget::IconAboveText, &parent);
    QSignalSpy clicked(&tool, &CToolWidget::clicked);
    QTest::mouseClick(&tool, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
    // The pointer leaves and comes back between press and release. The count must stay at 1, so
    // coming back does not revive the press.
    QTest::mousePress(&tool, Qt::RightButton);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&tool, &leave);
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(&tool, &enter);
    QTest::mouseRelease(&tool, Qt::RightButton);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(tool.text(), "Log");
}

TEST(LanguageSelector, SignalsOnlyRealChanges)
{
    CLanguageToolWidget selector;
    QSignalSpy changed(&selector, &CLanguageToolWidget::currentLanguageChanged);
    // The selector already stands at English, so this sets nothing new and must stay silent.
    selector.setCurrentLanguage(CLanguageToolWidget::English);
    EXPECT_EQ(changed.count(), 0);
    selector.setCurrentLanguage(CLanguageToolWidget::Chinese);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<CLanguageToolWidget::Language>(), CLanguageToolWidget::Chinese);
}

TEST(CommandToolTexts, RetranslateUsesTheCommandToolContext)
{
    CommandTool* tools = CommandTool::getInstance();
    QTranslator zh;
    ASSERT_TRUE(zh.load(QCoreApplication::applicationDirPath() + "/ZUBCameraViewer_zh.qm"));
    // The installed translator takes effect on these texts only through the retranslate() call
    // that follows.
    QCoreApplication::installTranslator(&zh);
    tools->retranslate();
    EXPECT_EQ(tools->menuTool->text(), QString::fromUtf8("菜单"));
    EXPECT_EQ(tools->fourLayoutAction->text(), QString::fromUtf8("四画面"));
    // Removed before zh goes out of scope; the second retranslate() then brings back the source
    // texts.
    QCoreApplication::removeTranslator(&zh);
    tools->retranslate();
    EXPECT_EQ(tools->menuTool->text(), "Menu");
    CommandTool::realse();
}

} // namespace
