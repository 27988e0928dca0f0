// Node records: caching per description and typed forwarding with its conversions and type checks.
#include "camera_fixture.h"
#include "logic_camera.h"
#include "sdk_codes.h"

#include <gtest/gtest.h>

namespace {

using LYXSDK::CameraNode;
constexpr auto kRemote = LyxXmlSource_RemoteDevice;

class NodeRecords : public sdktest::OpenCameraTest {
protected:
    void SetUp() override
    {
        OpenCameraTest::SetUp();
        // The logical camera gets the connection; the fixture's own physical camera lets go of it.
        physic.Close();
        ASSERT_EQ(camera.GetPhysicCamera()->Open(&connection.info), 0);
    }
    // The type counts just on the first request for a name within a test; later requests get the
    // stored record with its first type. The result is dereferenced, so the source must be one
    // that GetNode accepts.
    CameraNode& Node(const char* name, LYXSDK::LyxNodeType type)
    {
        return *camera.Nodes().GetNode(&camera, name, name, type, kRemote);
    }
    // Reads the entry's own value from the node map, which differs from its position among the
    // available entries.
    std::int64_t ModeValue() { return GenApi::CEnumerationPtr(Map().GetNode("Mode"))->GetIntValue(); }

    sdktest::FakeInfo description;
    // Built from the description above and the base fixture's access layer and clock, so it has to
    // be declared after the description.
    LYXSDK::LogicCamera camera { &description, access, clock };
};

TEST_F(NodeRecords, OneRecordPerNameAndDescription)
{
    auto& nodes = camera.Nodes();
    CameraNode* gain = nodes.GetNode(&camera, "Gain", "Gain", LYXSDK::LyxNode_Integer, kRemote);
    // The third argument and the source make up the key. The differing second argument and the
    // Float type are ignored on a hit, and the record stays an Integer. The same name under
    // another source gets its own record.
    EXPECT_EQ(nodes.GetNode(&camera, "Other", "Gain", LYXSDK::LyxNode_Float, kRemote), gain);
    EXPECT_EQ(gain->Type(), LYXSDK::LyxNode_Integer);
    EXPECT_STREQ(gain->Name(), "Gain");
    EXPECT_NE(nodes.GetNode(&camera, "Gain", "Gain", LYXSDK::LyxNode_Integer, LyxXmlSource_DataStream), gain);
    EXPECT_EQ(nodes.GetNode(&camera, "Gain", "Gain", LYXSDK::LyxNode_Integer, static_cast<LyxXmlSource>(5)), nullptr);
}

TEST_F(NodeRecords, NumbersCrossBetweenIntegerAndFloat)
{
    std::int64_t value = 0, max = 0;
    ASSERT_EQ(Node("Ratio", LYXSDK::LyxNode_Float).GetInt(&value, nullptr, &max, nullptr), 0);
    EXPECT_EQ(value, 2);
    EXPECT_EQ(max, 10);
    double f = 0;
    ASSERT_EQ(Node("Seven", LYXSDK::LyxNode_Integer).GetFloat(&f, nullptr, nullptr, nullptr), 0);
    EXPECT_DOUBLE_EQ(f, 7.0);

    ASSERT_EQ(Node("Gain", LYXSDK::LyxNode_Integer).SetFloat(9.9), 0);
    // 9.9 lands on 8 and not 9, so more happens on the way in than dropping the fraction.
    EXPECT_EQ(IntOf("Gain"), 8);
    ASSERT_EQ(Node("Exposure", LYXSDK::LyxNode_Float).SetInt(3), 0);
    EXPECT_DOUBLE_EQ(FloatOf("Exposure"), 3.0);
    // The value pointer is required, while the limits and step may be null, as in the calls above.
    EXPECT_EQ(
        Node("Gain", LYXSDK::LyxNode_Integer).GetInt(nullptr, nullptr, nullptr, nullptr), LYXSDK::kInvalidParameter);
}

TEST_F(NodeRecords, EnumerationPositionsCountAvailableEntriesOnly)
{
    CameraNode& mode = Node("Mode", LYXSDK::LyxNode_Enumeration);
    ASSERT_EQ(mode.SetInt(2), 0);
    // Position 2 maps to value 3, so positions and values must not be mixed up. Three entries are
    // available, which makes 0 to 2 the valid positions; 3 and -1 are refused below and leave the
    // mode alone.
    EXPECT_EQ(ModeValue(), 3) << "third available entry";
    std::int64_t index = 0;
    std::vector<std::string> entries;
    ASSERT_EQ(mode.GetEnumIndex(&index, &entries), 0);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(entries.size(), 3u);

    EXPECT_EQ(mode.SetEnumIndex(3), LYXSDK::kInvalidParameter);
    EXPECT_EQ(mode.SetEnumIndex(-1), LYXSDK::kInvalidParameter);
    EXPECT_EQ(ModeValue(), 3);
    ASSERT_EQ(mode.SetEnumString("Once"), 0);
    EXPECT_EQ(ModeValue(), 2);
    std::string current;
    ASSERT_EQ(mode.GetEnumString(&current, nullptr), 0);
    EXPECT_EQ(current, "Once");

    // The current entry of Odd is not available.
    EXPECT_EQ(Node("Odd", LYXSDK::LyxNode_Enumeration).GetEnumIndex(&index, nullptr), LYXSDK::kNodeTypeMismatch);
    // The -1 replaces the 2 left from the earlier call, so a failed read does not pass for a
    // position.
    EXPECT_EQ(index, -1);
}

// A null pointer on a string node answers kInvalidParameter although the type is wrong as well.
// The mismatch shows once the arguments are good.
TEST_F(NodeRecords, ArgumentChecksComeBeforeTypeChecks)
{
    CameraNode& label = Node("Label", LYXSDK::LyxNode_String);
    EXPECT_EQ(label.SetString(""), LYXSDK::kInvalidParameter);
    EXPECT_EQ(label.GetBool(nullptr), LYXSDK::kInvalidParameter);
    EXPECT_EQ(label.SetEnumString(nullptr), LYXSDK::kInvalidParameter);
    EXPECT_EQ(label.SetRegister(""), LYXSDK::kInvalidParameter);
    bool flag = false;
    EXPECT_EQ(label.GetBool(&flag), LYXSDK::kNodeTypeMismatch);
    EXPECT_EQ(label.Execute(100), LYXSDK::kNodeTypeMismatch);
    EXPECT_EQ(label.SetInt(1), LYXSDK::kNodeTypeMismatch);
    std::string text;
    ASSERT_EQ(label.GetString(&text), 0);
    EXPECT_EQ(text, "cam");
    EXPECT_EQ(Node("Fire", LYXSDK::LyxNode_Command).Execute(100), 0);
}

TEST_F(NodeRecords, ExceptionsBelowBecomeCameraException)
{
    // A record that claims the wrong type reaches a node that refuses the write.
    EXPECT_EQ(Node("Label", LYXSDK::LyxNode_Boolean).SetBool(true), LYXSDK::kCameraException);
    // The record's type is right here, so the call gets past the checks and the unknown entry name
    // fails in the node itself. The exception is turned into a code and does not reach the caller.
    EXPECT_EQ(Node("Mode", LYXSDK::LyxNode_Enumeration).SetEnumString("Nonsense"), LYXSDK::kCameraException);
}

} // namespace
