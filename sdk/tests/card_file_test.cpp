// Feature lookup with the special names' suffixes, and the Camera Link card file applied at open.
#include "card_file.h"
#include "logic_fixture.h"
#include "sdk_codes.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <temp_dir.h>

namespace {

using sdktest::LogicFixture;
using Settings = std::vector<std::pair<std::string, std::string>>;

// The parser takes a stream, so its line rules can be tested from a string without a file on disk.
Settings Read(const std::string& text)
{
    std::istringstream in(text);
    return LYXSDK::ReadCardFileSettings(in);
}

TEST(CardFileLines, SettingsCommentsAndSkippedLines)
{
    struct Case {
        const char* text;
        Settings settings;
    };
    // A semicolon ends the useful part of a line, and spaces are removed even inside a value, so
    // "two words" becomes "twowords". A line counts only with one equals sign and text on both
    // sides: a=b=c, Name, =5 and x= are all dropped without an error, and the lines around them
    // still count.
    const Case cases[] = {
        { "Width = 1024 ; the sensor's width\n", { { "Width", "1024" } } },
        { "; a comment\n", {} },
        // Indented comments stay comments.
        { "   ; Width=5\n", {} },
        // Only spaces go: other white space stays in the name.
        { "\tWidth=5\n", { { "\tWidth", "5" } } },
        { "a=b=c\nName\n=5\nx=\n", {} },
        { "Mode=On;\n\nLabel = two words\n", { { "Mode", "On" }, { "Label", "twowords" } } },
        { ";;\n;\n", {} },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Read(c.text), c.settings) << c.text;
    }
    // With false, empty pieces are kept: four semicolons give five pieces. The next call shows
    // that each character of the separator string splits by itself, not the string as a whole.
    EXPECT_EQ(LYXSDK::splitString(";a;;b;", ";", false), (std::vector<std::string> { "", "a", "", "b", "" }));
    EXPECT_EQ(LYXSDK::splitString("a,b;c", ",;", true), (std::vector<std::string> { "a", "b", "c" }));
    EXPECT_EQ(LYXSDK::StringTrim(" a b\t"), "ab\t");
}

class CardFile : public LogicFixture {
protected:
    // Reads the device's node map directly instead of going through the camera, so a test sees
    // what really arrived there. The name must be that of an integer node.
    std::int64_t DeviceInt(const char* name) { return GenApi::CIntegerPtr(stream.Device().GetNode(name))->GetValue(); }
    std::string DeviceText(const char* name)
    {
        // The text form serves number, boolean, enumeration and string nodes alike, so one helper
        // covers the mixed types of the card file.
        return GenApi::CValuePtr(stream.Device().GetNode(name))->ToString().c_str();
    }

    viewerlogic::testing::TempDir dir;
};

TEST_F(CardFile, LinesAreAppliedToTheLocalDeviceAndFailuresStayAlone)
{
    dir.Write("card.cfg",
        "; card settings\n"
        "Width = 1024 ; the sensor's width\n"
        "   ;Height=77\n"
        "Height=abc\n"
        "Ratio= 2.5x\n"
        "Enable=true\n"
        "Invert=True\n"
        "Mode=On\n"
        "Label=cam7\n"
        "Fire=1\n"
        "Unknown=3\n");
    // Open answers 0 although some lines cannot be applied, and Label, which comes after them, is
    // still set. Height stays 0 because one of its lines is a comment and the other is no number.
    // Ratio takes the leading 2.5 of "2.5x", and of the two boolean spellings only True gives 1.
    EXPECT_EQ(camera->Open((dir.path() / "card.cfg").c_str()), 0);
    EXPECT_EQ(DeviceInt("Width"), 1024);
    EXPECT_EQ(DeviceInt("Height"), 0);
    EXPECT_EQ(DeviceText("Ratio"), "2.5");
    EXPECT_EQ(DeviceText("Enable"), "0");
    EXPECT_EQ(DeviceText("Invert"), "1");
    EXPECT_EQ(DeviceText("Mode"), "On");
    EXPECT_EQ(DeviceText("Label"), "cam7");
    // Setting Fire directly shows the error that its line in the file runs into, which Open does
    // not pass on.
    EXPECT_EQ(camera->SetDevNodeValue("Fire", "1"), LYXSDK::kNodeTypeMismatch);
}

