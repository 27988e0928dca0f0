// Access modes: imposed modes, availability, implementation, locks and the readable/writable helpers.
#include "memory_port.h"

#include <gtest/gtest.h>

using namespace GenApi;
using genapi_test::Device;

namespace {

// Small node descriptions are loaded into a Device, and the tests check which reads and writes the
// access rules let through. Gates are moved by writing ordinary nodes such as Gate and Lock, by
// imposing modes on nodes, or by changing the mode of the port itself. The reported mode is then
// compared with what GetValue and SetValue really do, and the port's write count and memory show
// whether a write got through. Each Device is local to its test or loop pass, so no gate setting
// carries over.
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

// Runs one table twice, first with Gate and Lock at 0 and then with both at 1. Gate lifts Gated
// from NA and Missing from NI to RW, Lock takes Locked from RW down to RO, and the other three
// rows must not move.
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
    // The modes were already asked for once, so the second pass also catches a mode kept from
    // before these writes.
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
    // A null node must give false without being dereferenced.
    EXPECT_FALSE(IsReadable(static_cast<INode*>(nullptr)));
    // WriteOnly has no mode of its own; the WO comes from WoReg through pValue.
    EXPECT_FALSE(IsReadable(d.node("WriteOnly")));
    try {
        CIntegerPtr(d.node("Gated"))->GetValue();
        // FAIL returns from the test, so a read that wrongly succeeds cannot end up in the catch
        // block.
        FAIL() << "read of an unavailable node";
    } catch (const GenICam::AccessException& e) {
        // The wording is checked too, so changing this message in the library breaks the test.
        EXPECT_NE(std::string(e.GetDescription()).find("Node is not readable"), std::string::npos);
    }
    EXPECT_THROW(CIntegerPtr(d.node("ReadOnly"))->SetValue(2), GenICam::AccessException);
    // Lock starts at 0, so Locked is writable until this line.
    CIntegerPtr(d.node("Lock"))->SetValue(1);
    EXPECT_THROW(CIntegerPtr(d.node("Locked"))->SetValue(2), GenICam::AccessException);
}

