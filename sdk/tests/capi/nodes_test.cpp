// Node listing in pre-order with its capacity and hidden subtrees, and single-node information.
#include "capi_fixture.h"

namespace capitest {
namespace {

// Runs the node exports against an opened fixture device and compares order, depth, type, access
// and return codes with fixed expectations. SetUp creates and opens the device before each test,
// so the tests start from a usable handle. List() hands its capacity in through the count and cuts
// its vector to the count that comes back, while a direct call with a null array asks how many
// nodes there are. Two tests exchange camera.xml[0] after the open, and the next listing works on
// the new description.
class NodeTest : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        CreateOpen();
    }
    std::vector<_LYX_CAM_NODE_> List(std::uint32_t capacity, std::uint32_t* count)
    {
        std::vector<_LYX_CAM_NODE_> nodes(capacity);
        *count = capacity;
        // The count goes both ways: capacity in, nodes written out. It must hold the capacity
        // before the call, and the resize below drops the slots that were not filled.
        EXPECT_EQ(LyxCam_GetNodes(handle, nodes.data(), count), 0u);
        nodes.resize(*count);
        return nodes;
    }
};

TEST_F(NodeTest, ListsInPreOrderSkippingUnavailableSubtrees)
{
    std::uint32_t count = 0;
    ASSERT_EQ(LyxCam_GetNodes(handle, nullptr, &count), 0u);
    // Root, Width, OffsetX, OffsetY, Acquisition and its four, Shared; Hidden and Buried are not there.
    EXPECT_EQ(count, 10u);
    const std::vector<_LYX_CAM_NODE_> nodes = List(32, &count);
    // A node is listed once for each category that leads to it: Shared comes at depth 2 under
    // Acquisition and again at depth 1 under Root, so names are not unique in a listing.
    const struct {
        const char* name;
        std::uint32_t depth, type, access;
    } expected[] = { { "Root", 0, 7, 3 }, { "Width", 1, 2, 4 }, { "OffsetX", 1, 2, 4 }, { "OffsetY", 1, 2, 4 },
        { "Acquisition", 1, 7, 3 }, { "ExposureTimeAbs", 2, 3, 4 }, { "GainRaw", 2, 2, 4 }, { "Shared", 2, 2, 4 },
        { "Secret", 2, 2, 2 }, { "Shared", 1, 2, 4 } };
    // Fatal on purpose, since the loop indexes expected by the size of nodes.
    ASSERT_EQ(nodes.size(), std::size(expected));
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        EXPECT_STREQ(nodes[i].name, expected[i].name) << i;
        EXPECT_EQ(nodes[i].depth, expected[i].depth) << i;
        EXPECT_EQ(nodes[i].nodeType, expected[i].type) << i;
        EXPECT_EQ(nodes[i].accessMode, expected[i].access) << i;
    }
}

TEST_F(NodeTest, CapacityBoundsTheListing)
{
    std::uint32_t count = 0;
    std::vector<_LYX_CAM_NODE_> nodes = List(3, &count);
    EXPECT_EQ(count, 3u);
    EXPECT_STREQ(nodes[2].name, "OffsetX");
    // A capacity of 0 with a real array is no counting request: the count stays 0 and the marker
    // depth 77 survives. The total comes back for a null array.
    _LYX_CAM_NODE_ untouched {};
    untouched.depth = 77;
    count = 0;
    ASSERT_EQ(LyxCam_GetNodes(handle, &untouched, &count), 0u);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(untouched.depth, 77u);
    EXPECT_EQ(LyxCam_GetNodes(handle, nullptr, nullptr), 100100002u);
    EXPECT_EQ(LyxCam_GetNodesEx(handle, LyxCamDeviceXmlType(7), nullptr, &count), 100100040u);
}

