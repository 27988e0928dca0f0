// The transfer thread: signals from its own thread, queued to the caller, one onEnd per run.
#include "attrfile/inout_node_map_thread.h"
#include "attrfile/xml_utils.h"
#include "camera_values.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace attrfile;
using namespace attrfile_test;

namespace {

int argc = 1;
char name[] = "attrfile_tests";
char* argv[] = { name, nullptr };

QCoreApplication& app()
{
    static QCoreApplication instance(argc, argv);
    return instance;
}

TEST(InOutNodeMapThread, ExportThenImportEndOnceEach)
{
    app();
    TempDir dir;
    AttrDevice device;
    giveValues(device.port);
    const QString path = QString::fromStdString(dir.file("thread.camcfg"));

    InOutNodeMapThread exporter;
    exporter.setPause([](auto) {});
    QSignalSpy exportEnd(&exporter, &InOutNodeMapThread::onEnd);
    QSignalSpy progress(&exporter, &InOutNodeMapThread::msgInfo);
    exporter.setExport(device.root(), path, "cam1");
    exporter.start();
    ASSERT_TRUE(exportEnd.wait(5000));
    ASSERT_EQ(exportEnd.count(), 1);
    EXPECT_EQ(exportEnd[0], (QList<QVariant> { true, true }));
    ASSERT_EQ(progress.count(), 2);
    EXPECT_EQ(progress[1][3].toInt(), 300);

    NodeMapItem tree;
    ASSERT_EQ(XMLUtils().importXML(tree, path.toStdString()), kReadOk);
    tree.getChildren()[0]->setNodeName("Missing"); // the Control category, now unknown to the camera
    tree.getChildren()[0]->setAccessMode(ACCESS_RW);
    InOutNodeMapThread importer;
    importer.setPause([](auto) {});
    QSignalSpy importEnd(&importer, &InOutNodeMapThread::onEnd);
    importer.setImport(&tree, &device.nodeMap());
    importer.start();
    ASSERT_TRUE(importEnd.wait(5000));
    ASSERT_EQ(importEnd.count(), 1);
    EXPECT_EQ(importEnd[0], (QList<QVariant> { false, false }));
    EXPECT_EQ(importer.failedItems(), 1);
}

} // namespace