TEST(Access, RangeChecksOnWrite)
{
    Device d(kAccess);
    CIntegerPtr p = d.node("Plain");
    // Plain runs from 0 to 100 in steps of 5. The bad values each break one rule: -5 and 105 lie
    // on a step but outside the limits, while 7 is inside them but 2 past a step.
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

// A float's increment is checked with the rounding its own arithmetic makes: values on a step of a fine increment
// far from the minimum are taken, values between two steps are not.
TEST(Access, FloatStepsFarFromTheMinimum)
{
    Device d(R"(<Float Name="Fine"><Value>0.1</Value><Min>0.1</Min><Max>1e6</Max><Inc>1e-9</Inc></Float>
<Float Name="Milli"><Value>0</Value><Min>0</Min><Max>1e9</Max><Inc>0.001</Inc></Float>
<Float Name="Coarse"><Value>0</Value><Min>0</Min><Max>1e9</Max><Inc>0.25</Inc></Float>)");
    // Each value is min + steps * inc, so whole step counts must pass and fractional ones must
    // fail. The longest Fine case lands near 544378.97, where neighbouring doubles are about
    // 1.2e-10 apart, roughly an eighth of the 1e-9 increment. A check that demands exact multiples
    // would refuse it, yet half a step must still be told apart.
    const struct {
        const char* node;
        double min, inc, steps;
        bool ok;
    } cases[] = {
        { "Fine", 0.1, 1e-9, 0, true },
        { "Fine", 0.1, 1e-9, 1, true },
        { "Fine", 0.1, 1e-9, 1e11, true },
        { "Fine", 0.1, 1e-9, 544378868950399, true },
        { "Fine", 0.1, 1e-9, 1e11 + 0.5, false },
        { "Fine", 0.1, 1e-9, 0.5, false },
        { "Milli", 0, 0.001, 67402848012, true },
        { "Milli", 0, 0.001, 67402848012.5, false },
        { "Coarse", 0, 0.25, 4e9 - 1, true },
        { "Coarse", 0, 0.25, 4e9 - 1.5, false },
        { "Coarse", 0, 0.25, 0.1, false },
    };
    for (const auto& c : cases) {
        CFloatPtr f = d.node(c.node);
        // Computed in double on purpose, so the value carries the rounding error that the check
        // has to tolerate.
        const double value = c.min + c.steps * c.inc;
        if (c.ok) {
            EXPECT_NO_THROW(f->SetValue(value)) << c.node << " " << c.steps;
        } else {
            EXPECT_THROW(f->SetValue(value), GenICam::OutOfRangeException) << c.node << " " << c.steps;
        }
    }
}

// Register writes and formula reads go through their nodes' own access paths: every way a mode can
// close them (lock, availability, imposed mode, the port's own mode) must stop them, and a write that is
// refused must not reach the device; Verify checks the limits on both.
TEST(Access, GatedRegisterWritesAndFormulaReads)
{
    // R is gated by both Lock and Avail, IK and FK by Avail alone, and the Plain formulas by
    // nothing. P stays ungated as the input of all four formulas, so a formula that refuses to
    // read does so through its own mode.
    const char* const nodes = R"(
<IntReg Name="R"><pIsLocked>Lock</pIsLocked><pIsAvailable>Avail</pIsAvailable><Address>0x10</Address>
  <Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></IntReg>
<IntReg Name="P"><Address>0x14</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></IntReg>
<Integer Name="Lock"><Value>0</Value></Integer>
<Integer Name="Avail"><Value>1</Value></Integer>
<IntSwissKnife Name="IK"><pIsAvailable>Avail</pIsAvailable><pVariable Name="P">P</pVariable>
  <Formula>P * 2</Formula></IntSwissKnife>
<SwissKnife Name="FK"><pIsAvailable>Avail</pIsAvailable><pVariable Name="P">P</pVariable>
  <Formula>P * 2</Formula></SwissKnife>
<IntSwissKnife Name="PlainIK"><pVariable Name="P">P</pVariable><Formula>P * 2</Formula></IntSwissKnife>
<SwissKnife Name="PlainFK"><pVariable Name="P">P</pVariable><Formula>P * 2</Formula></SwissKnife>
)";
    enum Gate { LockOn, AvailOff, ImposeRO, ImposeNA, PortRO };
    for (const Gate gate : { LockOn, AvailOff, ImposeRO, ImposeNA, PortRO }) {
        Device d(nodes);
        CIntegerPtr r = d.node("R"), p = d.node("P"), ik = d.node("IK"), plainIk = d.node("PlainIK");
        CFloatPtr fk = d.node("FK"), plainFk = d.node("PlainFK");
        // Values are stored while all gates are open: 3 is what R must still hold at the end, and
        // 4 in P makes each formula give 8. The reads also mean that the formulas have been
        // evaluated once before a gate closes.
        r->SetValue(3);
        p->SetValue(4);
        EXPECT_EQ(ik->GetValue(), 8);
        EXPECT_DOUBLE_EQ(fk->GetValue(), 8);
        switch (gate) {
        case LockOn:
            CIntegerPtr(d.node("Lock"))->SetValue(1);
            break;
        case AvailOff:
            CIntegerPtr(d.node("Avail"))->SetValue(0);
            break;
        case ImposeRO:
        case ImposeNA:
            // Only nodes without an Avail link of their own, plus R, get the imposed mode; IK and
            // FK are covered by AvailOff.
            for (const char* n : { "R", "PlainIK", "PlainFK" })
                d.node(n)->ImposeAccessMode(gate == ImposeRO ? RO : NA);
            break;
        case PortRO:
            // Set straight on the port, with no node told about it, so R has to ask the port again
            // at the next write.
            d.port.mode = RO;
            break;
        }
        // Taken after the stores above, so from here on any increase can only come from a refused
        // write that went through.
        const int writes = d.port.writes;
        EXPECT_THROW(r->SetValue(9), GenICam::AccessException) << gate;
        // Passing false for Verify drops the limit checks but must not drop the access check.
        EXPECT_THROW(r->SetValue(9, false), GenICam::AccessException) << gate;
        EXPECT_EQ(d.port.writes, writes) << gate;
        // The memory is compared as well as the count: the 3 stored earlier has to be there.
        EXPECT_EQ(d.port.peek32le(0x10), 3u) << gate;
        const bool formulasClosed = gate == AvailOff || gate == ImposeNA;
        if (gate == AvailOff) {
            EXPECT_THROW(ik->GetValue(), GenICam::AccessException);
            EXPECT_THROW(fk->GetValue(), GenICam::AccessException);
        }
        if (gate == ImposeNA) {
            EXPECT_THROW(plainIk->GetValue(), GenICam::AccessException);
            EXPECT_THROW(plainFk->GetValue(), GenICam::AccessException);
        }
        // A lock on R, an imposed RO and a read-only port all leave reading open, so the formulas
        // must still give 4 * 2 = 8, here with Verify on.
        if (!formulasClosed) {
            EXPECT_EQ(plainIk->GetValue(true), 8) << gate;
            EXPECT_DOUBLE_EQ(plainFk->GetValue(true), 8) << gate;
        }
    }
    // Verify on a register write and on formula reads: limits hold on both.
    Device d(std::string(nodes) + R"(
<IntReg Name="Small"><Address>0x18</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
  </IntReg>
<IntSwissKnife Name="Capped"><pVariable Name="P">P</pVariable><Formula>P * 2</Formula><Max>10</Max></IntSwissKnife>
<SwissKnife Name="FCapped"><pVariable Name="P">P</pVariable><Formula>P * 2</Formula><Max>10</Max></SwissKnife>
)");
    CIntegerPtr p = d.node("P"), capped = d.node("Capped"), small = d.node("Small");
    CFloatPtr fcapped = d.node("FCapped");
    const int writes = d.port.writes;
    // 1 << 33 is 8589934592, too large for a 4-byte register. The shift is done in int64_t because
    // shifting a 32-bit int by 33 is undefined.
    EXPECT_THROW(small->SetValue(int64_t { 1 } << 33), GenICam::OutOfRangeException);
    EXPECT_EQ(d.port.writes, writes);
    small->SetValue(int64_t { 1 } << 33, false); // unchecked: the low bytes reach the device
    EXPECT_EQ(d.port.writes, writes + 1);
    // With P at 4 the result 8 is below the Max of 10. With P at 6 it is 12, so a verified read
    // throws while the unverified one at the end still returns 12.
    p->SetValue(4);
    EXPECT_EQ(capped->GetValue(true), 8);
    EXPECT_DOUBLE_EQ(fcapped->GetValue(true), 8);
    p->SetValue(6);
    EXPECT_THROW(capped->GetValue(true), GenICam::OutOfRangeException);
    EXPECT_THROW(fcapped->GetValue(true), GenICam::OutOfRangeException);
    EXPECT_EQ(capped->GetValue(), 12);
}

