// Features computed by formula nodes: converters, payload size, indexed values, computed addresses and gates.
#include "memory_port.h"

#include <gtest/gtest.h>

using namespace GenApi;
using genapi_test::Device;

namespace {

// Checks that features computed by formulas give the right values, limits, addresses and access
// modes when the nodes and registers behind them change. Most tests build their own Device from
// this one description, so what one test writes does not reach the next. They prime device memory
// with poke32le, read or write through the node pointers, and check with peek32le what arrived.
// Memory is primed before the first read of a register, because later reads may be answered from a
// cache.
const char* const kFeatures = R"(
<Converter Name="ExposureTime"><pVariable Name="TICK">TickNs</pVariable>
  <FormulaTo>FROM * 1000 / TICK</FormulaTo><FormulaFrom>TO * TICK / 1000</FormulaFrom>
  <pValue>ExposureRaw</pValue><Unit>us</Unit><Slope>Increasing</Slope></Converter>
<IntReg Name="ExposureRaw"><Address>0x10</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></IntReg>
<Integer Name="TickNs"><Value>500</Value></Integer>

<IntConverter Name="Brightness"><FormulaTo>100 - FROM</FormulaTo><FormulaFrom>100 - TO</FormulaFrom>
  <pValue>BrightnessRaw</pValue><Slope>Decreasing</Slope></IntConverter>
<Integer Name="BrightnessRaw"><Value>30</Value><Min>0</Min><Max>80</Max></Integer>

<Enumeration Name="Format"><EnumEntry Name="Mono8"><Value>0x01080001</Value></EnumEntry>
  <EnumEntry Name="Mono12"><Value>0x01100005</Value></EnumEntry><pValue>FormatCode</pValue></Enumeration>
<IntConverter Name="FormatCode"><FormulaTo>(FROM=0x01080001)?1:((FROM=0x01100005)?5:0xffffffff)</FormulaTo>
  <FormulaFrom>(TO=1)?0x01080001:((TO=5)?0x01100005:0xffffffff)</FormulaFrom>
  <pValue>FormatCodeReg</pValue><Slope>Varying</Slope></IntConverter>
<IntReg Name="FormatCodeReg"><Address>0x14</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
</IntReg>

<IntSwissKnife Name="PayloadSize"><pVariable Name="W">Width</pVariable><pVariable Name="H">Height</pVariable>
  <pVariable Name="PF">PixelFormat</pVariable><Formula>W * H * ((PF &gt;&gt; 16) &amp; 0xFF) / 8</Formula></IntSwissKnife>
<Integer Name="Width"><pValue>WidthReg</pValue><Min>16</Min><pMax>WidthMax</pMax><Inc>16</Inc></Integer>
<IntReg Name="WidthReg"><Address>0x20</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></IntReg>
<IntSwissKnife Name="WidthMax"><pVariable Name="S">SensorWidth</pVariable><pVariable Name="X">OffsetX</pVariable>
  <Formula>S - X</Formula></IntSwissKnife>
<Integer Name="SensorWidth"><Value>2048</Value></Integer>
<Integer Name="OffsetX"><Value>0</Value></Integer>
<Integer Name="Height"><Value>100</Value></Integer>
<Enumeration Name="PixelFormat"><EnumEntry Name="Mono8"><Value>0x01080001</Value></EnumEntry>
  <EnumEntry Name="Mono16"><Value>0x01100007</Value></EnumEntry><pValue>PixelFormatReg</pValue></Enumeration>
<IntReg Name="PixelFormatReg"><Address>0x24</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></IntReg>

<Integer Name="LutIndex"><Value>0</Value><Min>0</Min><Max>3</Max></Integer>
<Integer Name="LutValue"><pIndex>LutIndex</pIndex><pValueIndexed Index="0">Lut0</pValueIndexed>
  <pValueIndexed Index="1">Lut1</pValueIndexed><ValueIndexed Index="2">77</ValueIndexed><ValueDefault>-1</ValueDefault></Integer>
<IntReg Name="Lut0"><Address>0x40</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></IntReg>
<IntReg Name="Lut1"><Address>0x44</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></IntReg>

<Integer Name="Channel"><Value>0</Value></Integer>
<IntReg Name="ChannelGain"><pAddress>ChannelAddress</pAddress><Length>4</Length><AccessMode>RW</AccessMode>
  <pPort>Device</pPort></IntReg>
<IntSwissKnife Name="ChannelAddress"><pVariable Name="C">Channel</pVariable><Formula>0x100 + C * 0x10</Formula></IntSwissKnife>
<IntReg Name="Embedded"><Address>0x200</Address><IntSwissKnife><pVariable Name="C">Channel</pVariable>
  <Formula>C * 4</Formula></IntSwissKnife><Length>4</Length><AccessMode>RO</AccessMode><pPort>Device</pPort></IntReg>

<Integer Name="Mode"><Value>0</Value></Integer>
<Integer Name="Gated"><pIsAvailable>ModeIsOne</pIsAvailable><pIsLocked>ModeIsTwo</pIsLocked><Value>5</Value></Integer>
<IntSwissKnife Name="ModeIsOne"><pVariable Name="M">Mode</pVariable><Formula>M &gt;= 1</Formula></IntSwissKnife>
<IntSwissKnife Name="ModeIsTwo"><pVariable Name="M">Mode</pVariable><Formula>M = 2</Formula></IntSwissKnife>

<IntReg Name="Status"><Address>0x300</Address><Length>4</Length><AccessMode>RO</AccessMode><pPort>Device</pPort>
  <pInvalidator>StatusTrigger</pInvalidator></IntReg>
<IntSwissKnife Name="StatusTrigger"><pVariable Name="M">Mode</pVariable><Formula>M</Formula></IntSwissKnife>

<Integer Name="Mirror"><pValue>MirrorA</pValue><pValueCopy>MirrorB</pValueCopy></Integer>
<Integer Name="MirrorA"><Value>0</Value></Integer>
<Integer Name="MirrorB"><Value>0</Value></Integer>
)";

