// Feature values by name: lookup and fallback, the access and type checks, adjustment, entries and commands.
#include "capi_fixture.h"

// The C caller of raw_type_caller.c: the codes of every export taking a description type, called with `type`.
extern "C" std::size_t CallTypedExportsWith(void* device, int type, unsigned int* codes);
// And of the payload exports taking a pixel or data type, without payload or source.
extern "C" std::size_t CallPayloadExportsWith(int type, unsigned int* codes);

namespace capitest {
namespace {

class FeatureTest : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        CreateOpen();
    }
};

TEST_F(FeatureTest, IntegerWritesAreClampedOntoTheIncrementGrid)
{
    const struct {
        const char* name;
        std::int64_t requested, written;
    } cases[] = {
        { "Width", 100, 96 }, // min 16, inc 16
        { "Width", 1, 16 }, { "Width", 5000, 4096 }, { "OffsetX", 10, 8 }, // min 0, inc 4
        { "OffsetY", 5000, 4094 }, // max 4095, inc 2
        // A minimum of 0 or below counts the grid from 0, a negative value moving up towards it.
        { "Centred", -5, -4 }, { "Centred", 7, 4 }, { "Centred", -8, -8 },
        // Where that leaves the feature's own grid or its maximum, the grid from the minimum holds.
        { "Signed", 0, -3 }, { "Signed", -8, -7 }, { "Bottom", 99, 97 }, { "Below", -5, -8 },
        { "GainRaw", 55, 55 }, // no increment
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LyxCam_SetIntValue(handle, c.name, c.requested), 0u) << c.name;
        EXPECT_EQ(IntOf(c.name), c.written) << c.name << " " << c.requested;
    }
    _LYX_NODE_VAL_INT_ value;
    ASSERT_EQ(LyxCam_GetIntValue(handle, "Width", &value), 0u);
    EXPECT_EQ(value.maxValue, 4096);
    EXPECT_EQ(value.minValue, 16);
    EXPECT_EQ(value.incValue, 16);
}

TEST_F(FeatureTest, SpecialNamesFallBackToAbsThenRaw)
{
    _LYX_NODE_VAL_FLOAT_ value;
    ASSERT_EQ(LyxCam_GetFloatValue(handle, "ExposureTime", &value), 0u);
    EXPECT_DOUBLE_EQ(value.curValue, 100.5);
    EXPECT_DOUBLE_EQ(value.incValue, 0.0);
    ASSERT_EQ(LyxCam_GetFloatValue(handle, "TriggerDelay", &value), 0u);
    EXPECT_DOUBLE_EQ(value.curValue, 3.0);
    _LYX_NODE_VAL_INT_ gain;
    EXPECT_EQ(LyxCam_GetIntValue(handle, "Gain", &gain), 0u);
    EXPECT_EQ(gain.curValue, 12);
    EXPECT_EQ(LyxCam_GetFloatValue(handle, "exposureTime", &value), 100100041u);
    // Only the four special names fall back.
    EXPECT_EQ(LyxCam_GetFloatValue(handle, "Width", &value), 100100045u);
    EXPECT_EQ(LyxCam_GetFloatValue(handle, "Missing", &value), 100100041u);
    EXPECT_EQ(LyxCam_GetFloatValueEx(handle, LyxCamDeviceXmlType(2), "ExposureTimeAbs", &value), 100100040u);
}

TEST_F(FeatureTest, ArgumentAccessAndTypeFailures)
{
    _LYX_NODE_VAL_INT_ value { 1, 2, 3, 4 };
    const struct {
        unsigned int code, expected;
    } cases[] = {
        { LyxCam_GetIntValueEx(handle, LyxCamDeviceXmlType(5), "Width", &value), 100100002 },
        { LyxCam_GetIntValueEx(handle, LyxCamDeviceXml_DataStream, "Width", &value), 100100040 },
        { LyxCam_GetIntValue(handle, nullptr, &value), 100100002 },
        { LyxCam_GetIntValue(handle, "Width", nullptr), 100100002 },
        { LyxCam_SetIntValue(handle, "ReadOnly", 1), 100100043 },
        { LyxCam_SetIntValue(handle, "Secret", 1), 100100042 },
        { LyxCam_GetIntValue(handle, "Label", &value), 100100045 },
        { LyxCam_SetStringValue(handle, "Label", nullptr), 100100002 },
        { LyxCam_SetEnumValueByString(handle, "Mode", nullptr), 100100002 },
        { LyxCam_SetEnumValueByString(handle, "Mode", "Sometimes"), 100100010 },
        { LyxCam_SetBoolValue(handle, "WriteOnlyFlag", true), 0 },
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(cases[i].code, cases[i].expected) << "case " << i;
    }
    EXPECT_EQ(value.curValue, 0);
    EXPECT_EQ(IntOf("FlagValue"), 1);
    EXPECT_EQ(LyxCam_CloseDevice(handle), 0u);
    EXPECT_EQ(LyxCam_GetIntValue(handle, "Width", &value), 100100016u);
    EXPECT_EQ(LyxCam_OpenDevice(handle), 0u);
    camera.xml[0] = nullptr;
    EXPECT_EQ(LyxCam_GetIntValue(handle, "Width", &value), 100100040u);
}

