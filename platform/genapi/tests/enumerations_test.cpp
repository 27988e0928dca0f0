// Enumerations: entries by name and value, unavailable entries, verification and text forms.
#include "memory_port.h"

#include <gtest/gtest.h>

using namespace GenApi;
using genapi_test::Device;

namespace {

// Drives one enumeration by name and by number and compares the result with the register behind
// it. PixelFormat has three entries over a 4-byte register at 0x40, and Mono12 depends on the
// integer Mono12Ok, which starts at 0 and so hides it. Each test builds its own Device from this
// text, so no register value or flag carries over to the next. Some tests write through the node
// and look at the memory, while others change the memory and ask the node.
const char* const kEnums = R"(
<Enumeration Name="PixelFormat" NameSpace="Standard">
  <EnumEntry Name="Mono8" NameSpace="Standard"><Value>0x01080001</Value></EnumEntry>
  <EnumEntry Name="Mono12" NameSpace="Standard"><pIsAvailable>Mono12Ok</pIsAvailable><Value>0x01100005</Value></EnumEntry>
  <EnumEntry Name="RGB8" NameSpace="Standard"><Value>0x02180014</Value><NumericValue>3.0</NumericValue></EnumEntry>
  <pValue>PixelFormatReg</pValue>
</Enumeration>
<IntReg Name="PixelFormatReg"><Address>0x40</Address><Length>4</Length><AccessMode>RW</AccessMode>
  <pPort>Device</pPort></IntReg>
<Integer Name="Mono12Ok"><Value>0</Value></Integer>
)";

TEST(Enumerations, EntriesByNameAndValue)
{
    Device d(kEnums);
    CEnumerationPtr e = d.node("PixelFormat");
    ASSERT_TRUE(e.IsValid());
    EXPECT_EQ(e->GetNode()->GetPrincipalInterfaceType(), intfIEnumeration);
    e->FromString("RGB8");
    // The name is turned into the entry's Value, and that number is what lands in the register.
    EXPECT_EQ(d.port.peek32le(0x40), 0x02180014u);
    EXPECT_EQ(e->ToString(), "RGB8");
    EXPECT_EQ(e->GetIntValue(), 0x02180014);
    e->SetIntValue(0x01080001);
    EXPECT_EQ(e->GetCurrentEntry()->GetSymbolic(), "Mono8");
    EXPECT_EQ(e->GetEntryByName("RGB8")->GetValue(), 0x02180014);
    // The numeric value is separate from the register value: 3.0 here against 0x02180014 above.
    EXPECT_DOUBLE_EQ(e->GetEntryByName("RGB8")->GetNumericValue(), 3.0);
    // Compares pointers: lookup by value and by name must give the same entry object.
    EXPECT_EQ(e->GetEntry(0x02180014), e->GetEntryByName("RGB8"));
    // Looking up an unknown name gives null, while FromString with one throws.
    EXPECT_EQ(e->GetEntryByName("Nope"), nullptr);
    // Entries are nodes of the map too, named after both the enumeration and the entry.
    EXPECT_NE(d.node("EnumEntry_PixelFormat_Mono8"), nullptr);
    EXPECT_EQ(CEnumEntryPtr(d.node("EnumEntry_PixelFormat_Mono8"))->GetSymbolic(), "Mono8");
}

TEST(Enumerations, UnavailableEntriesAreHiddenAndRefused)
{
    Device d(kEnums);
    CEnumerationPtr e = d.node("PixelFormat");
    StringList_t symbolics;
    e->GetSymbolics(symbolics);
    EXPECT_EQ(symbolics, (StringList_t { "Mono8", "RGB8" }));
    NodeList_t entries;
    e->GetEntries(entries);
    // GetEntries lists all three, available or not, so callers have to check each entry
    // themselves; GetSymbolics has already filtered.
    EXPECT_EQ(entries.size(), 3u);
    // The entry exists but is not available, hence an access error and not the invalid argument
    // error an unknown name gets.
    EXPECT_THROW(e->FromString("Mono12"), GenICam::AccessException);
    // Setting the flag is enough; the entry shows up without any explicit invalidation.
    CIntegerPtr(d.node("Mono12Ok"))->SetValue(1);
    e->GetSymbolics(symbolics);
    EXPECT_EQ(symbolics.size(), 3u);
    e->FromString("Mono12");
    EXPECT_EQ(e->ToString(), "Mono12");
}

TEST(Enumerations, VerificationRefusesUnknownValues)
{
    Device d(kEnums);
    CEnumerationPtr e = d.node("PixelFormat");
    EXPECT_THROW(e->SetIntValue(12345), GenICam::OutOfRangeException);
    EXPECT_THROW(e->FromString("Bogus"), GenICam::InvalidArgumentException);
    // Changes the memory behind the node's back, so the reads below ask to bypass the cache.
    d.port.poke32le(0x40, 999);
    // Without verification the raw 999 comes back although no entry has it; the same read with
    // verification throws.
    EXPECT_EQ(e->GetIntValue(false, true), 999);
    EXPECT_THROW(e->GetIntValue(true, true), GenICam::OutOfRangeException);
    // Throws without verification being requested, since 999 has no entry name to return.
    EXPECT_THROW(e->ToString(), GenICam::OutOfRangeException);
}

} // namespace
