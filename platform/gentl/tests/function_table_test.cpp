// Checks the GenTL function table and the fixed values that producers and consumers must agree on.
#include <GenTL/gentl_function_table.hpp>
#include <algorithm>
#include <gtest/gtest.h>
#include <set>

// Pins the size, order and required flags of the table generated from the function list, then
// struct sizes and constants of the GenTL header. This function is compiled as C, so the chunk
// struct's size can be compared between the two languages; C linkage lets the test find it.
extern "C" int gentl_header_c_sizeof_chunk(void);

TEST(GenTLFunctionTable, HoldsFiftySevenDistinctFunctionsOfWhichFortyTwoRequired)
{
    // Checked at compile time: a changed count stops the build before any test runs.
    static_assert(gentl::kFunctionCount == 57);
    const auto required = std::count_if(
        gentl::kFunctions.begin(), gentl::kFunctions.end(), [](const gentl::FunctionEntry& e) { return e.required; });
    EXPECT_EQ(required, 42);
    // A set keeps equal names once, so 57 names in it mean that no table entry repeats another.
    std::set<std::string_view> names;
    for (const auto& e : gentl::kFunctions) {
        names.insert(e.name);
    }
    EXPECT_EQ(names.size(), 57u);
}

TEST(GenTLFunctionTable, KeepsTheStandardOrderAndOptionalSet)
{
    struct Case {
        gentl::Function f;
        std::size_t index;
        std::string_view name;
        bool required;
    };
    // Samples spread over the table are enough to notice a shift: an entry added or removed before
    // a sample moves its index. The last one, 56, is the final slot of 57.
    const Case cases[] = {
        { gentl::Function::GCGetInfo, 0, "GCGetInfo", false },
        { gentl::Function::GCInitLib, 2, "GCInitLib", true },
        { gentl::Function::GCReadPort, 4, "GCReadPort", true },
        { gentl::Function::EventKill, 14, "EventKill", true },
        { gentl::Function::TLOpen, 15, "TLOpen", true },
        { gentl::Function::IFOpenDevice, 29, "IFOpenDevice", true },
        { gentl::Function::DSAllocAndAnnounceBuffer, 37, "DSAllocAndAnnounceBuffer", true },
        { gentl::Function::DSGetBufferInfo, 46, "DSGetBufferInfo", true },
        { gentl::Function::GCGetNumPortURLs, 47, "GCGetNumPortURLs", false },
        { gentl::Function::DSGetBufferChunkData, 51, "DSGetBufferChunkData", false },
        { gentl::Function::DSGetBufferPartInfo, 56, "DSGetBufferPartInfo", false },
    };
    for (const auto& c : cases) {
        // Stops at the first wrong index, since the lookups below would then describe another
        // function.
        ASSERT_EQ(gentl::index_of(c.f), c.index) << c.name;
        EXPECT_EQ(gentl::kFunctions[c.index].name, c.name);
        EXPECT_EQ(gentl::kFunctions[c.index].required, c.required) << c.name;
    }
}

TEST(GenTLHeader, FixedLayoutsAndValues)
{
    EXPECT_EQ(sizeof(SINGLE_CHUNK_DATA), 24u);
    EXPECT_EQ(gentl_header_c_sizeof_chunk(), 24);
    EXPECT_EQ(sizeof(EVENT_NEW_BUFFER_DATA), 16u);
    EXPECT_EQ(sizeof(PORT_REGISTER_STACK_ENTRY), 24u);
    EXPECT_EQ(GC_ERR_TIMEOUT, -1011);
    EXPECT_EQ(GC_ERR_BUSY, -1022);
    EXPECT_EQ(BUFFER_INFO_CONTAINS_CHUNKDATA, 30);
    EXPECT_EQ(DEVICE_INFO_TIMESTAMP_FREQUENCY, 9);
    EXPECT_EQ(INTERFACE_INFO_TLTYPE, 2);
    EXPECT_EQ(DEVICE_ACCESS_EXCLUSIVE, 4);
}
