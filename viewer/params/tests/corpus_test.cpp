// Real cameras' register descriptions: the feature tree model and the area-scan pages built over them.
#include "feature_map.h"
#include "feature_tree_model.h"
#include "paramter_widget.h"
#include "tool_page_widget_item.h"
#include "ui_paramter_widget.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QDirIterator>
#include <gtest/gtest.h>

using namespace paramwnd;
using namespace paramwnd_test;

namespace {

QStringList corpusFiles(int most)
{
    QStringList files;
    QDirIterator it(GENICAM_CORPUS_DIR, { "*.xml" }, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files.mid(0, most);
}

TEST(FeatureTreeModelCorpus, RealDescriptionsBuildAndPassTheModelTester)
{
    const QStringList files = corpusFiles(2);
    if (files.isEmpty())
        GTEST_SKIP() << "no register descriptions in " << GENICAM_CORPUS_DIR;
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        GenApi::CNodeMapRef map;
        try {
            map._LoadXMLFromFile(file.toUtf8().constData());
        } catch (const GenICam::GenericException& e) {
            ADD_FAILURE() << e.GetDescription();
            continue;
        }
        FakeService service;
        TreeModel model({ "Feature", "Value" }, {});
        model.setPause([](int) {});
        GenApi::NodeList_t nodes;
        map._GetNodes(nodes);
        model.AddModelData(nodes);
        EXPECT_GT(model.rowCount(), 0);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
}

// Every camera of the corpus gets its pages; the rows of features it has and can read are shown, with the
// device's own pIsAvailable and pIsLocked deciding, over a device that holds zeros.
TEST(PagesCorpus, RealCamerasFillTheAreaScanTabs)
{
    const QStringList files = corpusFiles(100);
    if (files.isEmpty())
        GTEST_SKIP() << "no register descriptions in " << GENICAM_CORPUS_DIR;
    ToolPageWidgetItem::s_pause = [](int) {};
    int camerasWithRows = 0;
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        GenApi::CNodeMapRef map;
        SparsePort port;
        try {
            map._LoadXMLFromFile(file.toUtf8().constData());
            map._Connect(&port, "Device");
        } catch (const GenICam::GenericException& e) {
            ADD_FAILURE() << e.GetDescription();
            continue;
        }
        FakeService service;
        service.maps["cam"] = map;
        service.cameraInfo["cam"] = { { 6, "0" } };
        ParamterWidget page;
        page.initUI("cam");
        page.retranslate(1);
        ASSERT_NE(page.model(), nullptr);
        int shown = 0;
        for (ToolPageWidgetItem* row : page.m_rows)
            shown += !row->isHidden() && row->node() ? 1 : 0;
        camerasWithRows += shown > 0 ? 1 : 0;
        // A shown node row is one the device offers.
        for (ToolPageWidgetItem* row : page.m_rows) {
            if (!row->isHidden() && row->node()) {
                EXPECT_TRUE(row->node()->IsFeature()) << row->node()->GetName();
            }
        }
        page.updateWidget(false);
    }
    EXPECT_GT(camerasWithRows, files.size() / 2);
}

} // namespace
