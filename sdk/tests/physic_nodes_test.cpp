// Physical camera features over a real node map: lookup codes, listing, reads, clamped writes, commands.
#include "camera_fixture.h"
#include "sdk_codes.h"

#include <algorithm>
#include <cstring>
#include <future>
#include <gtest/gtest.h>

namespace {

using sdktest::OpenCameraTest;
constexpr auto kRemote = LyxXmlSource_RemoteDevice;

using PhysicNodes = OpenCameraTest;

TEST_F(PhysicNodes, LookupCodes)
{
    GenApi::INode* node = nullptr;
    EXPECT_EQ(physic.GetNode("Gain", kRemote, node), 0);
    EXPECT_NE(node, nullptr);
    EXPECT_EQ(physic.GetNode("NoSuchFeature", kRemote, node), LYXSDK::kNodeNameInvalid);
    // The pointer was set by the lookup of Gain above, so this shows that a failed lookup clears
    // it and leaves no old node behind.
    EXPECT_EQ(node, nullptr);
    EXPECT_EQ(physic.GetNode("Gain", LyxXmlSource_DataStream, node), LYXSDK::kNodeMapFailed);
    // A source given as the bare number 7 is answered like a source without a node map, not with a
    // code of its own.
    EXPECT_EQ(physic.GetNode("Gain", static_cast<LyxXmlSource>(7), node), LYXSDK::kNodeMapFailed);
    // The camera hands out the connection's own map, not a copy, so the pointers must be equal.
    EXPECT_EQ(physic.GetNodesMap(kRemote), xml.GetNodeMap());
    EXPECT_EQ(physic.GetNodesMap(LyxXmlSource_System), nullptr);

    LYXSDK::LyxNodeType type = LYXSDK::LyxNode_Unknown;
    EXPECT_EQ(physic.GetNodeType("Mode", kRemote, type), 0);
    EXPECT_EQ(type, LYXSDK::LyxNode_Enumeration);

    // Once closed, the missing connection is reported ahead of anything about the map or the name.
    // GetNodesMap has no code to return and answers null instead.
    physic.Close();
    EXPECT_EQ(physic.GetNode("Gain", kRemote, node), LYXSDK::kNotOpen);
    EXPECT_EQ(physic.GetNodesMap(kRemote), nullptr);
    std::int64_t value = 0;
    EXPECT_EQ(physic.GetInt("Gain", kRemote, value, nullptr, nullptr, nullptr), LYXSDK::kNotOpen);
}

TEST_F(PhysicNodes, ListingHoldsVisibleFeaturesWithCategories)
{
    LYXSDK::NodeList nodes;
    ASSERT_EQ(physic.GetNodes(kRemote, nodes), 0);
    // Matches name and type together, so a feature listed under the wrong type counts as missing.
    const auto has = [&](const char* name, LYXSDK::LyxNodeType type) {
        return std::find(nodes.begin(), nodes.end(), std::pair<std::string, LYXSDK::LyxNodeType>(name, type))
            != nodes.end();
    };
    EXPECT_TRUE(has("Root", LYXSDK::LyxNode_Category));
    EXPECT_TRUE(has("Sub", LYXSDK::LyxNode_Category));
    EXPECT_TRUE(has("Seven", LYXSDK::LyxNode_Integer));
    EXPECT_TRUE(has("Fire", LYXSDK::LyxNode_Command));
    EXPECT_TRUE(has("Label", LYXSDK::LyxNode_String));
    EXPECT_TRUE(has("Enable", LYXSDK::LyxNode_Boolean));
    // Invisible, and not reachable as features.
    for (const char* absent : { "Hidden", "EnableValue", "Never", "Off" }) {
        // Compares names only, so an entry of any type under one of these names fails the test.
        EXPECT_TRUE(std::none_of(nodes.begin(), nodes.end(), [&](const auto& n) { return n.first == absent; }))
            << absent;
    }
    EXPECT_EQ(physic.GetNodes(LyxXmlSource_Interface, nodes), LYXSDK::kNodeMapFailed);
}

TEST_F(PhysicNodes, ReadsKeepSixtyFourBitsAndTheirLimits)
{
    // Five billion does not fit in 32 bits, so a narrowing step anywhere between write and read
    // would change it.
    ASSERT_EQ(physic.SetInt("Wide", kRemote, 5'000'000'000), 0);
    // Each start value differs from the result expected below, so an output that GetInt leaves
    // untouched is noticed.
    std::int64_t value = 0, min = -1, max = 0, inc = 0;
    ASSERT_EQ(physic.GetInt("Wide", kRemote, value, &min, &max, &inc), 0);
    EXPECT_EQ(value, 5'000'000'000);
    EXPECT_EQ(max, 1'099'511'627'776);
    EXPECT_EQ(min, 0);
    EXPECT_EQ(inc, 1);

    double f = 0, fmin = -1, fmax = 0, finc = 0;
    ASSERT_EQ(physic.GetFloat("Ratio", kRemote, f, &fmin, &fmax, &finc), 0);
    EXPECT_DOUBLE_EQ(f, 2.75);
    EXPECT_DOUBLE_EQ(fmax, 10.0);
    // A float feature without a fixed step still reports 1.0. This is only a reported figure: the
    // write test below stores 3.333 in Ratio unrounded.
    EXPECT_DOUBLE_EQ(finc, 1.0) << "no fixed increment";
    // Limits the caller does not want may be null, while the others are still filled in.
    ASSERT_EQ(physic.GetFloat("Exposure", kRemote, f, nullptr, nullptr, &finc), 0);
    EXPECT_DOUBLE_EQ(finc, 0.5);

    std::string mode;
    // The old entry must be gone afterwards: the list is replaced, not added to.
    std::vector<std::string> entries { "stale" };
    ASSERT_EQ(physic.GetEnum("Mode", kRemote, mode, entries), 0);
    EXPECT_EQ(mode, "Off");
    EXPECT_EQ(entries, (std::vector<std::string> { "Off", "Once", "Continuous" }));

    std::string label;
    ASSERT_EQ(physic.GetStr("Label", kRemote, label), 0);
    EXPECT_EQ(label, "cam");
}

TEST_F(PhysicNodes, WrongTypeReadsAreRefusedAndWrongTypeWritesThrow)
{
    bool flag = false;
    EXPECT_EQ(physic.GetBool("Gain", kRemote, flag), LYXSDK::kNodeNotReadable);
    // Starts with text so that the check below can tell a cleared output from one that was never
    // touched.
    std::string text = "stale";
    EXPECT_EQ(physic.GetStr("Gain", kRemote, text), LYXSDK::kNodeNotReadable);
    EXPECT_EQ(text, "");
    std::int64_t value = 0;
    EXPECT_EQ(physic.GetInt("Label", kRemote, value, nullptr, nullptr, nullptr), LYXSDK::kNodeNotReadable);
    // Reads report a wrong type as a code, but writes let the GenICam exception through, so code
    // that calls a setter has to be ready to catch it.
    EXPECT_THROW(physic.SetBool("Gain", kRemote, true), GenICam::GenericException);
    // An unknown name is still a plain code even for a write, since the lookup fails before any
    // type matters.
    EXPECT_EQ(physic.SetBool("NoSuchFeature", kRemote, true), LYXSDK::kNodeNameInvalid);
    EXPECT_EQ(physic.SetBool("Enable", kRemote, true), 0);
    // Reads the integer behind the boolean to prove that the write reached the map.
    EXPECT_EQ(IntOf("EnableValue"), 1);
}

// A device port whose first reads fail.
class FlakyPort final : public GenApi::CPortImpl {
public:
    explicit FlakyPort(int failures)
        : m_failures(failures)
    {
    }
    // The node map asks the port for its access mode; read-write lets the reads through to the
    // port, where the failures are produced.
    GenApi::EAccessMode GetAccessMode() const override { return GenApi::RW; }
    void Read(void* buffer, int64_t, int64_t length) override
    {
        // Counted before the throw, so failed attempts are included.
        ++reads;
        // The counter is tested and then lowered. With 2 failures the reads see 2, 1 and 0: two
        // throw and the third succeeds, as do later ones, where the counter is negative.
        if (m_failures-- > 0) {
            throw GENERIC_EXCEPTION("device did not answer");
        }
        // Every byte is the same, so the value read does not depend on byte order: four bytes give
        // 0x07070707.
        std::memset(buffer, 0x07, static_cast<std::size_t>(length));
    }
    void Write(const void*, int64_t, int64_t) override { }

    int reads = 0;

private:
    int m_failures;
};

TEST_F(PhysicNodes, IntegerReadsAreTriedThreeTimes)
{
    FlakyPort twice(2);
    // Puts the port under the node map by name, so that reading Broken goes through it.
    ASSERT_TRUE(Map().Connect(&twice, "Device"));
    std::int64_t value = 42;
    EXPECT_EQ(physic.GetInt("Broken", kRemote, value, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(value, 0x07070707);
    // Two failures and one success use up exactly the three attempts.
    EXPECT_EQ(twice.reads, 3);
}

TEST_F(PhysicNodes, IntegerReadThatKeepsFailingGivesCameraException)
{
    // Far more failures than attempts, so no retry can succeed.
    FlakyPort always(1000);
    ASSERT_TRUE(Map().Connect(&always, "Device"));
    std::int64_t value = 42;
    EXPECT_EQ(physic.GetInt("Broken", kRemote, value, nullptr, nullptr, nullptr), LYXSDK::kCameraException);
    // The caller's variable keeps its 42; a failed read does not write to it.
    EXPECT_EQ(value, 42);
    EXPECT_EQ(always.reads, 3);
}

TEST_F(PhysicNodes, IntegerWritesAreClampedAndRoundedDownFromTheMinimum)
{
    struct Case {
        const char* feature;
        std::int64_t asked;
        std::int64_t written;
    };
    // The value is clamped and then lowered to a step counted from the minimum. Gain starts at 0
    // with step 4, so 999 becomes 996. OffsetGain starts at 10 with step 4, so 17 becomes 10 + 4 =
    // 14, where counting from zero would give 16. Its 1000 ends at 998, because 988 is the largest
    // multiple of 4 within 990.
    for (const Case c : { Case { "Gain", 1005, 1000 }, Case { "Gain", 999, 996 }, Case { "Gain", -3, 0 },
             Case { "Gain", 8, 8 }, Case { "OffsetGain", 17, 14 }, Case { "OffsetGain", 5, 10 },
             Case { "OffsetGain", 1000, 998 }, Case { "Wide", 1'099'511'627'777, 1'099'511'627'776 } }) {
        // An adjusted write still returns 0, so a caller learns the stored value only by reading
        // it back.
        ASSERT_EQ(physic.SetInt(c.feature, kRemote, c.asked), 0);
        EXPECT_EQ(IntOf(c.feature), c.written) << c.feature << " " << c.asked;
    }
}

TEST_F(PhysicNodes, FloatWritesGoToTheNearestStep)
{
    struct Case {
        const char* feature;
        double asked;
        double written;
    };
    // Exposure has a step of 0.5 and, unlike integers, goes to the nearest one: 7.4 rises to 7.5
    // and 7.2 drops to 7.0. Values outside the range end at its limits.
    for (const Case c :
        { Case { "Exposure", 7.4, 7.5 }, Case { "Exposure", 7.2, 7.0 }, Case { "Exposure", 150.0, 100.0 },
            Case { "Exposure", -1.0, 0.0 }, Case { "Ratio", 3.333, 3.333 }, Case { "Ratio", 11.0, 10.0 } }) {
        ASSERT_EQ(physic.SetFloat(c.feature, kRemote, c.asked), 0);
        EXPECT_DOUBLE_EQ(FloatOf(c.feature), c.written) << c.feature << " " << c.asked;
    }
}

TEST_F(PhysicNodes, EnumerationAndStringWrites)
{
    ASSERT_EQ(physic.SetEnumString("Mode", kRemote, "Once"), 0);
    EXPECT_EQ(GenApi::CEnumerationPtr(Map().GetNode("Mode"))->GetIntValue(), 2);
    ASSERT_EQ(physic.SetEnumIndex("Mode", kRemote, 3), 0);
    // The index is what the node's integer value reads afterwards, so it is not a zero-based place
    // in the list: three entries would end at 2.
    EXPECT_EQ(GenApi::CEnumerationPtr(Map().GetNode("Mode"))->GetIntValue(), 3);
    EXPECT_THROW(physic.SetEnumString("Mode", kRemote, "Nonsense"), GenICam::GenericException);
    ASSERT_EQ(physic.SetStr("Label", kRemote, "left"), 0);
    EXPECT_EQ(GenApi::CStringPtr(Map().GetNode("Label"))->GetValue(), "left");
}

TEST_F(PhysicNodes, CommandThatIsDoneRunsAtOnce)
{
    // Nobody moves the manual clock here, so Execute has to notice that the command is done
    // without sleeping first.
    EXPECT_EQ(physic.Execute("Fire", kRemote, 500), 0);
    EXPECT_EQ(IntOf("FireValue"), 1);
    EXPECT_THROW(physic.Execute("Gain", kRemote, 500), GenICam::GenericException);
}

TEST_F(PhysicNodes, CommandThatNeverFinishesTimesOutAfterItsWaitAndStillRuns)
{
    // Runs on another thread because Execute sleeps on the manual clock, which this thread has to
    // move.
    auto result = std::async(std::launch::async, [&] { return physic.Execute("Stuck", kRemote, 500); });
    // Time may move only once Execute is asleep; otherwise its wait could start after the advance
    // and never end.
    ASSERT_TRUE(clock.wait_for_sleepers(1));
    clock.advance(std::chrono::milliseconds(499));
    // At 499 of 500 ms the call must still be waiting. The 20 ms are real time, a short look at
    // the future; the next millisecond completes the wait and gives -1.
    EXPECT_EQ(result.wait_for(std::chrono::milliseconds(20)), std::future_status::timeout);
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(result.get(), -1);

    // No wait at all: the command runs at once and reports the time-out.
    EXPECT_EQ(physic.Execute("Stuck", kRemote, 0), -1);
}

} // namespace
