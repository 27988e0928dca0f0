// Integer, float and string registers: byte order, sign, lengths, addresses and the node map frame.
#include "memory_port.h"

#include <gtest/gtest.h>
#include <limits>

using namespace GenApi;
using genapi_test::Device;

namespace {

// Sum adds up three address parts, 0x100, 0x20 and the value of Base, 0x10, and so reads at 0x130.
// S16 and U64 state no byte order and are expected to be little-endian.
const char* const kRegisters = R"(
<IntReg Name="LE32"><Address>0x100</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
  <Endianess>LittleEndian</Endianess></IntReg>
<IntReg Name="BE32"><Address>0x104</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
  <Endianess>BigEndian</Endianess></IntReg>
<IntReg Name="S16"><Address>0x108</Address><Length>2</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
  <Sign>Signed</Sign></IntReg>
<IntReg Name="U64"><Address>0x110</Address><Length>8</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></IntReg>
<IntReg Name="Sum"><Address>0x100</Address><Address>0x20</Address><pAddress>Base</pAddress><Length>4</Length>
  <AccessMode>RO</AccessMode><pPort>Device</pPort></IntReg>
<Integer Name="Base"><Value>0x10</Value></Integer>
<FloatReg Name="F32"><Address>0x200</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></FloatReg>
<FloatReg Name="F64BE"><Address>0x208</Address><Length>8</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
  <Endianess>BigEndian</Endianess></FloatReg>
<StringReg Name="Text"><Address>0x300</Address><Length>8</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></StringReg>
<Register Name="Raw"><Address>0x400</Address><Length>3</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></Register>
)";

TEST(Registers, IntegerBytesFollowEndianessAndSign)
{
    Device d(kRegisters);
    struct Case {
        const char* node;
        int64_t value;
        size_t address;
        std::vector<uint8_t> bytes;
    } cases[] = {
        { "LE32", 0x11223344, 0x100, { 0x44, 0x33, 0x22, 0x11 } },
        { "BE32", 0x11223344, 0x104, { 0x11, 0x22, 0x33, 0x44 } },
        { "S16", -2, 0x108, { 0xfe, 0xff } },
        { "U64", 0x0102030405060708, 0x110, { 8, 7, 6, 5, 4, 3, 2, 1 } },
    };
    for (const auto& c : cases) {
        CIntegerPtr p = d.node(c.node);
        ASSERT_TRUE(p.IsValid()) << c.node;
        p->SetValue(c.value);
        // Compares the raw device bytes, so a wrong byte order cannot hide behind a read that
        // reverses the same mistake.
        EXPECT_EQ(
            std::vector<uint8_t>(d.port.memory.begin() + c.address, d.port.memory.begin() + c.address + c.bytes.size()),
            c.bytes)
            << c.node;
        // Ignoring the cache makes the map decode the device bytes again instead of returning what
        // it just wrote.
        EXPECT_EQ(p->GetValue(false, true), c.value) << c.node;
    }
}

