// The transfer thread: signals from its own thread, queued to the caller, one onEnd per run.
#include "attrfile/inout_node_map_thread.h"
#include "attrfile/xml_utils.h"
#include "camera_values.h"

#include <QCoreApplication>
#include <QTest>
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

// The thread's signals as the caller's thread receives them: queued onto it, so that the test reads the
// record only on its own thread (a QSignalSpy would be appended to from the worker while the test reads).
struct Received {
    explicit Received(InOutNodeMapThread& thread)
    {
        QObject::connect(
            &thread, &InOutNodeMapThread::onEnd, &context,
            [this](bool ret, bool isExport) {
                ends.push_back({ ret, isExport });
            },
            Qt::QueuedConnection);
        QObject::connect(
            &thread, &InOutNodeMapThread::msgInfo, &context,
            [this](const QString& node, const QString& msg, int type, int ret) {
                progress.push_back({ node, msg, type, ret });
            },
            Qt::QueuedConnection);
    }
    // Waits for the end, then lets the events that are still queued arrive.
    bool waitForEnd()
    {
        const bool ended = QTest::qWaitFor([this] { return !ends.isEmpty(); }, 5000);
        QCoreApplication::processEvents();
        return ended;
    }
    QObject context;
    QList<QList<QVariant>> ends;
    QList<QList<QVariant>> progress;
};

TEST(InOutNodeMapThread, ExportThenImportEndOnceEach)
{
    app();
    TempDir dir;
    AttrDevice device;
    giveValues(device.port);
    const QString path = QString::fromStdString(dir.file("thread.camcfg"));

    InOutNodeMapThread exporter;
    exporter.setPause([](auto) {});
    Received exported(exporter);
    exporter.setExport(device.root(), path, "cam1");
    exporter.start();
    ASSERT_TRUE(exported.waitForEnd());
    ASSERT_TRUE(exporter.wait(5000));
    ASSERT_EQ(exported.ends.count(), 1);
    EXPECT_EQ(exported.ends[0], (QList<QVariant> { true, true }));
    ASSERT_EQ(exported.progress.count(), 2);
    EXPECT_EQ(exported.progress[1][3].toInt(), 300);

    NodeMapItem tree;
    ASSERT_EQ(XMLUtils().importXML(tree, path.toStdString()), kReadOk);
    tree.getChildren()[0]->setNodeName("Missing"); // the Control category, now unknown to the camera
    tree.getChildren()[0]->setAccessMode(ACCESS_RW);
    InOutNodeMapThread importer;
    importer.setPause([](auto) {});
    Received imported(importer);
    importer.setImport(&tree, &device.nodeMap());
    importer.start();
    ASSERT_TRUE(imported.waitForEnd());
    ASSERT_TRUE(importer.wait(5000));
    ASSERT_EQ(imported.ends.count(), 1);
    EXPECT_EQ(imported.ends[0], (QList<QVariant> { false, false }));
    EXPECT_EQ(importer.failedItems(), 1);
}

} // namespace
