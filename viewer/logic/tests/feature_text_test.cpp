// Features as text over a node map built from a register description.
#include "utilities.h"

#include <GenApi/GenApi.h>
#include <gtest/gtest.h>

namespace viewerlogic {
namespace {

// Checks how features are read, written and described as text, using a GenApi node map loaded from
// this description. The fixture loads it and wraps the Utilities calls so that a test can compare
// the code, the text and the error message together. Values stand in the nodes themselves, so no
// device is needed. The nodes named Locked are read-only, and Hidden and Shown take their
// availability from a second node holding 0 or 1. The tests depend on the starting values given
// here.
constexpr char kDescription[] = R"(<?xml version="1.0" encoding="utf-8"?>
<RegisterDescription ModelName="Test" VendorName="Lyx" StandardNameSpace="None"
    SchemaMajorVersion="1" SchemaMinorVersion="1" SchemaSubMinorVersion="0"
    MajorVersion="1" MinorVersion="0" SubMinorVersion="0"
    ProductGuid="11111111-2222-3333-4444-555555555555" VersionGuid="11111111-2222-3333-4444-666666666666"
    xmlns="http://www.genicam.org/GenApi/Version_1_1">
  <Category Name="Root">
    <pFeature>Width</pFeature>
  </Category>
  <Integer Name="Width"><Value>640</Value><Min>16</Min><Max>4096</Max><Inc>16</Inc></Integer>
  <Integer Name="Counter"><Value>-5</Value><Min>-9223372036854775808</Min><Max>9223372036854775807</Max></Integer>
  <Integer Name="LockedInt"><ImposedAccessMode>RO</ImposedAccessMode><Value>7</Value></Integer>
  <Integer Name="Hidden"><pIsAvailable>HiddenAvailable</pIsAvailable><Value>3</Value></Integer>
  <Integer Name="HiddenAvailable"><Value>0</Value></Integer>
  <Integer Name="Shown"><pIsAvailable>ShownAvailable</pIsAvailable><Value>4</Value></Integer>
  <Integer Name="ShownAvailable"><Value>1</Value></Integer>
  <Boolean Name="ReverseX"><pValue>ReverseXValue</pValue><OnValue>1</OnValue><OffValue>0</OffValue></Boolean>
  <Integer Name="ReverseXValue"><Value>1</Value></Integer>
  <Boolean Name="LockedBool"><ImposedAccessMode>RO</ImposedAccessMode><pValue>ReverseXValue</pValue></Boolean>
  <Float Name="ExposureTime"><Value>0.1</Value><Min>0</Min><Max>1e30</Max></Float>
  <Float Name="Huge"><Value>1e23</Value><Min>0</Min><Max>1e30</Max></Float>
  <Float Name="LockedFloat"><ImposedAccessMode>RO</ImposedAccessMode><Value>2.5</Value></Float>
  <Command Name="AcquisitionStart"><pValue>StartRegister</pValue><CommandValue>1</CommandValue></Command>
  <Integer Name="StartRegister"><Value>0</Value></Integer>
  <Command Name="LockedCommand"><ImposedAccessMode>RO</ImposedAccessMode><pValue>StartRegister</pValue><CommandValue>2</CommandValue></Command>
  <Enumeration Name="AcquisitionMode">
    <EnumEntry Name="SingleFrame"><Value>0</Value></EnumEntry>
    <EnumEntry Name="MultiFrame"><Value>1</Value></EnumEntry>
    <EnumEntry Name="Continuous"><Value>2</Value></EnumEntry>
    <Value>2</Value>
  </Enumeration>
  <Enumeration Name="LockedEnum">
    <ImposedAccessMode>RO</ImposedAccessMode>
    <EnumEntry Name="Off"><Value>0</Value></EnumEntry>
    <Value>0</Value>
  </Enumeration>
  <String Name="DeviceUserID"><Value>front</Value></String>
  <String Name="LockedString"><ImposedAccessMode>RO</ImposedAccessMode><Value>fixed</Value></String>
</RegisterDescription>
)";

class FeatureText : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so each starts from the values in the
    // description and writes do not carry over.
    FeatureText() { m_map._LoadXMLFromString(kDescription); }

    // Const covers only the reference, not the nodes behind it, which is why Write can be const
    // and still change features.
    GenApi::INodeMap* Map() const { return m_map._Ptr; }