// A register's access as writes and formula reads decide it (from one table) matches the access mode the
// node reports (from the rules), for every register mode, mode imposed on the port node and on the
// register, and mode of the connected port; the connected port's mode changes without notice.
TEST(Access, RegisterAccessOnWritesAndFormulaReadsFollowsTheRules)
{
    // Only an AccessException counts as a refusal; any other exception escapes and fails the test,
    // so it cannot pass for a closed gate.
    const auto canRun = [](const auto& f) {
        try {
            f();
            return true;
        } catch (const GenICam::AccessException&) {
            return false;
        }
    };
    // Covers 3 * 4 * 4 * 5 = 240 combinations, each on a fresh Device.
    for (const char* mode : { "RO", "WO", "RW" })
        for (const EAccessMode onPort : { RW, RO, WO, NA })
            for (const EAccessMode onRegister : { RW, RO, WO, NA })
                for (const EAccessMode connected : { RW, RO, WO, NA, NI }) {
                    Device d(std::string("<IntReg Name=\"A\"><Address>0</Address><Length>4</Length><AccessMode>") + mode
                        + R"(</AccessMode><pPort>Device</pPort></IntReg>
<IntReg Name="B"><Address>4</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></IntReg>
<IntSwissKnife Name="Q"><pVariable Name="A">A</pVariable><pVariable Name="B">B</pVariable>
  <Formula>A * 3 + B</Formula></IntSwissKnife>)");
                    INode* a = d.node("A");
                    CIntegerPtr b = d.node("B"), q = d.node("Q");
                    // Both modes are imposed while the connected port still has its initial mode,
                    // so the later change of that mode is the last thing to happen.
                    d.node("Device")->ImposeAccessMode(onPort);
                    a->ImposeAccessMode(onRegister);
                    if (IsReadable(a))
                        CIntegerPtr(a)->GetValue(); // kept, so that the formula reads what the register keeps
                    // An imposed RO or NA on the port node closes B as well, so the store is tried
                    // only where it is allowed.
                    if (IsWritable(b))
                        b->SetValue(2);
                    // No node is notified here; an access decision remembered from the read or
                    // write above would now be wrong.
                    d.port.mode = connected;
                    const std::string what = std::string(mode) + " " + std::to_string(onPort) + " "
                        + std::to_string(onRegister) + " " + std::to_string(connected);
                    // The formula needs both A and B, so one unreadable operand must stop it. It
                    // runs before the write to A, which could otherwise disturb the value kept by
                    // the earlier read.
                    EXPECT_EQ(canRun([&] { q->GetValue(); }), IsReadable(a) && IsReadable(b)) << what;
                    EXPECT_EQ(canRun([&] { CIntegerPtr(a)->SetValue(9, false); }), IsWritable(a)) << what;
                }
}

// SelfLoop names itself as its pValue, so following the pointer would never end. Asking for the
// mode gives a special marker value, while reading the value throws.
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
    // The exception comes from the empty pointer's arrow operator, before GetValue is reached.
    EXPECT_THROW(none->GetValue(), GenICam::LogicalErrorException);
}

} // namespace