// A C caller's type number outside the enumeration (9, and the highest int) answers as one just past the last
// type does, in every export that takes one; nothing reads it as the enumeration first.
TEST_F(FeatureTest, TypeNumbersOutsideTheEnumerationAreRefusedByEveryExport)
{
    unsigned int pastTheEnd[32] {};
    const std::size_t exports = CallTypedExportsWith(handle, 5, pastTheEnd);
    ASSERT_EQ(exports, 20u);
    // The one with C++ linkage, called as a caller that holds the number in an int would.
    const auto fileRead = reinterpret_cast<unsigned int (*)(void*, int, const char*)>(&LyxCam_FileAccessReadEx);
    const unsigned int fileReadPastTheEnd = fileRead(handle, 5, "/nonexistent/file.bin");
    for (int type : { 9, 0x7FFFFFFF, -1 }) {
        unsigned int codes[32] {};
        ASSERT_EQ(CallTypedExportsWith(handle, type, codes), exports);
        for (std::size_t i = 0; i < exports; ++i) {
            EXPECT_EQ(codes[i], pastTheEnd[i]) << "type " << type << ", export " << i;
            EXPECT_NE(codes[i], 0u) << "type " << type << ", export " << i;
        }
        EXPECT_EQ(fileRead(handle, type, "/nonexistent/file.bin"), fileReadPastTheEnd);
        unsigned int payloadCodes[8] {};
        ASSERT_EQ(CallPayloadExportsWith(type, payloadCodes), 4u);
        EXPECT_EQ(std::vector<unsigned int>(payloadCodes, payloadCodes + 4), std::vector<unsigned int>(4, 100100002u))
            << "type " << type;
    }
}

TEST_F(FeatureTest, StringsAreCutToTheirRecord)
{
    const std::string longText(2000, 'q');
    TextXml strings { Description("<String Name=\"Label\"><Value>" + longText + "</Value></String>") };
    camera.xml[0] = &strings;
    _LYX_NODE_VAL_STRING_ value;
    ASSERT_EQ(LyxCam_GetStringValue(handle, "Label", &value), 0u);
    EXPECT_EQ(std::string(value.text), longText.substr(0, 1023));
    EXPECT_EQ(LyxCam_SetStringValue(handle, "Label", "short"), 0u);
    ASSERT_EQ(LyxCam_GetStringValue(handle, "Label", &value), 0u);
    EXPECT_STREQ(value.text, "short");
}

TEST_F(FeatureTest, EnumerationsListAtMost64AvailableEntries)
{
    std::string entries;
    for (int i = 0; i < 70; ++i) {
        entries += "<EnumEntry Name=\"E" + std::to_string(i) + "\"><Value>" + std::to_string(i * 10)
            + "</Value></EnumEntry>";
    }
    TextXml many { Description("<Enumeration Name=\"Many\">" + entries + "<Value>30</Value></Enumeration>") };
    camera.xml[1] = &many;
    auto value = std::make_unique<_LYX_NODE_VAL_ENUM_>();
    ASSERT_EQ(LyxCam_GetEnumValueEx(handle, LyxCamDeviceXml_LocalDevice, "Many", value.get()), 0u);
    EXPECT_EQ(value->curValue, 30);
    EXPECT_EQ(value->entryCount, 64u);
    EXPECT_STREQ(value->entries[63].entryName, "E63");
    EXPECT_EQ(value->entries[63].entryValue, 630);

    ASSERT_EQ(LyxCam_GetEnumValue(handle, "Mode", value.get()), 0u);
    EXPECT_EQ(value->entryCount, 2u);
    EXPECT_STREQ(value->entries[1].entryName, "Once");
    GenApi::CEnumerationPtr mode(Map().GetNode("Mode"));
    EXPECT_EQ(LyxCam_SetEnumValue(handle, "Mode", 0), 0u);
    EXPECT_EQ(mode->GetIntValue(), 0);
    EXPECT_EQ(LyxCam_SetEnumValueByString(handle, "Mode", "Once"), 0u);
    EXPECT_EQ(mode->GetIntValue(), 2);
}

TEST_F(FeatureTest, FloatsClampWithoutGridAndReportFixedIncrements)
{
    EXPECT_EQ(LyxCam_SetFloatValue(handle, "ExposureTime", 5.0), 0u);
    _LYX_NODE_VAL_FLOAT_ value;
    ASSERT_EQ(LyxCam_GetFloatValue(handle, "ExposureTime", &value), 0u);
    EXPECT_DOUBLE_EQ(value.curValue, 10.0);
    ASSERT_EQ(LyxCam_GetFloatValue(handle, "StepFloat", &value), 0u);
    EXPECT_DOUBLE_EQ(value.incValue, 0.5);
    bool flag = true;
    EXPECT_EQ(LyxCam_SetBoolValue(handle, "Flag", true), 0u);
    ASSERT_EQ(LyxCam_GetBoolValue(handle, "Flag", &flag), 0u);
    EXPECT_TRUE(flag);
}

TEST_F(FeatureTest, CommandsWaitForTheirPreviousExecutionAbout200ms)
{
    EXPECT_EQ(LyxCam_SetCommandValue(handle, "Fire"), 0u);
    EXPECT_EQ(IntOf("FireValue"), 1);
    const auto start = Env().clock.now();
    EXPECT_EQ(LyxCam_SetCommandValue(handle, "Stuck"), 100100018u);
    const auto waited = Env().clock.now() - start;
    EXPECT_GT(waited, std::chrono::milliseconds(200));
    EXPECT_LT(waited, std::chrono::milliseconds(203));
}

} // namespace
} // namespace capitest