TEST(FormulaFeatures, ConverterBetweenRawAndMicroseconds)
{
    Device d(kFeatures);
    CFloatPtr e = d.node("ExposureTime");
    d.port.poke32le(0x10, 1000);
    // FormulaFrom turns the raw count into microseconds: 1000 * 500 / 1000 = 500.
    EXPECT_DOUBLE_EQ(e->GetValue(), 500.0);
    // A write takes the other way, through FormulaTo: 250 * 1000 / 500 = 500 raw counts.
    e->SetValue(250.0);
    EXPECT_EQ(d.port.peek32le(0x10), 500u);
    EXPECT_DOUBLE_EQ(e->GetMin(), 0.0);
    // The converter states no limits of its own. They are the ends of the unsigned 4-byte
    // register, 0 and 4294967295, sent through FormulaFrom.
    EXPECT_DOUBLE_EQ(e->GetMax(), 4294967295.0 * 500 / 1000);
    EXPECT_EQ(e->GetUnit(), "us");
    EXPECT_EQ(e->GetAccessMode(), RW);
    // The raw count is still 500, so the new tick gives 500 * 1000 / 1000 = 500. A converter that
    // held on to the old tick would answer 250.
    CIntegerPtr(d.node("TickNs"))->SetValue(1000);
    EXPECT_DOUBLE_EQ(e->GetValue(), 500.0);

    CIntegerPtr b = d.node("Brightness");
    EXPECT_EQ(b->GetValue(), 70);
    EXPECT_EQ(b->GetMin(), 20); // decreasing slope: the raw maximum gives the minimum
    EXPECT_EQ(b->GetMax(), 100);
    b->SetValue(90);
    EXPECT_EQ(CIntegerPtr(d.node("BrightnessRaw"))->GetValue(), 10);
    // 10 is below the minimum of 20: it would need a raw value of 90, above the raw maximum of 80.
    EXPECT_THROW(b->SetValue(10), GenICam::OutOfRangeException);
}

// A code table: its endpoints say nothing about its limits, so verified reads and writes pass.
TEST(FormulaFeatures, ConverterWithVaryingSlopeTranslatesCodes)
{
    Device d(kFeatures);
    CEnumerationPtr format = d.node("Format");
    // Raw 5 becomes 0x01100005, the value of Mono12. The raw ends 0 and 0xffffffff both become
    // 0xffffffff, so a range built from them would contain neither format.
    d.port.poke32le(0x14, 5);
    EXPECT_EQ(format->ToString(true, true), "Mono12");
    format->FromString("Mono8", true);
    EXPECT_EQ(d.port.peek32le(0x14), 1u);
    EXPECT_EQ(format->GetIntValue(true), 0x01080001);
}

