// Bit fields: masked registers in both byte orders, signed fields, read-modify-write and struct entries.
#include "memory_port.h"

#include <gtest/gtest.h>

using namespace GenApi;
using genapi_test::Device;

namespace {

// Several fields overlap on purpose: three little-endian ones at 0x10, two big-endian ones at
// 0x20. Big-endian fields number bit 0 as the most significant bit, so LSB 7 with MSB 0 is the top
// byte and bit 31 is the lowest bit of the value.
const char* const kMasks = R"(
<MaskedIntReg Name="LowNibble"><Address>0x10</Address><Length>4</Length><AccessMode>RW</AccessMode>
  <pPort>Device</pPort><LSB>0</LSB><MSB>3</MSB></MaskedIntReg>
<MaskedIntReg Name="Bit9"><Address>0x10</Address><Length>4</Length><AccessMode>RW</AccessMode>
  <pPort>Device</pPort><Bit>9</Bit></MaskedIntReg>
<MaskedIntReg Name="SignedField"><Address>0x10</Address><Length>4</Length><AccessMode>RW</AccessMode>
  <pPort>Device</pPort><LSB>16</LSB><MSB>23</MSB><Sign>Signed</Sign></MaskedIntReg>
<MaskedIntReg Name="BigTop"><Address>0x20</Address><Length>4</Length><AccessMode>RW</AccessMode>
  <pPort>Device</pPort><Endianess>BigEndian</Endianess><LSB>7</LSB><MSB>0</MSB></MaskedIntReg>
<MaskedIntReg Name="BigBit31"><Address>0x20</Address><Length>4</Length><AccessMode>RW</AccessMode>
  <pPort>Device</pPort><Endianess>BigEndian</Endianess><Bit>31</Bit></MaskedIntReg>
<StructReg Name="Control"><Address>0x30</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
  <StructEntry Name="Enable"><Bit>0</Bit></StructEntry>
  <StructEntry Name="Mode"><LSB>4</LSB><MSB>6</MSB></StructEntry>
</StructReg>
)";

TEST(Masks, FieldsReadTheirBits)
{
    Device d(kMasks);
    // One word feeds three fields: the low nibble is 0xb, 0x0200 sets bit 9, and bits 16 to 23
    // hold 0xfe, which is -2 as a signed byte.
    d.port.poke32le(0x10, 0x00fe020b);
    // Stored as a5 00 00 01: BigTop takes the first byte, BigBit31 the last bit of the last byte.
    d.port.poke32be(0x20, 0xa5000001);
    struct Case {
        const char* node;
        int64_t value, min, max;
    } cases[] = {
        { "LowNibble", 0xb, 0, 15 },
        { "Bit9", 1, 0, 1 },
        { "SignedField", -2, -128, 127 },
        { "BigTop", 0xa5, 0, 255 },
        { "BigBit31", 1, 0, 1 },
    };
    for (const auto& c : cases) {
        CIntegerPtr p = d.node(c.node);
        EXPECT_EQ(p->GetValue(), c.value) << c.node;
        EXPECT_EQ(p->GetMin(), c.min) << c.node;
        EXPECT_EQ(p->GetMax(), c.max) << c.node;
    }
}

TEST(Masks, WritesKeepTheOtherBits)
{
    Device d(kMasks);
    // Starting from all ones makes any bit cleared outside the written field show up in the
    // comparisons below.
    d.port.poke32le(0x10, 0xffffffff);
    CIntegerPtr(d.node("LowNibble"))->SetValue(0x5);
    EXPECT_EQ(d.port.peek32le(0x10), 0xfffffff5u);
    // -128 is 0x80 in eight bits, so only the third byte changes, from 0xff to 0x80.
    CIntegerPtr(d.node("SignedField"))->SetValue(-128);
    EXPECT_EQ(d.port.peek32le(0x10), 0xff80fff5u);
    // Bit 9 is worth 0x0200, so clearing it turns 0xff in the second byte into 0xfd.
    CIntegerPtr(d.node("Bit9"))->SetValue(0);
    EXPECT_EQ(d.port.peek32le(0x10), 0xff80fdf5u);
    // A field's read-modify-write must not bring back the bits a sibling at the same address changed.
    EXPECT_EQ(CIntegerPtr(d.node("LowNibble"))->GetValue(), 5);
    CIntegerPtr(d.node("LowNibble"))->SetValue(6);
    EXPECT_EQ(d.port.peek32le(0x10), 0xff80fdf6u);
    EXPECT_EQ(CIntegerPtr(d.node("Bit9"))->GetValue(), 0);
    // Four bits hold at most 15; 16 must be refused, not cut down to 0.
    EXPECT_THROW(CIntegerPtr(d.node("LowNibble"))->SetValue(16), GenICam::OutOfRangeException);
}

// A written field reads back its own value from what the write left cached, whatever the other bits of
// the register hold and whichever byte order and sign the field has.
TEST(Masks, WrittenFieldsReadBackWithoutTheDevice)
{
    Device d(kMasks);
    d.port.poke32le(0x10, 0xa5a5a5a5);
    d.port.poke32be(0x20, 0x5a5a5a5a);
    // For SignedField the values are all bits set, the sign bit alone and all bits but the sign.
    const std::pair<const char*, int64_t> writes[]
        = { { "LowNibble", 0x9 }, { "SignedField", -1 }, { "SignedField", -128 }, { "SignedField", 127 }, { "Bit9", 1 },
              { "Bit9", 0 }, { "BigTop", 0xc3 }, { "BigBit31", 0 }, { "BigBit31", 1 }, { "LowNibble", 0 } };
    for (const auto& [node, value] : writes) {
        CIntegerPtr p = d.node(node);
        p->SetValue(value);
        // Counted after the write, because a read-modify-write may itself read the register.
        const int reads = d.port.reads;
        EXPECT_EQ(p->GetValue(), value) << node;
        EXPECT_EQ(d.port.reads, reads) << node;
        // The second argument bypasses the cache, so this read comes last, after the count has
        // been compared.
        EXPECT_EQ(p->GetValue(false, true), value) << node << " from the device";
    }
}

TEST(Masks, StructEntriesShareTheirRegister)
{
    Device d(kMasks);
    CIntegerPtr enable = d.node("Enable");
    CIntegerPtr mode = d.node("Mode");
    ASSERT_TRUE(enable.IsValid() && mode.IsValid());
    EXPECT_EQ(enable->GetValue(), 0);
    // Mode starts at bit 4, so 5 becomes 0x50; Enable then adds bit 0, giving 0x51.
    mode->SetValue(5);
    enable->SetValue(1);
    EXPECT_EQ(d.port.peek32le(0x30), 0x51u);
    EXPECT_EQ(mode->GetValue(), 5);
    EXPECT_EQ(mode->GetMax(), 7);
}

} // namespace
