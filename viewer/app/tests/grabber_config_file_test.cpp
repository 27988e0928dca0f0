// The ".cam" file: lines of writable features in node order, values that read back, and the line parser.
#include "grabber_config_file.h"
#include "node_maps.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Writable features of every type, a read-only one, a command and a node outside the feature tree.
const char* const kCard = R"(
<Category Name="Root"><pFeature>Width</pFeature><pFeature>Offset</pFeature><pFeature>Reverse</pFeature>
  <pFeature>Gain</pFeature><pFeature>Exposure</pFeature><pFeature>Tap</pFeature><pFeature>Label</pFeature>
  <pFeature>Model</pFeature><pFeature>Reset</pFeature></Category>
<Integer Name="Width"><Value>640</Value></Integer>
<Integer Name="Offset"><Value>-1</Value></Integer>
<Boolean Name="Reverse"><pValue>ReverseRaw</pValue><OnValue>1</OnValue><OffValue>0</OffValue></Boolean>
<Integer Name="ReverseRaw"><Value>0</Value></Integer>
<Float Name="Gain"><Value>0.1</Value></Float>
<Float Name="Exposure"><Value>1234567.0</Value></Float>
<Enumeration Name="Tap"><EnumEntry Name="One"><Value>1</Value></EnumEntry>
  <EnumEntry Name="Two"><Value>2</Value></EnumEntry><Value>2</Value></Enumeration>
<String Name="Label"><Value>left camera</Value></String>
<Integer Name="Model"><Value>7</Value><ImposedAccessMode>RO</ImposedAccessMode></Integer>
<Command Name="Reset"><pValue>ResetRaw</pValue><CommandValue>1</CommandValue></Command>
<Integer Name="ResetRaw"><Value>0</Value></Integer>
)";

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(GrabberConfigFile, WritesReadWriteFeaturesInNodeOrder)
{
    GenApi::CNodeMapRef map = nodeMapOf(kCard);
    ASSERT_NE(map._Ptr, nullptr);
    QTemporaryDir dir;
    const QString path = dir.filePath("CLConfig.cam");
    ASSERT_TRUE(grabber_config::write(*map._Ptr, path));
    EXPECT_EQ(contents(path).toStdString(),
        "; ZUB CameraLink Config File, Version 1.0\n"
        "Width = 640;\n"
        "Offset = -1;\n"
        "Reverse = False;\n"
        "Gain = 0.1;\n"
        "Exposure = 1234567;\n"
        "Tap = Two;\n"
        "Label = left camera;\n");
}

TEST(GrabberConfigFile, WrittenValuesReadBack)
{
    GenApi::CNodeMapRef map = nodeMapOf("<Category Name=\"Root\"><pFeature>Gain</pFeature></Category>"
                                        "<Float Name=\"Gain\"><Value>0.30000000000000004</Value></Float>");
    QTemporaryDir dir;
    const QString path = dir.filePath("a.cam");
    ASSERT_TRUE(grabber_config::write(*map._Ptr, path));
    std::vector<std::pair<std::string, std::string>> read;
    ASSERT_TRUE(
        grabber_config::read(path, [&](const std::string& n, const std::string& v) { read.emplace_back(n, v); }));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(std::stod(read[0].second), 0.30000000000000004);
}

TEST(GrabberConfigFile, UnwritableOrUnreadableFilesFail)
{
    GenApi::CNodeMapRef map = nodeMapOf(kCard);
    QTemporaryDir dir;
    EXPECT_FALSE(grabber_config::write(*map._Ptr, dir.filePath("missing/folder/a.cam")));
    EXPECT_FALSE(grabber_config::read(dir.filePath("missing.cam"), [](auto&, auto&) {}));
}

TEST(GrabberConfigFile, LineParser)
{
    using Entry = std::optional<std::pair<std::string, std::string>>;
    struct Case {
        const char* line;
        Entry expected;
    } cases[] = {
        { "Width = 640;", std::pair { "Width", "640" } },
        { "Width=640;", std::pair { "Width", "640" } },
        { " Wi dth\t=\t6 40 ; trailing = 1;", std::pair { "Width", "640" } },
        { "Label = left camera;", std::pair { "Label", "leftcamera" } },
        { "Label = a;b;", std::pair { "Label", "a" } },
        { "Empty = ;", std::pair { "Empty", "" } },
        { "Width = 640", std::nullopt },
        { "; ZUB CameraLink Config File, Version 1.0", std::nullopt },
        { ";Width = 1;", std::nullopt },
        { "", std::nullopt },
        { "NoEquals;", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(grabber_config::parseLine(c.line), c.expected) << c.line;
}

TEST(GrabberConfigFile, ReaderHandsOverEveryValidLineInOrder)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("in.cam");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        "; ZUB CameraLink Config File, Version 1.0\nWidth = 640;\nHeight = 480\n\nTap = Two; two taps\r\nGain=2;");
    file.close();
    std::vector<std::pair<std::string, std::string>> read;
    ASSERT_TRUE(
        grabber_config::read(path, [&](const std::string& n, const std::string& v) { read.emplace_back(n, v); }));
    EXPECT_EQ(read,
        (std::vector<std::pair<std::string, std::string>> { { "Width", "640" }, { "Tap", "Two" }, { "Gain", "2" } }));
}

// Files past the bounds are refused before anything is applied: long lines, a large file, a device.
TEST(GrabberConfigFile, FilesPastTheBoundsAreRefusedWhole)
{
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QByteArray content;
        bool read;
    };
    const QByteArray line = "Width = 640;\n";
    const Case cases[] = {
        { "longest line", "Width = 640;\nLabel = " + QByteArray(grabber_config::kLongestLine - 10, 'a') + ";\n", true },
        { "line too long", "Width = 640;\nLabel = " + QByteArray(grabber_config::kLongestLine + 10, 'a') + ";", false },
        { "one line of 5 MiB", QByteArray(5 << 20, 'x'), false },
        { "too many lines", line.repeated(grabber_config::kMostBytes / line.size() + 1), false },
        { "just fits", line.repeated(grabber_config::kMostBytes / line.size()), true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath("bound.cam");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.content);
        file.close();
        int handed = 0;
        EXPECT_EQ(grabber_config::read(path, [&](auto&, auto&) { ++handed; }), c.read);
        EXPECT_EQ(handed > 0, c.read);
    }
    int handed = 0;
    EXPECT_FALSE(grabber_config::read("/dev/zero", [&](auto&, auto&) { ++handed; }));
    EXPECT_EQ(handed, 0);
}

} // namespace