// The formula takes bits 16 to 23 of the pixel format as the bits per pixel: 0x01080001 gives 8
// and 0x01100007 gives 16. It divides by 8 last, so the integer division works on the whole
// product.
TEST(FormulaFeatures, PayloadSizeFollowsItsInputs)
{
    Device d(kFeatures);
    CIntegerPtr payload = d.node("PayloadSize");
    CIntegerPtr width = d.node("Width");
    width->SetValue(640);
    CEnumerationPtr(d.node("PixelFormat"))->FromString("Mono8");
    EXPECT_EQ(payload->GetValue(), 640 * 100);
    CEnumerationPtr(d.node("PixelFormat"))->FromString("Mono16");
    EXPECT_EQ(payload->GetValue(), 640 * 100 * 2);
    // The payload has already been read with the old width, so a result kept from that read would
    // show here.
    width->SetValue(1024);
    EXPECT_EQ(payload->GetValue(), 1024 * 100 * 2);

    EXPECT_EQ(width->GetMax(), 2048);
    // WidthMax is SensorWidth - OffsetX, so this leaves 2048 - 1024 = 1024.
    CIntegerPtr(d.node("OffsetX"))->SetValue(1024);
    EXPECT_EQ(width->GetMax(), 1024);
    // 1040 is 65 * 16 and so fits the increment. Only the lowered maximum can refuse it.
    EXPECT_THROW(width->SetValue(1040), GenICam::OutOfRangeException);
}

TEST(FormulaFeatures, SelectorIndexedValues)
{
    Device d(kFeatures);
    d.port.poke32le(0x40, 10);
    d.port.poke32le(0x44, 11);
    CIntegerPtr index = d.node("LutIndex");
    CIntegerPtr value = d.node("LutValue");
    // Indexes 0 and 1 lead to the registers, 2 to the constant 77, and 3 has no entry and falls
    // back to ValueDefault.
    const int64_t expected[] = { 10, 11, 77, -1 };
    for (int64_t i = 0; i < 4; ++i) {
        index->SetValue(i);
        EXPECT_EQ(value->GetValue(), expected[i]) << i;
    }
    // The loop left the index at 3, which has no register behind it. With index 1 the write must
    // land in Lut1 at 0x44.
    index->SetValue(1);
    value->SetValue(99);
    EXPECT_EQ(d.port.peek32le(0x44), 99u);
}

TEST(FormulaFeatures, AddressesComputedByFormulas)
{
    Device d(kFeatures);
    d.port.poke32le(0x100, 1);
    d.port.poke32le(0x120, 3);
    d.port.poke32le(0x208, 8);
    CIntegerPtr gain = d.node("ChannelGain");
    CIntegerPtr embedded = d.node("Embedded");
    EXPECT_EQ(gain->GetValue(), 1);
    // The register moves from 0x100 to 0x100 + 2 * 0x10 = 0x120. The value just read at the old
    // address must not be returned for the new one.
    CIntegerPtr(d.node("Channel"))->SetValue(2);
    EXPECT_EQ(gain->GetValue(), 3);
    EXPECT_EQ(CRegisterPtr(d.node("ChannelGain"))->GetAddress(), 0x120);
    // The fixed address and the embedded formula add up: 0x200 + 2 * 4 = 0x208.
    EXPECT_EQ(embedded->GetValue(), 8);
    gain->SetValue(5);
    EXPECT_EQ(d.port.peek32le(0x120), 5u);
}

TEST(FormulaFeatures, FormulasGateAccessAndInvalidate)
{
    Device d(kFeatures);
    CIntegerPtr mode = d.node("Mode");
    INode* gated = d.node("Gated");
    // Mode 0 makes the node unavailable, mode 1 makes it available and unlocked, and mode 2 keeps
    // it available but locks it, which leaves reading only.
    const EAccessMode expected[] = { NA, RW, RO };
    for (int64_t m = 0; m < 3; ++m) {
        mode->SetValue(m);
        EXPECT_EQ(gated->GetAccessMode(), expected[m]) << m;
    }
    CIntegerPtr status = d.node("Status");
    // The loop left Mode at 2. Resetting it before the cache fills leaves one write to Mode after
    // the first read, the one whose effect is tested.
    mode->SetValue(0);
    d.port.poke32le(0x300, 1);
    EXPECT_EQ(status->GetValue(), 1);
    d.port.poke32le(0x300, 2);
    // The poke goes straight to memory, past the node map, so Status still answers with its cached
    // 1.
    EXPECT_EQ(status->GetValue(), 1);
    mode->SetValue(1); // invalidation flows through the formula that Status names
    EXPECT_EQ(status->GetValue(), 2);
}

