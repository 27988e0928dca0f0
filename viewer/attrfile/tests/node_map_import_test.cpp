// The import: item numbers, what is written back and what not, the user set, bad values and the stop flag.
#include "attrfile/node_map_transfer.h"
#include "attrfile/xml_utils.h"
#include "camera_values.h"

#include <gtest/gtest.h>

using namespace attrfile;
using namespace attrfile_test;

namespace {

// Runs attribute imports end to end: a test writes node elements to a temporary file, has them
// parsed into a tree, and lets a NodeMapTransfer apply that tree to a device whose port can be
// peeked and poked. Results are judged by the collected messages, the port's memory and its write
// counts. read has to come before run, because run hands over whatever tree holds at that moment.
// Tests that loop over cases renew the tree and clear the records themselves, since the fixture is
// built once for a whole test.
struct Import : ::testing::Test {
    // Reads a file of node elements under a root category.
    void read(const std::string& nodes)
    {
        // The importer takes the children of this Root element as its items, so Root itself
        // produces no message and no item number.
        writeText(dir.file("in.camcfg"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ZUBCameraViewer Version=\"1.0\"><export_elements>"
            "<node name=\"Root\" type=\"category\" accessMode=\"3\" streamAble=\"false\" value=\"\">"
                + nodes + "</node></export_elements></ZUBCameraViewer>");
        // A fatal assertion in a helper leaves only the helper: after a failed parse the test body
        // still goes on to its next line.
        ASSERT_EQ(XMLUtils().importXML(*tree, dir.file("in.camcfg")), kReadOk);
    }
    int run()
    {
        transfer.setMessageSink([this](const TransferMessage& m) {
            messages.push_back(m);
            // The null check has to come first, because comparing a std::string with a null
            // pointer is undefined. The stop is requested while run is still delivering the
            // message.
            if (stopAfter && m.nodeName == stopAfter)
                transfer.stop();
        });
        // Pauses are counted rather than slept, so the tests take no real waiting time.
        transfer.setPause([this](std::chrono::milliseconds ms) {
            EXPECT_EQ(ms.count(), 50);
            ++pauses;
        });
        transfer.setImport(tree.get(), &device.nodeMap());
        return transfer.run();
    }
    // Flattens each message to name:type:ret. "Exposure:9:7" is a message of type 9 for Exposure
    // whose ret, here the item number, is 7.
    std::vector<std::string> log() const
    {
        std::vector<std::string> out;
        for (const auto& m : messages)
            out.push_back(m.nodeName + ":" + std::to_string(m.type) + ":" + std::to_string(m.ret));
        return out;
    }

    TempDir dir;
    AttrDevice device;
    std::unique_ptr<NodeMapItem> tree = std::make_unique<NodeMapItem>();
    NodeMapTransfer transfer;
    std::vector<TransferMessage> messages;
    const char* stopAfter = nullptr;
    int pauses = 0;
};

std::string node(const char* name, const char* type, int mode, const std::string& value)
{
    return std::string("<node name=\"") + name + "\" type=\"" + type + "\" accessMode=\"" + std::to_string(mode)
        + "\" streamAble=\"true\">" + value + "</node>";
}

TEST_F(Import, ItemsAreNumberedFromSixInPreOrderAndReadBack)
{
    read("<node name=\"Control\" type=\"category\" accessMode=\"4\" value=\"\">" + node("Exposure", "float", 4, "20.25")
        + node("Enabled", "bool", 4, "1") + "</node>" + node("Label", "string", 4, "front")
        + "<node name=\"S\" type=\"enumeration\" accessMode=\"4\" value=\"B\">" + node("F", "integer", 4, "-9")
        + "</node>");
    // S is an enumeration with F below it. S must be written first, so that the selector stands at
    // B when -9 arrives and the value lands in kSelectedB.
    EXPECT_EQ(run(), kTransferOk);
    EXPECT_EQ(log(),
        (std::vector<std::string> { "Control:1:6", "Exposure:9:7", "Enabled:9:8", "Label:9:9", "S:9:10", "F:9:11" }));
    EXPECT_EQ(device.port.peek<double>(kExposure), 20.25);
    EXPECT_EQ(device.port.peek<uint32_t>(kEnabled), 1u);
    EXPECT_EQ(device.port.peekText(kLabel), "front");
    EXPECT_EQ(device.port.peek<uint32_t>(kSelector), 1u);
    EXPECT_EQ(device.port.peek<int32_t>(kSelectedB), -9);
    // Six messages but five pauses: the count matches the five messages of type 9, while Control,
    // a category, reports type 1.
    EXPECT_EQ(pauses, 5);
}

TEST_F(Import, EnumerationValuesBeyond32BitsArriveWhole)
{
    read(node("Range", "enumeration", 4, "High"));
    EXPECT_EQ(run(), kTransferOk);
    // 0x180000000 needs 33 bits; cut to 32 it would read 0x80000000.
    EXPECT_EQ(device.port.peek<uint64_t>(kRange), 0x180000000ULL);
}

TEST_F(Import, FloatsKeepEveryDigit)
{
    read(node("Exposure", "float", 4, "0.30000000000000004"));
    EXPECT_EQ(run(), kTransferOk);
    // In double arithmetic 0.1 + 0.2 is 0.30000000000000004 and not 0.3, so the exact comparison
    // fails if even the last digit is lost.
    EXPECT_EQ(device.port.peek<double>(kExposure), 0.1 + 0.2);
}

TEST_F(Import, TransportHexAndReadOnlyFeaturesAreNotWrittenBack)
{
    // Files of older installations hold the MAC address with colons; both forms read, neither is written.
    read(node("GevSCPSPacketSize", "integer", 4, "9000") + node("Flags", "integer", 4, "0x3")
        + node("GevMACAddress", "integer", 4, "00:11:22:33:44:55")
        + node("GevMACAddress", "integer", 4, "0.17.34.51.68.85") + node("Exposure", "float", 3, "5")
        + node("GevCurrentIPAddress", "integer", 4, "192.168.1.100")
        + node("GevPersistentIPAddress", "integer", 4, "10.1.2.3"));
    EXPECT_EQ(run(), kTransferOk);
    // count is used because operator[] would insert an entry for an address that was never
    // written. Exposure belongs here through its access mode 3.
    for (int64_t address : { kPacketSize, kFlags, kMac, kExposure })
        EXPECT_EQ(device.port.writesAt.count(address), 0u) << address;
    EXPECT_EQ(device.port.peek<uint32_t>(kCurrentIP), 0xC0A80164u);
    EXPECT_EQ(device.port.peek<uint32_t>(kPersistentIP), 0x0A010203u);
    // Skipped integers are still reported as handled.
    EXPECT_EQ(log()[0], "GevSCPSPacketSize:9:6");
    EXPECT_EQ(log()[1], "Flags:9:7");
}

TEST_F(Import, AddressesOutOfRangeAreRefused)
{
    // One octet above 255, too few parts, too many parts, a letter, a negative octet and no text
    // at all.
    for (const char* bad : { "300.1.1.1", "1.2.3", "1.2.3.4.5", "1.2.3.x", "-1.2.3.4", "" }) {
        SCOPED_TRACE(bad);
        tree = std::make_unique<NodeMapItem>();
        messages.clear();
        device.port.writesAt.clear();
        read(node("GevPersistentIPAddress", "integer", 4, bad));
        EXPECT_EQ(run(), kTransferIncomplete);
        EXPECT_EQ(device.port.writesAt.count(kPersistentIP), 0u);
        // Guards the index below, which would be undefined on an empty list.
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages[0].type, kMsgFailed);
        EXPECT_NE(messages[0].text.find("IPv4"), std::string::npos);
    }
}

TEST_F(Import, FailuresAreReportedAndTheRestGoesOn)
{
    // Three different failures: an unknown name, an entry S does not have, and an item type that
    // does not fit the node.
    read(node("NoSuchFeature", "integer", 4, "1") + node("S", "enumeration", 4, "C") + node("F", "string", 4, "x")
        + node("Label", "string", 4, "still written"));
    EXPECT_EQ(run(), kTransferIncomplete);
    EXPECT_EQ(transfer.failedItems(), 3);
    const auto l = log();
    ASSERT_EQ(l.size(), 4u);
    // Failed items use up their numbers too: the first three take 6 to 8, so Label gets 9.
    EXPECT_EQ(l[0], "NoSuchFeature:2:6");
    EXPECT_EQ(l[1], "S:2:7");
    EXPECT_EQ(messages[2].type, kMsgFailed); // a string item for an integer node
    EXPECT_FALSE(messages[2].text.empty());
    EXPECT_EQ(l[3], "Label:9:9");
}

TEST_F(Import, WordsAndBrokenNumbersAreSkippedQuietly)
{
    read(node("Enabled", "bool", 4, "true") + node("Exposure", "float", 4, "fast") + node("F", "integer", 4, "12abc"));
    EXPECT_EQ(run(), kTransferOk);
    EXPECT_TRUE(device.port.writesAt.empty());
    // Enabled and Exposure leave no message but still count as 6 and 7, which is why F reports 8.
    // None of the three makes the run incomplete.
    EXPECT_EQ(log(), (std::vector<std::string> { "F:9:8" }));
}

TEST_F(Import, UserSetIsSavedOnceUnlessDefault)
{
    struct Case {
        uint32_t userSet;
        int saves;
    };
    for (const Case c : { Case { 1, 1 }, Case { 0, 0 } }) {
        SCOPED_TRACE(c.userSet);
        tree = std::make_unique<NodeMapItem>();
        device.port.writesAt.clear();
        device.port.poke<uint32_t>(kUserSet, c.userSet);
        // poke changes the port behind the node map's back, so cached node values have to be
        // dropped before the run reads the user set.
        device.map._InvalidateNodes();
        read(node("Exposure", "float", 4, "1") + node("Label", "string", 4, "x"));
        run();
        // operator[] yields 0 for an address without writes, which is what the case with user set
        // 0 expects.
        EXPECT_EQ(device.port.writesAt[kUserSetSave], c.saves);
    }
}

TEST_F(Import, StopEndsAfterTheItemInHandAndStillSavesTheUserSet)
{
    device.port.poke<uint32_t>(kUserSet, 1);
    read(node("Exposure", "float", 4, "1") + node("Label", "string", 4, "x") + node("Enabled", "bool", 4, "1"));
    stopAfter = "Exposure";
    EXPECT_EQ(run(), kTransferIncomplete);
    // The stop arrives during Exposure's message, so Label and Enabled are never reached.
    EXPECT_EQ(log(), (std::vector<std::string> { "Exposure:9:6" }));
    EXPECT_EQ(device.port.writesAt.count(kLabel), 0u);
    EXPECT_EQ(device.port.writesAt[kUserSetSave], 1);
}

} // namespace
