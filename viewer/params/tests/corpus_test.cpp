// Real cameras' register descriptions: the feature tree model and the area-scan pages built over them.
#include "feature_edit_delegate.h"
#include "feature_map.h"
#include "feature_tree_model.h"
#include "feature_tree_view.h"
#include "paramter_widget.h"
#include "tool_page_widget_item.h"
#include "ui_paramter_widget.h"

#include <QAbstractItemModelTester>
#include <QAbstractSpinBox>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <functional>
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

// The description loaded and connected to a device that holds zeros; a failure is the test's.
bool loadConnected(const QString& file, GenApi::CNodeMapRef& map, SparsePort& port)
{
    try {
        map._LoadXMLFromFile(file.toUtf8().constData());
        map._Connect(&port, "Device");
        return true;
    } catch (const GenICam::GenericException& e) {
        ADD_FAILURE() << e.GetDescription();
        return false;
    }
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

// Real cameras' trees opened whole and filtered as typing does: over a device that changes nothing by itself,
// every leaf row is shown exactly when its feature passes the test read from the device.
TEST(FeatureTreeViewCorpus, OpenedWholeTheFilterAgreesWithTheDevice)
{
    const QStringList files = corpusFiles(100);
    if (files.isEmpty())
        GTEST_SKIP() << "no register descriptions in " << GENICAM_CORPUS_DIR;
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        GenApi::CNodeMapRef map;
        SparsePort port;
        if (!loadConnected(file, map, port))
            continue;
        FakeService service;
        TreeModel model({ "Feature", "Value" }, {});
        model.setPause([](int) {});
        GenApi::NodeList_t nodes;
        map._GetNodes(nodes);
        model.AddModelData(nodes);
        FeatureTreeView view;
        view.setModel(&model);
        view.resize(400, 600);
        view.expandToDepth(0);
        view.show();
        view.SetFilter(2, "");
        for (const char* text : { "", "a", "ga", "gain", "" }) {
            view.expandAll();
            view.SetFilter(2, text);
            QCoreApplication::processEvents();
            int mismatches = 0;
            const std::function<void(const QModelIndex&)> check = [&](const QModelIndex& parent) {
                for (int r = 0; r < model.rowCount(parent); ++r) {
                    const QModelIndex row = model.index(r, 0, parent);
                    if (model.rowCount(row) > 0)
                        check(row);
                    else if (view.isRowHidden(r, parent) == model.getItem(row)->getVisiable(2, text))
                        ++mismatches;
                }
            };
            check(model.index(0, 0));
            EXPECT_EQ(mismatches, 0) << text;
        }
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
        if (!loadConnected(file, map, port))
            continue;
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

// The line-profile and structured-light tab sets over what real cameras offer: every lookup by name and every
// write sequence meets features that are missing or of other types, and must leave a usable page.
TEST(PagesCorpus, OtherTabSetsStandOnRealDescriptions)
{
    const QStringList files = corpusFiles(100);
    if (files.isEmpty())
        GTEST_SKIP() << "no register descriptions in " << GENICAM_CORPUS_DIR;
    ToolPageWidgetItem::s_pause = [](int) {};
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        GenApi::CNodeMapRef map;
        SparsePort port;
        map._LoadXMLFromFile(file.toUtf8().constData());
        map._Connect(&port, "Device");
        for (const char* kind : { "1", "5" }) {
            FakeService service;
            service.maps["cam"] = map;
            service.cameraInfo["cam"] = { { 6, kind } };
            ParamterWidget page;
            page.m_pause = [](int) {};
            page.initUI("cam");
            page.retranslate(1);
            page.updateWidget(false);
            EXPECT_NE(page.model(), nullptr);
        }
    }
}

// What a feature holds, as text; empty where it cannot be read.
std::string textOf(GenApi::INode* node)
{
    try {
        return GenApi::CValuePtr(node)->ToString().c_str();
    } catch (...) {
        return {};
    }
}

// Every writable feature of every real camera opened in the tree's editor and in a feature row and left as
// it was shown: whatever the editor could or could not hold, the device keeps its value.
TEST(EditorsCorpus, AnUnchangedEditLeavesEveryWritableFeatureAsItWas)
{
    const QStringList files = corpusFiles(100);
    if (files.isEmpty())
        GTEST_SKIP() << "no register descriptions in " << GENICAM_CORPUS_DIR;
    ToolPageWidgetItem::s_pause = [](int) {};
    int edited = 0;
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        GenApi::CNodeMapRef map;
        SparsePort port;
        if (!loadConnected(file, map, port))
            continue;
        FakeService service;
        service.maps["cam"] = map;
        TreeModel model({ "Feature", "Value" }, {});
        model.setPause([](int) {});
        GenApi::NodeList_t nodes;
        map._GetNodes(nodes);
        model.AddModelData(nodes);
        FeatureTreeView view;
        view.setModel(&model);
        FeatureEditDelegate& delegate = *view.delegate();
        QWidget rows;
        const std::function<void(const QModelIndex&)> visit = [&](const QModelIndex& parent) {
            for (int r = 0; r < model.rowCount(parent); ++r) {
                const QModelIndex row = model.index(r, 0, parent);
                if (model.rowCount(row) > 0) {
                    visit(row);
                    continue;
                }
                GenApi::INode* node = model.getItem(row)->GetFeaturePtr();
                if (!node || node->GetPrincipalInterfaceType() == GenApi::intfICommand)
                    continue;
                const QModelIndex cell = row.siblingAtColumn(1);
                QWidget* editor = delegate.createEditor(&view, QStyleOptionViewItem(), cell);
                if (!editor)
                    continue;
                const std::string before = textOf(node);
                delegate.setEditorData(editor, cell);
                delegate.setModelData(editor, &model, cell);
                delete editor;
                EXPECT_EQ(textOf(node), before) << "tree " << node->GetName();
                auto* item = new ToolPageWidgetItem(&rows);
                QStringList labels { "a", "b" };
                QStringList descriptions { "", "" };
                item->setItemInfo(labels, descriptions, node, true);
                if (auto* box = qobject_cast<QAbstractSpinBox*>(item->editor()))
                    emit box->editingFinished();
                EXPECT_EQ(textOf(node), before) << "row " << node->GetName();
                delete item;
                ++edited;
            }
        };
        visit({});
    }
    EXPECT_GT(edited, 1000);
}

} // namespace
