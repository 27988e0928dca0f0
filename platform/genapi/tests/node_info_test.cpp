// Node information: names, namespaces, texts, features, links, properties and interface types.
#include "memory_port.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace GenApi;
using genapi_test::Device;

namespace {

// The tests depend on the order of these elements and on which nodes the categories link. No
// pFeature names the registers, WidthOk or Ratio, so they lie outside the feature tree.
const char* const kTree = R"(
<Category Name="Root" NameSpace="Standard"><pFeature>ImageFormat</pFeature><pFeature>Acquisition</pFeature></Category>
<Category Name="ImageFormat" NameSpace="Standard"><ToolTip>Image format</ToolTip><pFeature>Width</pFeature>
  <pFeature>Reverse</pFeature></Category>
<Category Name="Acquisition" NameSpace="Standard"><pFeature>AcquisitionStart</pFeature><pFeature>Label</pFeature>
  <pFeature>ExposureTime</pFeature></Category>
<Integer Name="Width" NameSpace="Standard">
  <ToolTip>Width of the image</ToolTip><Description>Width of the image in pixels.</Description>
  <DisplayName>Image Width</DisplayName><Visibility>Beginner</Visibility><Streamable>Yes</Streamable>
  <pIsAvailable>WidthOk</pIsAvailable><pValue>WidthReg</pValue><Min>16</Min><Max>4096</Max><Inc>16</Inc>
  <Unit>px</Unit><Representation>Linear</Representation></Integer>
<IntReg Name="WidthReg"><Address>0x100</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></IntReg>
<Integer Name="WidthOk"><Visibility>Invisible</Visibility><Value>1</Value></Integer>
<Boolean Name="Reverse"><Visibility>Expert</Visibility><pValue>ReverseReg</pValue><OnValue>3</OnValue><OffValue>2</OffValue></Boolean>
<IntReg Name="ReverseReg"><Address>0x104</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></IntReg>
<Command Name="AcquisitionStart" NameSpace="Standard"><pValue>StartReg</pValue><CommandValue>1</CommandValue></Command>
<IntReg Name="StartReg"><Address>0x108</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></IntReg>
<String Name="Label"><Value>cam</Value></String>
<Float Name="ExposureTime" NameSpace="Standard"><Value>1000</Value><Min>10</Min><Max>1e6</Max><Unit>us</Unit>
  <DisplayNotation>Fixed</DisplayNotation><DisplayPrecision>2</DisplayPrecision></Float>
<Float Name="Ratio"><Value>0.5</Value><Inc>0.25</Inc></Float>
)";

TEST(NodeInfo, NamesTextsAndVisibility)
{
    Device d(kTree);
    INode* w = d.node("Width");
    EXPECT_EQ(w->GetName(), "Width");
    // With true the name carries its namespace: Std for a Standard node, Cust for WidthReg, which
    // states no namespace.
    EXPECT_EQ(w->GetName(true), "Std::Width");
    EXPECT_EQ(d.node("WidthReg")->GetName(true), "Cust::WidthReg");
    // Lookup takes the qualified name as well and finds the very same node, not a copy.
    EXPECT_EQ(d.node("Std::Width"), w);
    EXPECT_EQ(w->GetNameSpace(), Standard);
    EXPECT_EQ(w->GetToolTip(), "Width of the image");
    EXPECT_EQ(w->GetDescription(), "Width of the image in pixels.");
    EXPECT_EQ(w->GetDisplayName(), "Image Width");
    // Label has no DisplayName element, so its plain name stands in.
    EXPECT_EQ(d.node("Label")->GetDisplayName(), "Label");
    EXPECT_EQ(w->GetDeviceName(), "Device");
    EXPECT_EQ(w->GetVisibility(), Beginner);
    EXPECT_EQ(d.node("Reverse")->GetVisibility(), Expert);
    EXPECT_EQ(d.node("WidthOk")->GetVisibility(), Invisible);
    EXPECT_TRUE(w->IsStreamable());
    // Reverse has no Streamable element, and the default is not streamable.
    EXPECT_FALSE(d.node("Reverse")->IsStreamable());
    EXPECT_EQ(w->GetNodeMap(), static_cast<INodeMap*>(d.map));
    // An unknown name gives a null pointer, not an exception.
    EXPECT_EQ(d.map._GetNode("Nothing"), nullptr);
}

