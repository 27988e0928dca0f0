// Attribute export and import from the main window: the file, the busy tip, the messages and the camera.
#include "full_disk.h"
#include "node_maps.h"
#include "window_fixture.h"

#include <GenApi/GenApi.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <QTimer>

namespace {

// The fixture gives the window a focused camera with a real GenApi node map, so exports read from
// it and imports write to it. Export and import take no device argument and work on the camera in
// focus, hence the focus change in the constructor.
struct MainWindowAttributes : WindowFixture {
    MainWindowAttributes()
    {
        remote = nodeMapOf("<Category Name=\"Root\"><pFeature>Gain</pFeature><pFeature>Mode</pFeature></Category>"
                           "<Integer Name=\"Gain\"><Value>5</Value><Min>0</Min><Max>100</Max></Integer>"
                           "<Enumeration Name=\"Mode\"><EnumEntry Name=\"Off\"><Value>0</Value></EnumEntry>"
                           "<EnumEntry Name=\"On\"><Value>1</Value></EnumEntry><Value>1</Value></Enumeration>");
        openedCamera();
        // The key joins focus type, device id and node map type with slashes. It must match
        // exactly, or the window finds no features for the camera.
        service.nodeMaps["3/cam/3"] = remote._Ptr;
        open();
        window->onFoucusChanged(FOCUS_TYPE(3), "cam");
        // The chooser reads the member at each call, so a test steers later exports and imports
        // just by assigning a new path.
        window->setFileChooser([this](bool, const QString&, const QString&, const QString& filter) {
            EXPECT_EQ(filter, "CAMCFG(*.camcfg)");
            return chosen;
        });
    }
    // The temporary stream flushes at the end of its statement and the file closes on return, so
    // the body is on disk before an import reads it. A failed open ends only this helper, not the
    // calling test.
    void writeFile(const QString& body)
    {
        QFile file(chosen);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QTextStream(&file) << body;
    }
    int64_t gain() { return GenApi::CIntegerPtr(remote._GetNode("Gain"))->GetValue(); }