TEST_F(NodeTest, LargeTreesAreCutAtTheCapacity)
{
    std::string features, declarations;
    for (int i = 0; i < 299; ++i) {
        features += "<pFeature>F" + std::to_string(i) + "</pFeature>";
        declarations += "<Integer Name=\"F" + std::to_string(i) + "\"><Value>1</Value></Integer>";
    }
    TextXml big { Description("<Category Name=\"Root\">" + features + "</Category>" + declarations) };
    camera.xml[0] = &big;
    std::uint32_t count = 0;
    ASSERT_EQ(LyxCam_GetNodes(handle, nullptr, &count), 0u);
    EXPECT_EQ(count, 300u);
    // Root takes the first of the ten slots, so the last one, index 9, holds F8 and not F9.
    const std::vector<_LYX_CAM_NODE_> nodes = List(10, &count);
    EXPECT_EQ(count, 10u);
    EXPECT_STREQ(nodes[0].name, "Root");
    EXPECT_STREQ(nodes[9].name, "F8");
}

TEST_F(NodeTest, ANodeMapWithoutRootCannotBeListed)
{
    std::uint32_t count = 0;
    TextXml rootless { Description(R"(<Integer Name="Width"><Value>1</Value></Integer>)") };
    camera.xml[0] = &rootless;
    EXPECT_EQ(LyxCam_GetNodes(handle, nullptr, &count), 100100048u);
}

TEST_F(NodeTest, SingleNodeInformation)
{
    // Starts as a type that none of the checks below expects, so a call that wrote nothing would
    // be noticed.
    LyxCamNodeType type = LyxCamNode_Register;
    LyxCamNodeNameSpace nameSpace;
    LyxCamNodeVisibility visibility;
    LyxCamNodeAccessMode access;
    EXPECT_EQ(LyxCam_GetNode(handle, "Gain", &type, &nameSpace, &visibility, &access), 100100041u);
    // The type lookup accepts "Gain" and reports the integer node behind it, whereas
    // LyxCam_GetNode above refuses the same name with 100100041.
    ASSERT_EQ(LyxCam_GetNodeType(handle, "Gain", &type), 0u);
    EXPECT_EQ(type, LyxCamNode_Integer);
    ASSERT_EQ(LyxCam_GetNode(handle, "Mode", &type, &nameSpace, &visibility, &access), 0u);
    EXPECT_EQ(type, LyxCamNode_Enumeration);
    EXPECT_EQ(access, LyxCamAccess_ReadWrite);
    ASSERT_EQ(LyxCam_GetNodeType(handle, "EnumEntry_Mode_Off", &type), 0u);
    EXPECT_EQ(type, LyxCamNode_Other);
    ASSERT_EQ(LyxCam_GetNodeType(handle, "Device", &type), 0u);
    EXPECT_EQ(type, LyxCamNode_Other);
    ASSERT_EQ(LyxCam_GetNodeAccessMode(handle, "Secret", &access), 0u);
    EXPECT_EQ(access, LyxCamAccess_WriteOnly);
    // Buried does not appear in the listing, yet a lookup by name still finds it.
    ASSERT_EQ(LyxCam_GetNodeAccessMode(handle, "Buried", &access), 0u);
    ASSERT_EQ(LyxCam_GetNodeVisibility(handle, "Width", &visibility), 0u);
    ASSERT_EQ(LyxCam_GetNodeNameSpace(handle, "Width", &nameSpace), 0u);
    EXPECT_EQ(
        LyxCam_GetNodeEx(handle, LyxCamDeviceXmlType(7), "Width", &type, &nameSpace, &visibility, &access), 100100040u);
    // The same type number 7 answers 100100002 here but 100100040 from LyxCam_GetNodeEx, so the
    // two exports must keep their separate codes.
    EXPECT_EQ(LyxCam_GetNodeTypeEx(handle, LyxCamDeviceXmlType(7), "Width", &type), 100100002u);
    EXPECT_EQ(LyxCam_GetNodeType(handle, "Width", nullptr), 100100002u);
}

} // namespace
} // namespace capitest