// Every register length in both byte orders: what a write leaves in the device, and what a read makes of
// bytes the device changed on its own.
TEST(Registers, EveryLengthInBothByteOrders)
{
    std::string nodes;
    // Each length gets a 16-byte slot, little-endian in the lower half and big-endian in the
    // upper. Length 3 uses addresses 48 and 56, so even eight-byte registers do not overlap.
    for (int length = 1; length <= 8; ++length)
        for (const char* order : { "LittleEndian", "BigEndian" })
            nodes += "<IntReg Name=\"R" + std::to_string(length) + order + "\"><Address>"
                + std::to_string(16 * length + (order[0] == 'B' ? 8 : 0)) + "</Address><Length>"
                + std::to_string(length) + "</Length><AccessMode>RW</AccessMode><pPort>Device</pPort><Endianess>"
                + order + "</Endianess></IntReg>";
    Device d(nodes);
    for (int length = 1; length <= 8; ++length)
        for (const bool big : { false, true }) {
            // Must spell the same names and addresses as the description built above.
            const std::string name = "R" + std::to_string(length) + (big ? "BigEndian" : "LittleEndian");
            const size_t address = static_cast<size_t>(16 * length + (big ? 8 : 0));
            const size_t n = static_cast<size_t>(length);
            CIntegerPtr p = d.node(name.c_str());
            // Builds the expected bytes by shifting, independent of the host's byte order. For
            // three bytes, 0x332211 gives 11 22 33 in little-endian and 33 22 11 in big-endian.
            const auto bytesOf = [&](uint64_t v) {
                std::vector<uint8_t> bytes(n);
                for (size_t k = 0; k < n; ++k)
                    bytes[big ? n - 1 - k : k] = static_cast<uint8_t>(v >> (8 * k));
                return bytes;
            };
            // Unsigned values that fill the register, with the top bit clear for an eight-byte one.
            const uint64_t mask
                = (length == 8 ? ~uint64_t { 0 } : (uint64_t { 1 } << (8 * length)) - 1) >> (length == 8);
            // Length 2 keeps 0x2211; length 8 gives 0x0877665544332211, which stays positive as
            // int64_t. The mask treats eight bytes apart because shifting a 64-bit value by 64 is
            // undefined.
            const auto value = static_cast<int64_t>(0x8877665544332211u & mask);
            p->SetValue(value);
            EXPECT_EQ(std::vector<uint8_t>(d.port.memory.begin() + address, d.port.memory.begin() + address + n),
                bytesOf(static_cast<uint64_t>(value)))
                << name;
            EXPECT_EQ(p->GetValue(), value) << name;
            // For lengths 1 to 7 the top bit of the register is set, as in 0x98 or 0xa798, so a
            // wrong sign extension would show as a negative value.
            const auto other = static_cast<int64_t>(0x01f2e3d4c5b6a798u & mask);
            const std::vector<uint8_t> bytes = bytesOf(static_cast<uint64_t>(other));
            // Changes the device behind the map's back, which still has the earlier value cached;
            // the read below therefore ignores the cache.
            std::copy(bytes.begin(), bytes.end(), d.port.memory.begin() + address);
            EXPECT_EQ(p->GetValue(false, true), other) << name;
        }
}

TEST(Registers, LimitsComeFromLengthAndSign)
{
    Device d(kRegisters);
    CIntegerPtr s16 = d.node("S16");
    EXPECT_EQ(s16->GetMin(), -32768);
    EXPECT_EQ(s16->GetMax(), 32767);
    // 40000 fits in 16 bits as an unsigned number but exceeds the signed maximum, so the sign must
    // count in the check.
    EXPECT_THROW(s16->SetValue(40000), GenICam::OutOfRangeException);
    CIntegerPtr le = d.node("LE32");
    EXPECT_EQ(le->GetMin(), 0);
    EXPECT_EQ(le->GetMax(), 0xffffffffll);
}

TEST(Registers, AddressesAddUp)
{
    Device d(kRegisters);
    // 0x130 is the sum of Sum's three address parts; a part left out would read zero from another
    // address.
    d.port.poke32le(0x130, 77);
    CIntegerPtr sum = d.node("Sum");
    EXPECT_EQ(sum->GetValue(), 77);
    EXPECT_EQ(CRegisterPtr(d.node("Raw"))->GetAddress(), 0x400);
}

TEST(Registers, FloatsAndStrings)
{
    Device d(kRegisters);
    CFloatPtr f32 = d.node("F32");
    f32->SetValue(1.5);
    // 1.5 as an IEEE single has sign 0, exponent 127 and the top fraction bit set, which is
    // 0x3fc00000.
    EXPECT_EQ(d.port.peek32le(0x200), 0x3fc00000u);
    CFloatPtr f64 = d.node("F64BE");
    f64->SetValue(-2.0);
    // -2.0 as a double begins with 0xc0, and big-endian order puts that byte at the lowest
    // address.
    EXPECT_EQ(d.port.memory[0x208], 0xc0);
    EXPECT_DOUBLE_EQ(f64->GetValue(false, true), -2.0);

    CStringPtr text = d.node("Text");
    text->SetValue("abc");
    // The text is shorter than the eight-byte register, and the read returns it without the unused
    // bytes.
    EXPECT_EQ(text->GetValue(false, true), "abc");
    EXPECT_EQ(text->GetMaxLength(), 8);
    // Nine characters do not fit in eight bytes; the write is refused, not shortened.
    EXPECT_THROW(text->SetValue("123456789"), GenICam::OutOfRangeException);

    CRegisterPtr raw = d.node("Raw");
    const uint8_t in[3] = { 1, 2, 3 };
    raw->Set(in, 3);
    uint8_t out[3] = {};
    raw->Get(out, 3, false, true);
    EXPECT_EQ(out[2], 3);
    // Raw bytes print in address order with leading zeros kept.
    EXPECT_EQ(raw->ToString(), "0x010203");
    // A two-byte buffer for a three-byte register is refused, not partly filled.
    EXPECT_THROW(raw->Get(out, 2), GenICam::OutOfRangeException);
}