    // Reads a feature; the value output starts as "untouched".
    std::tuple<int, std::string, std::string> Read(const std::string& name) const
    {
        // A marker no feature holds, so a failed read that cleared or filled the output would show
        // up.
        std::string value = "untouched";
        std::string error;
        const int code = Utilities::GetNodeValue(Map(), name, value, error);
        return { code, value, error };
    }

    // Returns the code with the error text, which starts empty and is expected to stay so on
    // success.
    std::pair<int, std::string> Write(const std::string& name, const std::string& value) const
    {
        std::string error;
        const int code = Utilities::SetNodeValue(Map(), name, value, error);
        return { code, error };
    }

    GenApi::CNodeMapRef m_map;
};

TEST_F(FeatureText, Reads)
{
    struct Case {
        const char* name;
        int code;
        std::string value;
        std::string error;
    };
    // Floats come with six decimals, so 0.1 reads "0.100000". 1e23 has no exact double, and the
    // digits of its nearest one are printed in full. Being read-only does not hinder a read, as
    // LockedInt shows. Hidden is refused with -9 because HiddenAvailable holds 0, while Shown has
    // a 1 behind it and reads "4". A command and a category exist but have no text form, hence -6
    // and not the -4 of an unknown name.
    const Case cases[] = {
        { "Width", 0, "640", "" },
        { "Counter", 0, "-5", "" },
        { "ReverseX", 0, "True", "" },
        { "ExposureTime", 0, "0.100000", "" },
        { "Huge", 0, "99999999999999991611392.000000", "" },
        { "AcquisitionMode", 0, "Continuous", "" },
        { "DeviceUserID", 0, "front", "" },
        { "Shown", 0, "4", "" },
        { "LockedInt", 0, "7", "" },
        { "AcquisitionStart", -6, "untouched", "Unsupported type" },
        { "Root", -6, "untouched", "Unsupported type" },
        { "Hidden", -9, "untouched", "Get pIsAvailable failed!" },
        { "NoSuchFeature", -4, "untouched", "Node does not exist" },
    };
    for (const Case& c : cases) {
        const auto [code, value, error] = Read(c.name);
        EXPECT_EQ(code, c.code) << c.name;
        // Compared for failing rows as well, where the output has to be left as it was.
        EXPECT_EQ(value, c.value) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
    }
}

TEST_F(FeatureText, WritesAndTheirReadBack)
{
    struct Case {
        const char* name;
        const char* text;
        const char* readBack;
    };
    // Rows run in order on one map. ReverseX starts as True and each of its four rows flips it, so
    // a write without effect would be noticed. 3000000000 does not fit into 32 bits, which shows
    // that integers keep their full width, and the spaces around -12 are tolerated. 320 lies
    // within Width's range and on its step of 16.
    const Case cases[] = {
        { "Width", "320", "320" },
        { "Counter", "3000000000", "3000000000" },
        { "Counter", " -12 ", "-12" },
        { "ReverseX", "False", "False" },
        { "ReverseX", "True", "True" },
        { "ReverseX", "0", "False" },
        { "ReverseX", "1", "True" },
        { "ExposureTime", "12.5", "12.500000" },
        { "AcquisitionMode", "SingleFrame", "SingleFrame" },
        { "DeviceUserID", "rear camera", "rear camera" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Write(c.name, c.text), std::make_pair(0, std::string())) << c.name << " = " << c.text;
        // Read back through the map, since a code of 0 alone would not prove that the value
        // arrived.
        EXPECT_EQ(std::get<1>(Read(c.name)), c.readBack) << c.name << " = " << c.text;
    }

    // A command is executed; the text plays no part.
    EXPECT_EQ(Write("AcquisitionStart", "whatever").first, 0);
    // The register started at 0; executing the command wrote its CommandValue of 1 there.
    EXPECT_EQ(std::get<1>(Read("StartRegister")), "1");
}

