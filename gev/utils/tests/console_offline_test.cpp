// The console tools where no network is involved: no filter service, no producer.
#include "console_process.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;
using gevutil::test::bin_path;
using gevutil::test::ConsoleProcess;

namespace {

// Runs the console tools against what their working folder offers: nothing, or the fake producer.
// The sessions send keys through a pipe, so the input is not echoed and the output can be compared
// character by character. Much of the expected text comes from fake_producer.cpp, which prints
// into the same output as the console that loads it, so the two have to change together. Two
// environment variables switch on its unusual answers.
TEST(GevFilterTest, WithoutTheServiceOnlySaysSo)
{
    ConsoleProcess p({ bin_path("gevfiltertest") });
    ASSERT_TRUE(p.started());
    // Waiting for the exit comes first, because it also collects the rest of the output; only then
    // is an exact comparison reliable.
    EXPECT_EQ(p.wait_exit(), 0);
    EXPECT_EQ(p.output(), "Hello World!\nno filter!\n");
}

TEST(CtiLoadTest, WithoutAProducerInitFailsAndAKeyEnds)
{
    // A new, empty working folder, so that no producer is found in it.
    const fs::path empty = fs::temp_directory_path() / ("ctiload_" + std::to_string(::getpid()));
    fs::create_directories(empty);
    {
        ConsoleProcess p({ bin_path("ctiloadtest") }, empty.string());
        ASSERT_TRUE(p.started());
        ASSERT_TRUE(p.wait_for("GCInitLib Error!\n"));
        p.send("x\n");
        EXPECT_EQ(p.wait_exit(), 0);
        EXPECT_EQ(p.output(), "Hello World!\nGCInitLib Error!\n");
    }
    // The inner block has already destroyed the process object, so the program has ended before
    // its working folder goes away.
    fs::remove_all(empty);
}

TEST(CtiLoadTest, WalksAFakeProducerAndDrivesItsStandardFeatures)
{
    ConsoleProcess p({ bin_path("ctiloadtest") }, FAKE_PRODUCER_DIR);
    ASSERT_TRUE(p.wait_for("Please input 'd' to search camera, input 'q' to quit: ")) << p.output();
    p.send("d\n");
    ASSERT_TRUE(p.wait_for("-> select the index of the camera: ")) << p.output();
    p.send("1\n");
    // The fake delivers one frame and then answers GC_ERR_NOT_AVAILABLE, which is -1014.
    ASSERT_TRUE(p.wait_for("Grab Error:-1014\n")) << p.output();
    p.send("x\n");
    // 8200 is 0x2008, the address behind AcquisitionStop in the fake's description; the value 1 is
    // written as four big-endian bytes.
    ASSERT_TRUE(p.wait_for("write remote 8200: 00 00 00 01\n")) << p.output();
    p.send("q\nq\n");
    EXPECT_EQ(p.wait_exit(), 0);

    // The numbers can be traced to the fake: it answers items 1100 to 1103 with ten times the
    // item, hence 11000 to 11030, and the write to 8196 goes to 0x2004, the address of
    // AcquisitionStart.
    const std::string expected_start = "Hello World!\nGCInitLib OK.\nTLOpen Success!\n"
                                       "Please input 'd' to search camera, input 'q' to quit: "
                                       "1. id:FAKE-0001  mac:11000  ip:11010  mask:11020  gateway:11030"
                                       "  adapterName:veth0  TLTYPE:GEV\n\n"
                                       "-> select the index of the camera: IFOpenDevice Success!\n"
                                       "write stream 552: 30 02\nwrite stream 556: 30 20\nwrite stream 560: 00 01\n"
                                       "write stream 36: 00 04 00 00\n"
                                       // A device without the model prefix: its PayloadSize feature, not register 0.
                                       "payloadSize:4096\nTestStream2()\nDSStartAcquisition:0\n"
                                       "write remote 8196: 00 00 00 01\n";
    const std::string out = p.output();
    // Only the start is compared exactly; the frame line and the stop are looked up separately
    // below.
    EXPECT_EQ(out.substr(0, expected_start.size()), expected_start);
    // Frame 7, 64 by 48, 4096 and 3072 are the fixed answers of DSGetBufferInfo; the two zeros
    // come from its default case.
    EXPECT_NE(out.find("frameID: 7; w: 64; h: 48; pixelFormat: 0; pBuf: 0; m_rawBufSize: 4096; m_filledSize: 3072;"),
        std::string::npos)
        << out;
    EXPECT_NE(out.find("Grab Error:-1014\nwrite remote 8200: 00 00 00 01\n"), std::string::npos) << out;
}

// A producer that fills an id buffer to its end without a closing zero: the console reads no byte beyond it.
TEST(CtiLoadTest, AnIdWithoutItsClosingZeroIsReadOnlyToItsBuffersEnd)
{
    ::setenv("GEVUTILS_FAKE_UNENDED_ID", "1", 1);
    // The child receives its environment when it is spawned in this constructor, so the variable
    // can be removed right afterwards without affecting it.
    ConsoleProcess p({ bin_path("ctiloadtest") }, FAKE_PRODUCER_DIR);
    ::unsetenv("GEVUTILS_FAKE_UNENDED_ID");
    ASSERT_TRUE(p.wait_for("Please input 'd' to search camera, input 'q' to quit: ")) << p.output();
    p.send("d\n");
    ASSERT_TRUE(p.wait_for("-> select the index of the camera: ")) << p.output();
    p.send("q\nq\nx\n");
    EXPECT_EQ(p.wait_exit(), 0);
    // Anchored on both sides: exactly 255 letters must stand between "id:" and the mac field, so a
    // stray byte after them would fail the check.
    EXPECT_NE(p.output().find("1. id:" + std::string(255, 'A') + "  mac:"), std::string::npos) << p.output();
}

// What a producer says about a device is shown without control bytes, so it cannot drive the terminal.
TEST(CtiLoadTest, ShowsAProducersTextsWithoutTheirControlBytes)
{
    ::setenv("GEVUTILS_FAKE_ADAPTER", "\x1b]0;owned\x07\x1b[2J\r\nveth\xff", 1);
    ConsoleProcess p({ bin_path("ctiloadtest") }, FAKE_PRODUCER_DIR);
    ::unsetenv("GEVUTILS_FAKE_ADAPTER");
    ASSERT_TRUE(p.wait_for("Please input 'd' to search camera, input 'q' to quit: ")) << p.output();
    p.send("d\n");
    ASSERT_TRUE(p.wait_for("-> select the index of the camera: ")) << p.output();
    p.send("q\nq\nx\n");
    EXPECT_EQ(p.wait_exit(), 0);
    const std::string out = p.output();
    // Control bytes and the byte 0xFF appear as \x and two hex digits, while printable characters
    // such as "]0;owned" stay as they are.
    EXPECT_NE(out.find("  adapterName:\\x1B]0;owned\\x07\\x1B[2J\\x0D\\x0Aveth\\xFF  TLTYPE:GEV\n"), std::string::npos)
        << out;
    // The raw bytes must be absent from the entire output, not just from the adapter field.
    for (const char control : { '\x1b', '\x07', '\r', '\xff' }) {
        EXPECT_EQ(out.find(control), std::string::npos) << int { control };
    }
}

} // namespace