TEST(Registers, LengthsAndOffsetsFromOtherNodes)
{
    Device d(R"(
<Register Name="Block"><Address>0x500</Address><pLength>BlockLength</pLength><AccessMode>RW</AccessMode>
  <pPort>Device</pPort></Register>
<Integer Name="BlockLength"><Value>2</Value></Integer>
<IntReg Name="Row"><Address>0x600</Address><pIndex pOffset="Stride">RowIndex</pIndex><Length>2</Length>
  <AccessMode>RW</AccessMode><pPort>Device</pPort></IntReg>
<IntReg Name="Cell"><Address>0x700</Address><pIndex>RowIndex</pIndex><Length>2</Length>
  <AccessMode>RW</AccessMode><pPort>Device</pPort></IntReg>
<Integer Name="Stride"><Value>0x10</Value></Integer>
<Integer Name="RowIndex"><Value>0</Value></Integer>)");
    CRegisterPtr block = d.node("Block");
    EXPECT_EQ(block->GetLength(), 2);
    // The length is looked up through its node, so a new value there changes the register without
    // reloading the map.
    CIntegerPtr(d.node("BlockLength"))->SetValue(6);
    EXPECT_EQ(block->GetLength(), 6);
    // Index 3 with a stride of 0x10 moves Row by 0x30 to 0x630; Cell moves by 3 * 2 to 0x706.
    CIntegerPtr(d.node("RowIndex"))->SetValue(3);
    EXPECT_EQ(CRegisterPtr(d.node("Row"))->GetAddress(), 0x630);
    EXPECT_EQ(CRegisterPtr(d.node("Cell"))->GetAddress(), 0x706); // without an offset the stride is the length
    // Checks that the write lands at the computed address, low byte first.
    CIntegerPtr(d.node("Row"))->SetValue(0x1234);
    EXPECT_EQ(d.port.memory[0x630], 0x34);
}

TEST(Registers, ValueRegistersAlsoAnswerAsRegisters)
{
    Device d(kRegisters);
    d.port.poke32be(0x104, 0x01020304);
    struct Case {
        const char* node;
        int64_t address, length;
    } cases[] = { { "BE32", 0x104, 4 }, { "U64", 0x110, 8 }, { "Sum", 0x130, 4 }, { "F64BE", 0x208, 8 },
        { "Text", 0x300, 8 } };
    // Sum reports its total address, 0x130, not the first part of it.
    for (const auto& c : cases) {
        CRegisterPtr r = d.node(c.node);
        ASSERT_TRUE(r.IsValid()) << c.node;
        EXPECT_EQ(r->GetAddress(), c.address) << c.node;
        EXPECT_EQ(r->GetLength(), c.length) << c.node;
    }
    uint8_t bytes[4] = {};
    // Register access hands over device bytes as they lie, without applying the byte order, so the
    // first one is 1.
    CRegisterPtr(d.node("BE32"))->Get(bytes, 4);
    EXPECT_EQ(bytes[0], 1);
    // Read as a big-endian integer these bytes are 9. The integer read below does not ask to
    // ignore the cache, so the byte write must already show through it.
    const uint8_t out[4] = { 0, 0, 0, 9 };
    CRegisterPtr(d.node("BE32"))->Set(out, 4);
    EXPECT_EQ(CIntegerPtr(d.node("BE32"))->GetValue(), 9); // the byte write invalidated nothing stale
    // Answering as a register does not change what the node mainly is.
    EXPECT_EQ(d.node("BE32")->GetPrincipalInterfaceType(), intfIInteger);
}