TEST_F(FeatureText, RefusedWrites)
{
    struct Case {
        const char* name;
        const char* text;
        int code;
        const char* error; // null: any non-empty description
    };
    // The locked rows mostly carry text that would otherwise be acceptable, such as the existing
    // entry "Off", so the access mode alone refuses them. The -7 rows fail on the value: 100000 is
    // above Width's maximum of 4096, "12.9" is not cut down to 12, and twenty nines exceed the
    // largest 64-bit integer, 9223372036854775807, instead of being clamped to it.
    const Case cases[] = {
        { "LockedInt", "1", -5, "Node unwritable" },
        { "LockedBool", "1", -5, "Node unwritable" },
        { "LockedFloat", "1", -5, "Node unwritable" },
        { "LockedCommand", "", -5, "Node unwritable" },
        { "LockedEnum", "Off", -5, "Node unwritable" },
        { "LockedString", "x", -5, "Node unwritable" },
        { "Root", "x", -6, "Unsupported type" },
        { "NoSuchFeature", "1", -4, "Node does not exist" },
        { "AcquisitionMode", "Sometimes", -7, nullptr },
        { "Width", "100000", -7, nullptr },
        { "Width", "abc", -7, nullptr },
        { "Width", "12.9", -7, nullptr },
        { "Counter", "99999999999999999999", -7, nullptr },
        { "ReverseX", "abc", -7, nullptr },
        { "ExposureTime", "fast", -7, nullptr },
    };
    for (const Case& c : cases) {
        const auto [code, error] = Write(c.name, c.text);
        EXPECT_EQ(code, c.code) << c.name << " = " << c.text;
        if (c.error != nullptr) {
            EXPECT_EQ(error, c.error) << c.name << " = " << c.text;
        } else {
            EXPECT_FALSE(error.empty()) << c.name << " = " << c.text;
        }
    }
    // Nothing of the refused writes arrived.
    EXPECT_EQ(std::get<1>(Read("Width")), "640");
    // It started as True, so "abc" taken for False would be seen here.
    EXPECT_EQ(std::get<1>(Read("ReverseX")), "True");
    EXPECT_EQ(std::get<1>(Read("AcquisitionMode")), "Continuous");
}

TEST_F(FeatureText, IntegerInformation)
{
    std::string value = "v", min = "a", max = "b", inc = "i", error;
    // Value, minimum, maximum and increment come back as four texts through the output arguments,
    // in that order.
    ASSERT_EQ(Utilities::GetIntNodeInfo(Map(), "Width", value, min, max, inc, error), 0);
    EXPECT_EQ(
        std::vector<std::string>({ value, min, max, inc }), std::vector<std::string>({ "640", "16", "4096", "16" }));

    // Set anew because the successful call above filled it; neither failing call below may change
    // it.
    value = "kept";
    // ExposureTime has a minimum and a maximum too, but as a float it is refused with -6.
    EXPECT_EQ(Utilities::GetIntNodeInfo(Map(), "ExposureTime", value, min, max, inc, error), -6);
    EXPECT_EQ(error, "Unsupported type");
    EXPECT_EQ(Utilities::GetIntNodeInfo(Map(), "Nope", value, min, max, inc, error), -4);
    EXPECT_EQ(value, "kept");
}

TEST(FeatureTextWithoutMap, EveryOperationAnswersMinusOne)
{
    std::string value = "kept", error, a, b, c;
    // A missing map has its own code, -1, distinct from the -4 for a feature that a map does not
    // contain.
    EXPECT_EQ(Utilities::GetNodeValue(nullptr, "Width", value, error), -1);
    EXPECT_EQ(error, "Nodemap is NULL");
    EXPECT_EQ(Utilities::SetNodeValue(nullptr, "Width", "1", error), -1);
    EXPECT_EQ(Utilities::GetIntNodeInfo(nullptr, "Width", value, a, b, c, error), -1);
    EXPECT_EQ(value, "kept");
}

TEST(FeatureTextPrecision, FormatsWithTheGivenDecimals)
{
    EXPECT_EQ(Utilities::ToStringWithPrecision(12.5, 6), "12.500000");
    // Rounding carries through all the digits and lengthens the whole part: 99.9996 becomes
    // 100.000, not 99.999.
    EXPECT_EQ(Utilities::ToStringWithPrecision(99.9996, 3), "100.000");
    // 2.5 is an exact tie in binary and goes to the even neighbour, so the result is 2 and not 3.
    // With no decimals the point is dropped as well.
    EXPECT_EQ(Utilities::ToStringWithPrecision(2.5, 0), "2");
    // Large values stay in fixed notation and never switch to an exponent. 1e20 is exact as a
    // double, so its digits are all zeros after the 1.
    EXPECT_EQ(Utilities::ToStringWithPrecision(1e20, 6), "100000000000000000000.000000");
}

} // namespace
} // namespace viewerlogic
