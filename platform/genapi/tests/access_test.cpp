// Access modes: imposed modes, availability, implementation, locks and the readable/writable helpers.
#include "memory_port.h"

#include <gtest/gtest.h>

using namespace GenApi;
using genapi_test::Device;

namespace {

const char* const kAccess = R"(
<Integer Name="Plain"><Value>5</Value><Min>0</Min><Max>100</Max><Inc>5</Inc></Integer>
<Integer Name="ReadOnly"><ImposedAccessMode>RO</ImposedAccessMode><Value>1</Value></Integer>
<Integer Name="Gated"><pIsAvailable>Gate</pIsAvailable><Value>1</Value></Integer>
<Integer Name="Missing"><pIsImplemented>Gate</pIsImplemented><Value>1</Value></Integer>
<Integer Name="Locked"><pIsLocked>Lock</pIsLocked><Value>1</Value></Integer>
<Integer Name="WriteOnly"><pValue>WoReg</pValue></Integer>
<IntReg Name="WoReg"><Address>0</Address><Length>4</Length><AccessMode>WO</AccessMode><pPort>Device</pPort></IntReg>
<Integer Name="Gate"><Value>0</Value></Integer>
<Integer Name="Lock"><Value>0</Value></Integer>
<Integer Name="SelfLoop"><pValue>SelfLoop</pValue></Integer>
)";

TEST(Access, ModesFollowLinks)
{
    Device d(kAccess);
    struct Case {
        const char* node;
        EAccessMode gateOff, gateOn;
    } cases[] = {
        { "Plain", RW, RW },
        { "ReadOnly", RO, RO },
        { "Gated", NA, RW },
        { "Missing", NI, RW },
        { "Locked", RW, RO },
        { "WriteOnly", WO, WO },
    };
    for (const auto& c : cases)
        EXPECT_EQ(d.node(c.node)->GetAccessMode(), c.gateOff) << c.node;
    CIntegerPtr(d.node("Gate"))->SetValue(1);
    CIntegerPtr(d.node("Lock"))->SetValue(1);
    for (const auto& c : cases)
        EXPECT_EQ(d.node(c.node)->GetAccessMode(), c.gateOn) << c.node;
}

TEST(Access, HelpersAndErrors)
{
    Device d(kAccess);
    EXPECT_TRUE(IsReadable(d.node("Plain")));
    EXPECT_TRUE(IsWritable(d.node("Plain")));
    EXPECT_FALSE(IsWritable(d.node("ReadOnly")));
    EXPECT_FALSE(IsAvailable(d.node("Gated")));
    EXPECT_FALSE(IsImplemented(d.node("Missing")));
    EXPECT_FALSE(IsReadable(static_cast<INode*>(nullptr)));
    EXPECT_FALSE(IsReadable(d.node("WriteOnly")));
    try {
        CIntegerPtr(d.node("Gated"))->GetValue();
        FAIL() << "read of an unavailable node";
    } catch (const GenICam::AccessException& e) {
        EXPECT_NE(std::string(e.GetDescription()).find("Node is not readable"), std::string::npos);
    }
    EXPECT_THROW(CIntegerPtr(d.node("ReadOnly"))->SetValue(2), GenICam::AccessException);
    CIntegerPtr(d.node("Lock"))->SetValue(1);
    EXPECT_THROW(CIntegerPtr(d.node("Locked"))->SetValue(2), GenICam::AccessException);
}

TEST(Access, RangeChecksOnWrite)
{
    Device d(kAccess);
    CIntegerPtr p = d.node("Plain");
    struct Case {
        int64_t value;
        bool ok;
    } cases[] = { { 0, true }, { 100, true }, { 35, true }, { -5, false }, { 105, false }, { 7, false } };
    for (const auto& c : cases) {
        if (c.ok) {
            EXPECT_NO_THROW(p->SetValue(c.value)) << c.value;
            EXPECT_EQ(p->GetValue(), c.value);
        } else {
            EXPECT_THROW(p->SetValue(c.value), GenICam::OutOfRangeException) << c.value;
        }
    }
    p->SetValue(7, false); // without verification the value goes through
    EXPECT_EQ(p->GetValue(), 7);
}

TEST(Access, CycleOfReferencesThrowsInsteadOfRecursing)
{
    Device d(kAccess);
    CIntegerPtr loop = d.node("SelfLoop");
    EXPECT_EQ(loop->GetAccessMode(), _CycleDetectAccesMode);
    EXPECT_THROW(loop->GetValue(), GenICam::GenericException);
}

TEST(Access, NullPointerDereferenceThrows)
{
    CIntegerPtr none;
    EXPECT_FALSE(none.IsValid());
    EXPECT_THROW(none->GetValue(), GenICam::LogicalErrorException);
}

} // namespace
