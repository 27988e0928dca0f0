// The ".cam" file: lines of writable features in node order, values that read back, and the line parser.
#include "grabber_config_file.h"
#include "node_maps.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>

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

// A card of writable string features and one integer, all of them in the feature tree.
std::string cardOf(const std::vector<std::pair<std::string, std::string>>& strings)
{
    std::string root = "<Category Name=\"Root\">", nodes;
    for (const auto& [name, value] : strings) {
        root += "<pFeature>" + name + "</pFeature>";
        nodes += "<String Name=\"" + name + "\"><Value>" + value + "</Value></String>";
    }
    return root + "<pFeature>Width</pFeature></Category>" + nodes
        + "<Integer Name=\"Width\"><Value>640</Value></Integer>";
}

using Lines = std::vector<std::pair<std::string, std::string>>;

// Long values by their length, so that a failure does not print them.
Lines readLines(const QString& path)
{
    Lines lines;
    EXPECT_TRUE(grabber_config::read(path, [&](const std::string& n, const std::string& v) {
        lines.emplace_back(n, v.size() > 40 ? std::to_string(v.size()) + " bytes" : v);
    }));
    return lines;
}

// A value that would read back as another value or another feature, or a line that the reader refuses, is
// left out; the lines before and after it stay.
TEST(GrabberConfigFile, LinesThatWouldNotReadBackAreLeftOut)
{
    // "Long = <value>;" of kLongestLine bytes.
    const std::size_t atBound = grabber_config::kLongestLine - std::string("Long = ;").size();
    struct Case {
        const char* name;
        std::string value;
        std::optional<std::string> readBack; // nothing: left out
    } cases[] = {
        { "line break", "x&#10;Width = 99", std::nullopt },
        { "semicolon", "a;b", std::nullopt },
        { "carriage return", "a&#13;b", "a\rb" },
        { "equals", "a=b", "a=b" },
        { "longest line", std::string(atBound, 'v'), std::to_string(atBound) + " bytes" },
        { "line too long", std::string(atBound + 1, 'v'), std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GenApi::CNodeMapRef map = nodeMapOf(cardOf({ { "First", "1" }, { "Long", c.value }, { "Last", "2" } }));
        ASSERT_NE(map._Ptr, nullptr);
        QTemporaryDir dir;
        const QString path = dir.filePath("a.cam");
        ASSERT_TRUE(grabber_config::write(*map._Ptr, path));
        Lines expected { { "First", "1" } };
        if (c.readBack)
            expected.emplace_back("Long", *c.readBack);
        expected.emplace_back("Last", "2");
        expected.emplace_back("Width", "640");
        EXPECT_EQ(readLines(path), expected);
    }
}

// A file larger than the reader takes is not written, and the one that was there stays.
TEST(GrabberConfigFile, AFileTheReaderWouldRefuseIsNotWritten)
{
    std::vector<std::pair<std::string, std::string>> strings;
    const std::string value(grabber_config::kLongestLine - 100, 'v');
    for (long long k = 0; k * static_cast<long long>(value.size()) <= grabber_config::kMostBytes; ++k)
        strings.emplace_back("S" + std::to_string(k), value);
    GenApi::CNodeMapRef map = nodeMapOf(cardOf(strings));
    ASSERT_NE(map._Ptr, nullptr);
    QTemporaryDir dir;
    const QString path = dir.filePath("a.cam");
    const QByteArray old = "; ZUB CameraLink Config File, Version 1.0\nWidth = 640;\n";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(old);
    file.close();
    EXPECT_FALSE(grabber_config::write(*map._Ptr, path));
    EXPECT_TRUE(contents(path) == old);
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
        // Lines of kLongestLine bytes, and one more, with and without a line feed.
        { "longest line at the end", "Width = 640;\nL=" + QByteArray(grabber_config::kLongestLine - 3, 'a') + ";",
            true },
        { "last line one too long", "Width = 640;\nL=" + QByteArray(grabber_config::kLongestLine - 2, 'a') + ";",
            false },
        { "longest line before another", "L=" + QByteArray(grabber_config::kLongestLine - 3, 'a') + ";\n" + line,
            true },
        { "line one too long before another", "L=" + QByteArray(grabber_config::kLongestLine - 2, 'a') + ";\n" + line,
            false },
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
}

// The bytes of a literal, NUL bytes included.
template <std::size_t N> QByteArray bytes(const char (&text)[N])
{
    return QByteArray(text, int(N - 1));
}

// A NUL byte would cut the name or value the card is given short, so that a line sets another feature or value
// than it names: files with one (UTF-16 text has one in every character) are refused whole, with nothing applied.
TEST(GrabberConfigFile, FilesWithNulBytesAreRefusedWhole)
{
    QTemporaryDir dir;
    const struct {
        const char* name;
        QByteArray content;
    } cases[] = {
        { "in a name", bytes("Width = 640;\nGain\0Raw = 5;\n") },
        { "in a value", bytes("Width = 640;\nGain = 5\0000;\n") },
        { "in a comment", bytes("; header\0\nWidth = 640;\n") },
        { "UTF-16", bytes("\xFF\xFEW\0i\0d\0t\0h\0=\0006\0;\0\n\0") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath("nul.cam");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.content);
        file.close();
        int handed = 0;
        EXPECT_FALSE(grabber_config::read(path, [&](auto&, auto&) { ++handed; }));
        EXPECT_EQ(handed, 0);
    }
}

// What a user can pick in the file dialog that is no file: refused at once, nothing handed over.
TEST(GrabberConfigFile, WhatIsNoFileIsRefusedWithoutWaiting)
{
    QTemporaryDir dir;
    const QString pipe = dir.filePath("pipe.cam");
    ASSERT_EQ(::mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.cam"));
    // "/proc/self/status" says it is empty and reads as more: a file that grew after it was opened.
    for (const QString& path : { pipe, dir.filePath("folder.cam"), QString("/dev/zero"), QString("/proc/self/status"),
             dir.filePath("missing.cam") }) {
        SCOPED_TRACE(path.toStdString());
        int handed = 0;
        auto read = std::async(
            std::launch::async, [&] { return grabber_config::read(path, [&](auto&, auto&) { ++handed; }); });
        if (read.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            QFile writer(path); // lets the blocked open go
            writer.open(QIODevice::WriteOnly);
            FAIL() << "the reader waits on the file";
        }
        EXPECT_FALSE(read.get());
        EXPECT_EQ(handed, 0);
    }
}

} // namespace
