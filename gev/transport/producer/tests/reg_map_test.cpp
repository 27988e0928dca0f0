// Register maps: byte-wise access with rights, growth, and the stop at the map's end.
#include "reg_map.h"

#include <array>
#include <gtest/gtest.h>

namespace GenTL {
namespace {

// Builds small register maps and reads and writes them through the port calls with the last
// argument true, which applies the access rights, while Read skips them. Size goes in as the bytes
// wanted and comes back as the bytes done, also on failure, so it is set again before each port
// call.
TEST(RegMap, ReadsStopAtForbiddenOrMissingBytes)
{
    CRegMap map(0);
    ASSERT_TRUE(map.AddReg32(0, RA_READ, 5));
    ASSERT_TRUE(map.AddReg32(8, RA_RW, 7));
    // A register of zero length is refused and leaves the size at 12, the end of the register at
    // 8.
    EXPECT_FALSE(map.AddReg(20, 0, RA_RW, nullptr, 0));
    EXPECT_EQ(map.Size(), 12u);

    std::array<uint8_t, 8> out {};
    size_t size = 4;
    EXPECT_EQ(map.ReadPort(0, out.data(), &size, true), GC_ERR_SUCCESS);
    EXPECT_EQ(size, 4u);
    // The value 5 lies in the map least significant byte first.
    EXPECT_EQ((std::array<uint8_t, 4> { out[0], out[1], out[2], out[3] }), (std::array<uint8_t, 4> { 5, 0, 0, 0 }));

    size = 8; // register, then the unmapped gap behind it
    EXPECT_EQ(map.ReadPort(0, out.data(), &size, true), GC_ERR_ACCESS_DENIED);
    EXPECT_EQ(size, 4u);

    size = 8; // four bytes before the end
    EXPECT_EQ(map.ReadPort(8, out.data(), &size, true), GC_ERR_OUT_OF_MEMORY);
    EXPECT_EQ(size, 4u);

    size = 0;
    EXPECT_EQ(map.ReadPort(0, out.data(), &size, true), GC_ERR_INVALID_PARAMETER);
    size = 4;
    // The address is 2^64 - 2, so address plus 4 wraps to 2; a bounds check on that sum alone
    // would pass.
    EXPECT_EQ(map.ReadPort(~uint64_t { 0 } - 1, out.data(), &size, true), GC_ERR_OUT_OF_MEMORY);
    EXPECT_EQ(size, 0u);
}

TEST(RegMap, WritesNeedTheWriteRight)
{
    CRegMap map(0);
    map.AddReg32(0, RA_READ, 5);
    map.AddReg32(4, RA_WRITE, 0);
    const uint32_t value = 9;
    size_t size = 4;
    EXPECT_EQ(map.WritePort(0, &value, &size, true), GC_ERR_ACCESS_DENIED);
    EXPECT_EQ(size, 0u);
    uint32_t read = 0;
    // The refused write must leave the old value in place.
    EXPECT_EQ(map.Read(0, read), GC_ERR_SUCCESS);
    EXPECT_EQ(read, 5u);

    size = 4;
    EXPECT_EQ(map.WritePort(4, &value, &size, true), GC_ERR_SUCCESS);
    size = 4;
    EXPECT_EQ(map.ReadPort(4, &read, &size, true), GC_ERR_ACCESS_DENIED); // write-only
    EXPECT_EQ(map.Read(4, read), GC_ERR_SUCCESS); // unchecked
    EXPECT_EQ(read, 9u);
}

TEST(RegMap, TextRegistersArePaddedAndKeepBytesBeyondTheirInitialValue)
{
    CRegMap map(16);
    map.AddReg(0, 8, RA_READ, std::string("abcdefghij"));
    map.AddReg(8, 8, RA_READ, std::string("xy"));
    std::array<char, 16> out {};
    size_t size = out.size();
    ASSERT_EQ(map.ReadPort(0, out.data(), &size, true), GC_ERR_SUCCESS);
    EXPECT_EQ(std::string(out.data(), 8), "abcdefgh");
    // The explicit length 8 keeps the zeros, since a plain literal would end after "xy".
    EXPECT_EQ(std::string(out.data() + 8, 8), std::string("xy\0\0\0\0\0\0", 8));
}

} // namespace
} // namespace GenTL