    GenApi::CNodeMapRef remote;
    QTemporaryDir files;
    // Built from the temporary directory above, which therefore has to be declared before it.
    QString chosen = files.filePath("cam.camcfg");
};

TEST_F(MainWindowAttributes, ExportWritesTheFileBehindTheTip)
{
    window->exportElement();
    EXPECT_EQ(watch.tips, (QStringList { "Exporting attribute...", "Attribute exported successfully!" }));
    EXPECT_TRUE(watch.boxes.isEmpty());
    QFile file(chosen);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = file.readAll();
    EXPECT_TRUE(text.contains("<node name=\"Gain\" type=\"integer\" accessMode=\"4\" streamAble=\"false\">5</node>"))
        << text.toStdString();
}

TEST_F(MainWindowAttributes, ImportWritesTheCameraAndTellsTheViews)
{
    window->exportElement();
    // The camera is moved to 77 after the export, so a gain of 5 afterwards can have come only
    // from the file.
    GenApi::CIntegerPtr(remote._GetNode("Gain"))->SetValue(77);
    watch.tips.clear();
    window->importElement();
    EXPECT_EQ(gain(), 5);
    EXPECT_EQ(watch.tips, (QStringList { "Importing attribute...", "Attribute imported successfully!" }));
    // The offsets are set to zero through the service, X before Y. Neither feature is in the
    // fixture's node map, so the recorded calls are what can be compared.
    EXPECT_LT(
        service.indexOf("SetCameraNodeValue(cam,OffsetX,0)"), service.indexOf("SetCameraNodeValue(cam,OffsetY,0)"));
    EXPECT_TRUE(service.called("NotifyImportUpdate(cam)"));
}

// A name typed without the suffix: the file gets it, and the import opens where the export wrote it and
// lists it under its filter.
TEST_F(MainWindowAttributes, ExportAddsTheSuffixAndTheImportListsTheFile)
{
    // Three kinds of name: no suffix, a foreign suffix, and the right suffix in capitals. The
    // first two get ".camcfg" appended, so "demo.attr" becomes "demo.attr.camcfg"; the third is
    // kept as typed.
    for (const char* typed : { "demo_attr", "demo.attr", "upper.CAMCFG" }) {
        SCOPED_TRACE(typed);
        chosen = files.filePath(typed);
        window->exportElement();
        const QString written = chosen.endsWith(".CAMCFG") ? chosen : chosen + ".camcfg";
        EXPECT_TRUE(QFile::exists(written));
        // Where a suffix was added, nothing may be left under the name as typed. For
        // "upper.CAMCFG" both names are equal and the check passes by itself.
        EXPECT_FALSE(chosen != written && QFile::exists(chosen));
        QString startedIn;
        window->setFileChooser([&](bool save, const QString&, const QString& path, const QString&) {
            EXPECT_FALSE(save);
            startedIn = path;
            return written;
        });
        window->importElement();
        // QDir matches name filters without regard to case by default, so "*.camcfg" also lists
        // "upper.CAMCFG".
        QDir folder(startedIn);
        folder.setNameFilters({ "*.camcfg" });
        EXPECT_EQ(folder.absolutePath(), files.path());
        EXPECT_TRUE(folder.entryList(QDir::Files).contains(QFileInfo(written).fileName(), Qt::CaseInsensitive))
            << folder.entryList(QDir::Files).join(',').toStdString();
        // The chooser above refers to a variable that ends with this round, so it is replaced
        // before the next export calls it.
        window->setFileChooser([this](bool, const QString&, const QString&, const QString&) { return chosen; });
    }
}

TEST_F(MainWindowAttributes, UnusableFilesAreRefusedBeforeTheCameraIsTouched)
{
    // The first body breaks off with its elements still open, so it cannot be parsed. The second
    // is well-formed, but its root node holds nothing to import.
    const std::pair<QString, QString> cases[] = {
        { "<ZUBCameraViewer Version=\"1.0\"><export_elements><node name=\"Root\">", "not well-formed" },
        { "<ZUBCameraViewer Version=\"1.0\"><export_elements><node name=\"Root\"/></export_elements></ZUBCameraViewer>",
            "Valid nodes not exist." },
    };
    for (const auto& [body, message] : cases) {
        SCOPED_TRACE(message.toStdString());
        watch.boxes.clear();
        watch.tips.clear();
        writeFile(body);
        window->importElement();
        ASSERT_EQ(watch.boxes.size(), 1);
        EXPECT_TRUE(watch.boxes[0].contains(message)) << watch.boxes[0].toStdString();
        // No tip and no offset call: the file is checked before the import announces itself or
        // writes anything to the camera.
        EXPECT_TRUE(watch.tips.isEmpty());
        EXPECT_FALSE(service.called("SetCameraNodeValue(cam,OffsetX,0)"));
    }
}

TEST_F(MainWindowAttributes, PartlyAppliedImportIsNoSuccess)
{
    // Gain is in the camera's node map and Missing is not, so one write succeeds and one fails.
    writeFile("<ZUBCameraViewer Version=\"1.0\"><export_elements><node name=\"Root\">"
              "<node name=\"Gain\" type=\"integer\" accessMode=\"4\">42</node>"
              "<node name=\"Missing\" type=\"integer\" accessMode=\"4\">1</node>"
              "</node></export_elements></ZUBCameraViewer>");
    window->importElement();
    EXPECT_EQ(gain(), 42);
    // The failed item is counted and does not undo the others: Gain keeps 42. The success tip is
    // left out, yet the views are still notified, because the camera has changed.
    EXPECT_EQ(watch.boxes, QStringList { "1 attribute(s) could not be imported." });
    EXPECT_EQ(watch.tips, QStringList { "Importing attribute..." });
    EXPECT_TRUE(service.called("NotifyImportUpdate(cam)"));
}

TEST_F(MainWindowAttributes, FailedExportIsReported)
{
    // The folder does not exist, so the file cannot be created there.
    chosen = files.filePath("no-such-folder/cam.camcfg");
    window->exportElement();
    EXPECT_EQ(watch.boxes, QStringList { "Exporting attribute failed!" });
    EXPECT_EQ(watch.tips, QStringList { "Exporting attribute..." });
}

// On a full disk the attribute file that was there stays whole and the user is told.
TEST_F(MainWindowAttributes, ExportOnAFullDiskKeepsTheOldFile)
{
    std::string why;
    const auto disk = lyx::testing::FullDisk::make(&why);
    if (!disk)
        GTEST_SKIP() << why;
    const std::filesystem::path target = disk->dir() / "cam.camcfg";
    // The old file has to be written before the disk is filled, while there is still room for it.
    lyx::testing::writeFile(target, "old attributes");
    chosen = QString::fromStdString(target.string());
    disk->fill();
    window->exportElement();
    EXPECT_EQ(watch.boxes, QStringList { "Exporting attribute failed!" });
    EXPECT_EQ(lyx::testing::readFile(target), "old attributes");
    // The directory holds just the old file, so a failed export leaves no partial or temporary
    // file beside it.
    EXPECT_EQ(disk->entries(), std::vector<std::string> { "cam.camcfg" });
}

TEST_F(MainWindowAttributes, CancelledChoiceOrMissingNodeMapDoesNothing)
{
    // An empty path stands for a cancelled dialog. The last export has a valid path but no node
    // map, and the checks below cover all three calls together.
    chosen.clear();
    window->exportElement();
    window->importElement();
    service.nodeMaps.clear();
    chosen = files.filePath("cam.camcfg");
    window->exportElement();
    EXPECT_TRUE(watch.tips.isEmpty());
    EXPECT_FALSE(QFile::exists(chosen));
}

TEST(MainWindowAttributeStop, LostCameraStopsTheImportAfterTheItemInHand)
{
    using namespace std::chrono_literals;
    FakeViewerService service;
    // With a manual clock the import stays in the wait after its first write until the test
    // advances the time, which makes the moment of the loss exact.
    lyx::ManualClock clock;
    QTemporaryDir dir;
    ModalWatch watch;
    GenApi::CNodeMapRef remote = nodeMapOf("<Integer Name=\"Gain\"><Value>5</Value></Integer>"
                                           "<Integer Name=\"Black\"><Value>5</Value></Integer>");
    service.cameraInfo[{ "cam", 3 }] = "1";
    service.cameraInfo[{ "cam", 4 }] = "1";
    service.cameraInfo[{ "cam", 10 }] = "0";
    service.nodeMaps["3/cam/3"] = remote._Ptr;
    ZUBCameraViewerMain window({ service, clock, dir.path() });
    window.onFoucusChanged(FOCUS_TYPE(3), "cam");
    const QString path = dir.filePath("in.camcfg");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<ZUBCameraViewer Version=\"1.0\"><export_elements><node name=\"Root\">"
               "<node name=\"Gain\" type=\"integer\" accessMode=\"4\">1</node>"
               "<node name=\"Black\" type=\"integer\" accessMode=\"4\">2</node>"
               "</node></export_elements></ZUBCameraViewer>");
    // Closing flushes the text; otherwise the import could read an empty or partial file.
    file.close();
    window.setFileChooser([&](bool, const QString&, const QString&, const QString&) { return path; });

    // While the first write settles, the camera goes off line.
    QTimer::singleShot(0, &window, [&] {
        // The import call below blocks, so this runs from the event loop while the import is in
        // progress. Waiting for the sleeper makes sure that the first write is already settling
        // when the camera is lost.
        ASSERT_TRUE(clock.wait_for_sleepers(1));
        service.cameraInfo[{ "cam", 3 }] = "0";
        // The camera is still in the list; it is the changed info value that marks it as lost.
        window.onDeviceListUpdate(1, {}, { "cam" }, CompletionFlag::create(false));
        // Ends the settling wait, so the import goes on and notices the stop before its next item.
        clock.advance(50ms);
    });
    window.importElement();
    // Gain, the item in hand, has its new value 1. Black still has 5 instead of the file's 2,
    // because it was never written.
    EXPECT_EQ(GenApi::CIntegerPtr(remote._GetNode("Gain"))->GetValue(), 1);
    EXPECT_EQ(GenApi::CIntegerPtr(remote._GetNode("Black"))->GetValue(), 5);
    EXPECT_TRUE(watch.boxes.contains("The attribute import was stopped."));
}

} // namespace