// Only pFeature links from Root make a feature. Width counts through ImageFormat, while WidthReg,
// reached just by Width's pValue, does not.
TEST(NodeInfo, FeaturesAreWhatRootReaches)
{
    Device d(kTree);
    struct Case {
        const char* node;
        bool feature;
        EInterfaceType type;
    } cases[] = {
        { "Root", true, intfICategory },
        { "ImageFormat", true, intfICategory },
        { "Width", true, intfIInteger },
        { "Reverse", true, intfIBoolean },
        { "AcquisitionStart", true, intfICommand },
        { "Label", true, intfIString },
        { "ExposureTime", true, intfIFloat },
        { "WidthReg", false, intfIInteger },
        { "Ratio", false, intfIFloat },
        { "Device", false, intfIPort },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(d.node(c.node)->IsFeature(), c.feature) << c.node;
        EXPECT_EQ(d.node(c.node)->GetPrincipalInterfaceType(), c.type) << c.node;
    }
    FeatureList_t features;
    CCategoryPtr(d.node("Acquisition"))->GetFeatures(features);
    // An assertion, not an expectation, because the next line indexes the third entry.
    ASSERT_EQ(features.size(), 3u);
    // Features come in the order of the category's pFeature elements, which puts ExposureTime
    // last.
    EXPECT_EQ(features[2]->GetNode()->GetName(), "ExposureTime");
}

TEST(NodeInfo, NodesInDocumentOrderAndLinks)
{
    Device d(kTree);
    NodeList_t nodes;
    d.map._GetNodes(nodes);
    // The description holds 13 nodes and describe adds the Device port, which makes 14. The
    // assertion also guards the fixed indexes below.
    ASSERT_GE(nodes.size(), 14u);
    EXPECT_EQ(nodes[0]->GetName(), "Root");
    EXPECT_EQ(nodes[3]->GetName(), "Width");
    EXPECT_EQ(nodes.back()->GetName(), "Device");

    NodeList_t children;
    // The same list is passed to several calls without being cleared, so the exact comparisons
    // below also need GetChildren to replace what an earlier call left.
    d.node("Root")->GetChildren(children);
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[1]->GetName(), "Acquisition");
    // Reading Width depends on its availability node as well as its value register; for writing,
    // only the register is listed.
    d.node("Width")->GetChildren(children, ctReadingChildren);
    // Turns node pointers into names, so a failed comparison prints readable text.
    auto names = [](const NodeList_t& l) {
        std::vector<std::string> out;
        for (INode* n : l)
            out.push_back(n->GetName().c_str());
        return out;
    };
    EXPECT_EQ(names(children), (std::vector<std::string> { "WidthOk", "WidthReg" }));
    d.node("Width")->GetChildren(children, ctWritingChildren);
    EXPECT_EQ(names(children), (std::vector<std::string> { "WidthReg" }));
    // Depending nodes run the other way: from the register to the nodes whose value rests on it.
    d.node("WidthReg")->GetChildren(children, ctDependingNodes);
    EXPECT_EQ(names(children), (std::vector<std::string> { "Width" }));
    NodeList_t parents;
    d.node("Width")->GetParents(parents);
    EXPECT_EQ(names(parents), (std::vector<std::string> { "ImageFormat" }));
    // The list still holds ImageFormat here, so an empty result shows that GetParents replaces old
    // entries too.
    d.node("Root")->GetParents(parents);
    EXPECT_TRUE(parents.empty());
}

TEST(NodeInfo, Properties)
{
    Device d(kTree);
    INode* w = d.node("Width");
    gcstring value, attribute;
    struct Case {
        const char* property;
        const char* value;
    } cases[] = { { "NodeType", "Integer" }, { "NameSpace", "Standard" }, { "Visibility", "Beginner" },
        { "Streamable", "Yes" }, { "pIsAvailable", "WidthOk" }, { "pValue", "WidthReg" }, { "Unit", "px" } };
    for (const auto& c : cases) {
        EXPECT_TRUE(w->GetProperty(c.property, value, attribute)) << c.property;
        EXPECT_EQ(value, c.value) << c.property;
    }
    // Width has no pIsLocked element, and an absent property is reported by the return value.
    EXPECT_FALSE(w->GetProperty("pIsLocked", value, attribute));
    // Label does not state Streamable either, yet this property is still found, with its default
    // as text.
    EXPECT_TRUE(d.node("Label")->GetProperty("Streamable", value, attribute));
    EXPECT_EQ(value, "No");
    gcstring_vector names;
    w->GetPropertyNames(names);
    // Checks presence only, so further names or another order do not fail the test.
    for (const char* n : { "NodeType", "NameSpace", "Visibility", "Streamable", "pIsAvailable", "pValue" })
        EXPECT_NE(std::find(names.begin(), names.end(), n), names.end()) << n;
}