TEST_F(CardFile, EmptyAndCommentOnlyFilesAnswerSuccess)
{
    dir.Write("empty.cfg", "");
    dir.Write("comments.cfg", ";one\n;two\n");
    EXPECT_EQ(camera->Open((dir.path() / "empty.cfg").c_str()), 0);
    EXPECT_EQ(camera->SetClCardConfigFile((dir.path() / "comments.cfg").c_str()), 0);
    // A file without settings is a success, but a file that is not there is an error.
    EXPECT_EQ(camera->SetClCardConfigFile((dir.path() / "missing.cfg").c_str()), LYXSDK::kConfigFileError);
}

// What a caller can name that is no card file: refused at once (an open of a pipe waited for a writer, a
// device was read without end).
TEST_F(CardFile, WhatIsNoCardFileIsRefusedWithoutWaiting)
{
    const auto pipe = dir.path() / "pipe.cfg";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::filesystem::create_directory(dir.path() / "folder.cfg");
    dir.Write("large.cfg", std::string(LYXSDK::kMostCardFileBytes + 1, ';'));
    // The first line is 13 characters long with its newline, so the file is exactly
    // kMostCardFileBytes long. It is accepted and large.cfg, one byte longer, is not: the bound
    // itself is allowed.
    dir.Write("at-bound.cfg", "Width = 640;\n" + std::string(LYXSDK::kMostCardFileBytes - 13, ';'));
    struct Case {
        std::string path;
        std::int64_t result;
    };
    const Case cases[] = {
        { pipe.string(), LYXSDK::kConfigFileError },
        { (dir.path() / "folder.cfg").string(), LYXSDK::kConfigFileError },
        { "/dev/zero", LYXSDK::kConfigFileError },
        { (dir.path() / "large.cfg").string(), LYXSDK::kConfigFileError },
        { (dir.path() / "at-bound.cfg").string(), 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Runs on another thread so that a call that hangs can be timed instead of stopping the
        // test.
        auto set = std::async(std::launch::async, [&] { return camera->SetClCardConfigFile(c.path.c_str()); });
        if (set.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            // The future's destructor waits for its thread, so a reader stuck on the pipe must be
            // released before FAIL leaves the function.
            std::ofstream writer(pipe); // lets a blocked open go
            FAIL() << "the card file is waited on";
        }
        EXPECT_EQ(set.get(), c.result);
    }
    EXPECT_EQ(camera->SetClCardConfigFile(nullptr), LYXSDK::kConfigFileError);
}

using FeatureLookup = LogicFixture;

TEST_F(FeatureLookup, SpecialNamesTryTheirSuffixesInOrder)
{
    ASSERT_EQ(camera->Open(nullptr), 0);
    LYXSDK::CameraNode* node = nullptr;
    ASSERT_EQ(camera->GetNodeByXmlType("ExposureTime", &node, LyxXmlSource_RemoteDevice), 0);
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->Name(), "ExposureTime");
    double value = 0;
    // Null is accepted for the outputs the caller does not want.
    ASSERT_EQ(node->GetFloat(&value, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(value, 100.0);

    ASSERT_EQ(camera->GetNodeByXmlType("Gain", &node, LyxXmlSource_RemoteDevice), 0);
    std::int64_t gain = 0;
    ASSERT_EQ(node->GetInt(&gain, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(gain, 1);

    // Only exact special names are expanded.
    EXPECT_NE(camera->GetNodeByXmlType("exposureTime", &node, LyxXmlSource_RemoteDevice), 0);
    EXPECT_NE(camera->GetNodeByXmlType("TriggerDelay", &node, LyxXmlSource_RemoteDevice), 0);
    // A null name and a null output pointer are both answered with an error code, not followed.
    EXPECT_EQ(camera->GetNodeByXmlType(nullptr, &node, LyxXmlSource_RemoteDevice), LYXSDK::kInvalidParameter);
    EXPECT_EQ(camera->GetNodeByXmlType("Gain", nullptr, LyxXmlSource_RemoteDevice), LYXSDK::kInvalidParameter);

    std::vector<LYXSDK::CameraNode*> nodes;
    ASSERT_EQ(camera->GetNodesByXmlType(&nodes, LyxXmlSource_LocalDevice), 0);
    EXPECT_FALSE(nodes.empty());
    EXPECT_NE(camera->GetNodesMap(LyxXmlSource_RemoteDevice), nullptr);
}

} // namespace