TEST(Registers, VerifiedReadsCheckTheRange)
{
    Device d(R"(<Integer Name="Limited"><pValue>Backing</pValue><Min>0</Min><Max>10</Max></Integer>
<IntReg Name="Backing"><Address>0</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></IntReg>)");
    // 11 fits the register but exceeds the maximum of Limited. The plain read returns it, and only
    // the read with verification compares it with the limits.
    d.port.poke32le(0, 11);
    CIntegerPtr p = d.node("Limited");
    EXPECT_EQ(p->GetValue(), 11);
    EXPECT_THROW(p->GetValue(true), GenICam::OutOfRangeException);
}

TEST(Registers, PortFailuresSurfaceAsGenICamExceptions)
{
    // The address lies far beyond the port's 64 KiB, so the port's own check throws.
    Device d(R"(<IntReg Name="Far"><Address>0x7fffffff</Address><Length>4</Length><AccessMode>RO</AccessMode>
                <pPort>Device</pPort></IntReg>)");
    CIntegerPtr far = d.node("Far");
    // Caught by hand, since the test looks inside the exception and not just at its type.
    try {
        far->GetValue();
        FAIL() << "no exception";
    } catch (const GenICam::GenericException& e) {
        EXPECT_STREQ(e.GetDescription(), "Read address failed");
        // The full text may add details around the message, so it is searched while the
        // description must match exactly.
        EXPECT_NE(std::string(e.what()).find("Read address failed"), std::string::npos);
        EXPECT_GT(e.GetSourceLine(), 0u);
    }
}

TEST(Registers, UnconnectedPortMakesRegistersUnavailable)
{
    // Built without the Device helper, because that one always connects a port.
    CNodeMapRef map("Device");
    map._LoadXMLFromString(genapi_test::describe(kRegisters).c_str());
    CIntegerPtr le = map._GetNode("LE32");
    EXPECT_FALSE(IsReadable(le));
    // Connecting a null port reports false, and the register must stay unreadable afterwards.
    EXPECT_FALSE(map._Connect(nullptr, "Device"));
    EXPECT_THROW(le->GetValue(), GenICam::AccessException);
}

TEST(Registers, PortAccessModeLimitsRegisters)
{
    Device d(kRegisters);
    // The description says RW for the register, but a read-only port narrows it to RO. The mode is
    // set before the map is first asked, as the map is not told of the change.
    d.port.mode = RO;
    EXPECT_EQ(CIntegerPtr(d.node("LE32"))->GetAccessMode(), RO);
    EXPECT_THROW(CIntegerPtr(d.node("LE32"))->SetValue(1), GenICam::AccessException);
}

} // namespace

// Floats past the 64-bit integers (constants of a description, a caller's writes) keep their values; their integer
// shadows saturate instead of overflowing a cast.
TEST(Registers, FloatsPastTheIntegerRangeKeepTheirValues)
{
    // The integer formula takes its variable from a float far above the int64_t range, so its
    // result is the largest int64_t.
    Device d(R"(
<Float Name="Far"><Value>1e300</Value><Min>-1e308</Min><Max>1e308</Max></Float>
<Float Name="Near"><Value>-9.3e18</Value><Min>-1e308</Min><Max>1e308</Max></Float>
<IntSwissKnife Name="Shadow"><pVariable Name="F">Far</pVariable><Formula>F</Formula></IntSwissKnife>)");
    CFloatPtr far = d.node("Far");
    CFloatPtr near = d.node("Near");
    EXPECT_EQ(far->GetValue(), 1e300);
    // Just past the other end: the smallest int64_t is about -9.223e18. Equality is exact, as
    // nothing may be rounded or clamped on the way.
    EXPECT_EQ(near->GetValue(), -9.3e18);
    CIntegerPtr shadow = d.node("Shadow");
    EXPECT_EQ(shadow->GetValue(), std::numeric_limits<int64_t>::max());
    // The two values near 9.22e18 are 2^63, one more than the largest int64_t, and -2^63, exactly
    // the smallest. The list ends with a plain fraction, which a detour through an integer would
    // lose.
    for (double v : { -1e300, 9.2233720368547758e18, -9.2233720368547758e18, 1e19, 0.5 }) {
        far->SetValue(v);
        EXPECT_EQ(far->GetValue(), v);
    }
}