TEST(NodeInfo, ValueInterfaces)
{
    Device d(kTree);
    CIntegerPtr w = d.node("Width");
    EXPECT_EQ(w->GetInc(), 16);
    EXPECT_EQ(w->GetIncMode(), fixedIncrement);
    EXPECT_EQ(w->GetUnit(), "px");
    EXPECT_EQ(w->GetRepresentation(), Linear);
    // 640 is a legal value: it lies between 16 and 4096 and is 39 steps of 16 above the minimum.
    w->FromString("640");
    EXPECT_EQ(w->ToString(), "640");
    // Text that is no number gives an invalid argument, distinct from the out-of-range error for a
    // number beyond the limits.
    EXPECT_THROW(w->FromString("abc"), GenICam::InvalidArgumentException);

    CBooleanPtr r = d.node("Reverse");
    // The register receives OnValue 3 and OffValue 2 from the description, not 1 and 0.
    r->SetValue(true);
    EXPECT_EQ(d.port.peek32le(0x104), 3u);
    EXPECT_TRUE(r->GetValue());
    r->FromString("false");
    EXPECT_EQ(d.port.peek32le(0x104), 2u);
    // 7 is neither the on nor the off value. The poke bypasses the map, so the read must ignore
    // the cache to meet it and throw.
    d.port.poke32le(0x104, 7);
    EXPECT_THROW(r->GetValue(false, true), GenICam::OutOfRangeException);

    CCommandPtr start = d.node("AcquisitionStart");
    // Writes CommandValue 1 to StartReg. The command counts as running while the register still
    // holds that value.
    start->Execute();
    EXPECT_EQ(d.port.peek32le(0x108), 1u);
    EXPECT_FALSE(start->IsDone());
    // Plays the device finishing the command by clearing the register; IsDone must look at the
    // device again to notice.
    d.port.poke32le(0x108, 0);
    EXPECT_TRUE(start->IsDone());

    CFloatPtr e = d.node("ExposureTime");
    // Fixed notation with precision 2 prints two decimals even for a whole number.
    EXPECT_EQ(e->ToString(), "1000.00");
    EXPECT_EQ(e->GetDisplayNotation(), fnFixed);
    EXPECT_EQ(e->GetDisplayPrecision(), 2);
    EXPECT_FALSE(e->HasInc());
    // 5 is below the minimum of 10.
    EXPECT_THROW(e->SetValue(5), GenICam::OutOfRangeException);
    e->FromString("12.5");
    EXPECT_DOUBLE_EQ(e->GetValue(), 12.5);
    CFloatPtr ratio = d.node("Ratio");
    EXPECT_TRUE(ratio->HasInc());
    EXPECT_DOUBLE_EQ(ratio->GetInc(), 0.25);

    CStringPtr label = d.node("Label");
    EXPECT_EQ(label->GetValue(), "cam");
    label->SetValue("other");
    EXPECT_EQ(label->ToString(), "other");

    // A smart pointer to an interface the node lacks becomes invalid instead of throwing, so
    // callers test IsValid before use. Width still answers as a plain value.
    EXPECT_FALSE(CIntegerPtr(d.node("Label")).IsValid());
    EXPECT_FALSE(CFloatPtr(d.node("Width")).IsValid());
    EXPECT_TRUE(CValuePtr(d.node("Width")).IsValid());
}

TEST(NodeInfo, TextFormsByRepresentation)
{
    // The same kind of integer prints differently by representation: 0xC0A80001 splits into the
    // bytes 192, 168, 0 and 1, and the MAC form keeps its leading zero byte.
    Device d(R"(
<Integer Name="Ip"><Value>0xC0A80001</Value><Representation>IPV4Address</Representation></Integer>
<Integer Name="Mac"><Value>0x001122AABBCC</Value><Representation>MACAddress</Representation></Integer>
<Integer Name="Hex"><Value>255</Value><Representation>HexNumber</Representation></Integer>)");
    EXPECT_EQ(CIntegerPtr(d.node("Ip"))->ToString(), "192.168.0.1");
    EXPECT_EQ(CIntegerPtr(d.node("Mac"))->ToString(), "00:11:22:AA:BB:CC");
    EXPECT_EQ(CIntegerPtr(d.node("Hex"))->ToString(), "0xff");
    CIntegerPtr(d.node("Ip"))->FromString("10.0.0.2");
    EXPECT_EQ(CIntegerPtr(d.node("Ip"))->GetValue(), 0x0A000002);
}

} // namespace