// Step's maximum and increment are formulas over Step itself. Checking a value against them reads
// the node again from inside its own check, which must not be taken for a cycle.
TEST(FormulaFeatures, LimitsMayReadTheirOwnNode)
{
    Device d(R"(
<Integer Name="Step"><Value>50</Value><Min>0</Min><pMax>StepMax</pMax><pInc>StepInc</pInc></Integer>
<IntSwissKnife Name="StepMax"><pVariable Name="S">Step</pVariable><Formula>S &gt;= 100 ? 1000 : 100</Formula></IntSwissKnife>
<IntSwissKnife Name="StepInc"><pVariable Name="S">Step</pVariable><Formula>S &gt;= 100 ? 10 : 5</Formula></IntSwissKnife>
<Integer Name="Shown"><pValue>Step</pValue></Integer>)");
    CIntegerPtr step = d.node("Step");
    EXPECT_EQ(step->GetMax(), 100);
    EXPECT_EQ(step->GetInc(), 5);
    // The write is judged by the limits that hold before it: 100 is the old maximum and a multiple
    // of 5.
    step->SetValue(100);
    EXPECT_EQ(step->GetMax(), 1000);
    EXPECT_EQ(step->GetValue(true), 100);
    // 105 is under the new maximum of 1000 and would fit the old increment of 5, but not the new
    // increment of 10.
    EXPECT_THROW(step->SetValue(105), GenICam::OutOfRangeException);
    // Shown forwards to Step, so a verified read must also get through the self-reading limits
    // when it starts one node further out.
    EXPECT_EQ(CIntegerPtr(d.node("Shown"))->GetValue(true, true), 100);
}

TEST(FormulaFeatures, ValueCopiesFollowWrites)
{
    Device d(kFeatures);
    // One write must reach both the pValue node and the pValueCopy node.
    CIntegerPtr(d.node("Mirror"))->SetValue(12);
    EXPECT_EQ(CIntegerPtr(d.node("MirrorA"))->GetValue(), 12);
    EXPECT_EQ(CIntegerPtr(d.node("MirrorB"))->GetValue(), 12);
}

TEST(FormulaFeatures, LegacyAndExtensionElementsAreAccepted)
{
    Device d(R"(
<ConfRom Name="Rom"><Address>0x10</Address><Length>8</Length><pPort>Device</pPort><TextDesc Name="T">1</TextDesc>
  <IntKey Name="K">2</IntKey></ConfRom>
<SmartFeature Name="Smart"><Address>0x20</Address><Length>4</Length><pPort>Device</pPort></SmartFeature>
<AdvFeatureLock Name="Lock"><Address>0x24</Address><Length>4</Length><pPort>Device</pPort></AdvFeatureLock>
<TextDesc Name="Text"/>
<Node Name="Plain"><ToolTip>nothing</ToolTip></Node>
<Enumeration Name="Trigger"><EnumEntry Name="Once"><Value>1</Value><IsSelfClearing>Yes</IsSelfClearing></EnumEntry>
  <Value>1</Value><PollingTime>250</PollingTime></Enumeration>)");
    EXPECT_EQ(CRegisterPtr(d.node("Rom"))->GetLength(), 8);
    // The pointer is valid only if the node offers the integer interface, so this checks more than
    // that the name was found.
    EXPECT_TRUE(CIntegerPtr(d.node("Smart")).IsValid());
    EXPECT_TRUE(CIntegerPtr(d.node("Lock")).IsValid());
    EXPECT_NE(d.node("Text"), nullptr);
    // A plain Node has no value, so the base interface is all it reports.
    EXPECT_EQ(d.node("Plain")->GetPrincipalInterfaceType(), intfIBase);
    CEnumerationPtr trigger = d.node("Trigger");
    EXPECT_TRUE(trigger->GetEntryByName("Once")->IsSelfClearing());
    EXPECT_EQ(trigger->GetNode()->GetPollingTime(), 250);
}

} // namespace
