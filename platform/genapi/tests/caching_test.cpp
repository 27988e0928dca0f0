// Caching: cache modes, verify and ignore-cache reads, invalidators, selectors and polling.
#include "memory_port.h"

#include <gtest/gtest.h>

using namespace GenApi;
using genapi_test::Device;

namespace {

const char* const kCaching = R"(
<IntReg Name="Through"><Address>0x00</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
  <Cachable>WriteThrough</Cachable></IntReg>
<IntReg Name="Around"><Address>0x04</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
  <Cachable>WriteAround</Cachable></IntReg>
<IntReg Name="Never"><Address>0x08</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
  <Cachable>NoCache</Cachable></IntReg>
<IntReg Name="Status"><Address>0x0c</Address><Length>4</Length><AccessMode>RO</AccessMode><pPort>Device</pPort>
  <pInvalidator>Through</pInvalidator><PollingTime>100</PollingTime></IntReg>
<Integer Name="Derived"><pValue>Status</pValue></Integer>

<Enumeration Name="GainSelector"><pSelected>Gain</pSelected><pSelected>GainFixed</pSelected>
  <EnumEntry Name="All"><Value>0</Value></EnumEntry>
  <EnumEntry Name="Red"><Value>1</Value></EnumEntry>
  <pValue>GainSelectorReg</pValue></Enumeration>
<IntReg Name="GainSelectorReg"><Address>0x20</Address><Length>4</Length><AccessMode>RW</AccessMode>
  <pPort>Device</pPort></IntReg>
<Integer Name="Gain"><pValue>GainReg</pValue></Integer>
<IntReg Name="GainReg"><Address>0x30</Address><pIndex Offset="4">GainSelector</pIndex><Length>4</Length>
  <AccessMode>RW</AccessMode><pPort>Device</pPort></IntReg>
<Integer Name="GainFixed"><pValue>GainFixedReg</pValue></Integer>
<IntReg Name="GainFixedReg"><Address>0x40</Address><Length>4</Length><AccessMode>RW</AccessMode>
  <pPort>Device</pPort></IntReg>

<IntSwissKnife Name="Sum"><pVariable Name="A">Through</pVariable><pVariable Name="G">Gain</pVariable>
  <pVariable Name="L">Limited</pVariable><Formula>A + G + L.Max</Formula></IntSwissKnife>
<Integer Name="Limited"><Value>0</Value><Max>100</Max></Integer>
<SwissKnife Name="Live"><pVariable Name="N">Never</pVariable><Formula>N * 0.5</Formula></SwissKnife>
)";

TEST(Caching, ModesDecideWhatIsReadAgain)
{
    Device d(kCaching);
    struct Case {
        const char* node;
        size_t address;
        int readsAfterWriteAndTwoReads;
        bool cachable;
    } cases[] = { { "Through", 0x00, 0, true }, { "Around", 0x04, 1, true }, { "Never", 0x08, 2, false } };
    for (const auto& c : cases) {
        CIntegerPtr p = d.node(c.node);
        EXPECT_EQ(p->GetNode()->IsCachable(), c.cachable) << c.node;
        p->SetValue(3);
        const int before = d.port.reads;
        EXPECT_EQ(p->GetValue(), 3);
        EXPECT_EQ(p->GetValue(), 3);
        EXPECT_EQ(d.port.reads - before, c.readsAfterWriteAndTwoReads) << c.node;
    }
}

TEST(Caching, IgnoreCacheReadsTheDevice)
{
    Device d(kCaching);
    CIntegerPtr p = d.node("Through");
    EXPECT_EQ(p->GetValue(), 0);
    EXPECT_TRUE(p->IsValueCacheValid());
    d.port.poke32le(0x00, 9);
    EXPECT_EQ(p->GetValue(), 0);
    EXPECT_EQ(p->GetValue(false, true), 9);
    d.port.poke32le(0x00, 10);
    d.map._InvalidateNodes();
    EXPECT_FALSE(p->IsValueCacheValid());
    EXPECT_EQ(p->GetValue(), 10);
}

// Records writes and plays them back, as a device's start-up script would.
class Recorder : public IPortWriteList {
public:
    void Write(const void* buffer, int64_t address, int64_t length) override
    {
        const auto* b = static_cast<const uint8_t*>(buffer);
        writes.push_back({ address, std::vector<uint8_t>(b, b + length) });
    }
    void Replay(IPort* port) override
    {
        for (const auto& [address, bytes] : writes)
            port->Write(bytes.data(), address, static_cast<int64_t>(bytes.size()));
    }
    std::vector<std::pair<int64_t, std::vector<uint8_t>>> writes;
};

TEST(Caching, PortInvalidationAndReplay)
{
    Device d(kCaching);
    CIntegerPtr p = d.node("Through");
    EXPECT_EQ(p->GetValue(), 0);
    d.port.poke32le(0x00, 5);
    EXPECT_EQ(p->GetValue(), 0);
    d.port.InvalidateNode(); // the port tells the map its registers changed behind its back
    EXPECT_EQ(p->GetValue(), 5);
    EXPECT_EQ(d.port.GetSwapEndianess(), No);

    Recorder recorder;
    const uint8_t seven[4] = { 7, 0, 0, 0 };
    recorder.Write(seven, 0x00, 4);
    d.port.Replay(&recorder);
    EXPECT_EQ(p->GetValue(), 7);
}

TEST(Caching, InvalidatorAndDependentsSeeFreshValues)
{
    Device d(kCaching);
    CIntegerPtr status = d.node("Status");
    CIntegerPtr derived = d.node("Derived");
    EXPECT_EQ(derived->GetValue(), 0);
    d.port.poke32le(0x0c, 42);
    EXPECT_EQ(derived->GetValue(), 0); // cached
    CIntegerPtr(d.node("Through"))->SetValue(1); // invalidates Status
    EXPECT_EQ(derived->GetValue(), 42);
    d.port.poke32le(0x0c, 43);
    d.map._Poll(50);
    EXPECT_EQ(status->GetValue(), 42);
    d.map._Poll(60);
    EXPECT_EQ(status->GetValue(), 43);
    EXPECT_EQ(status->GetNode()->GetPollingTime(), 100);
}

TEST(Caching, SelectorChangeGivesTheSelectedValue)
{
    Device d(kCaching);
    d.port.poke32le(0x30, 10);
    d.port.poke32le(0x34, 20);
    d.port.poke32le(0x40, 100);
    CEnumerationPtr selector = d.node("GainSelector");
    CIntegerPtr gain = d.node("Gain");
    CIntegerPtr fixed = d.node("GainFixed");
    EXPECT_EQ(gain->GetValue(), 10);
    EXPECT_EQ(fixed->GetValue(), 100);
    d.port.poke32le(0x40, 200); // the device shows another value behind the selector
    selector->FromString("Red");
    EXPECT_EQ(gain->GetValue(), 20);
    EXPECT_EQ(fixed->GetValue(), 200);
    gain->SetValue(21);
    EXPECT_EQ(d.port.peek32le(0x34), 21u);

    EXPECT_TRUE(selector->GetNode()->IsSelector());
    FeatureList_t selected;
    selector->GetNode()->GetSelectedFeatures(selected);
    ASSERT_EQ(selected.size(), 2u);
    EXPECT_EQ(selected[0]->GetNode()->GetName(), "Gain");
    FeatureList_t selecting;
    gain->GetNode()->GetSelectingFeatures(selecting);
    ASSERT_EQ(selecting.size(), 1u);
    NodeList_t depending;
    selector->GetNode()->GetChildren(depending, ctDependingNodes);
    auto has = [&](const char* n) {
        for (INode* x : depending)
            if (x->GetName() == n)
                return true;
        return false;
    };
    EXPECT_TRUE(has("Gain"));
    EXPECT_TRUE(has("GainFixed"));
}

} // namespace

namespace {

// A formula's result is kept until something it reads changes, and never over an uncached register.
TEST(Caching, FormulaResultsAreKeptUntilTheirInputsChange)
{
    Device d(kCaching);
    CIntegerPtr sum = d.node("Sum");
    d.port.poke32le(0x00, 5);
    EXPECT_EQ(sum->GetValue(), 5 + 0 + 100);
    const int reads = d.port.reads;
    EXPECT_EQ(sum->GetValue(), 105);
    EXPECT_TRUE(sum->IsValueCacheValid());
    EXPECT_EQ(d.port.reads, reads);

    d.port.poke32le(0x00, 6); // behind the layer's back: the cache stands until asked to read
    EXPECT_EQ(sum->GetValue(), 105);
    EXPECT_EQ(sum->GetValue(false, true), 106);
    CIntegerPtr(d.node("Through"))->SetValue(7);
    EXPECT_EQ(sum->GetValue(), 107);
    CEnumerationPtr(d.node("GainSelector"))->FromString("Red");
    CIntegerPtr(d.node("Gain"))->SetValue(20);
    EXPECT_EQ(sum->GetValue(), 127);
    CEnumerationPtr(d.node("GainSelector"))->FromString("All");
    EXPECT_EQ(sum->GetValue(), 107);
    CIntegerPtr(d.node("Limited"))->ImposeMax(50);
    EXPECT_EQ(sum->GetValue(), 57);
    d.port.poke32le(0x00, 1);
    d.map._InvalidateNodes();
    EXPECT_EQ(sum->GetValue(), 51);

    CFloatPtr live = d.node("Live");
    d.port.poke32le(0x08, 4);
    EXPECT_DOUBLE_EQ(live->GetValue(), 2.0);
    d.port.poke32le(0x08, 6);
    EXPECT_DOUBLE_EQ(live->GetValue(), 3.0);
    EXPECT_FALSE(live->IsValueCacheValid());
}

// Formulas over formulas over registers: after any change, each value is the one a fresh evaluation of
// every variable would give, whichever way the change arrived.
const char* const kChain = R"(
<IntReg Name="A"><Address>0x00</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></IntReg>
<IntReg Name="B"><Address>0x04</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></IntReg>
<IntReg Name="Gate"><Address>0x08</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></IntReg>
<IntReg Name="C"><Address>0x0c</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
  <pIsAvailable>Gate</pIsAvailable></IntReg>
<IntReg Name="Live"><Address>0x10</Address><Length>4</Length><AccessMode>RO</AccessMode><pPort>Device</pPort>
  <Cachable>NoCache</Cachable></IntReg>
<Integer Name="BValue"><pValue>B</pValue></Integer>
<IntSwissKnife Name="Inner"><pVariable Name="B">BValue</pVariable><pVariable Name="A">A</pVariable>
  <Formula>B * 10 + A</Formula></IntSwissKnife>
<SwissKnife Name="Outer"><pVariable Name="I">Inner</pVariable><pVariable Name="A">A</pVariable>
  <pVariable Name="C">C</pVariable><Formula>I * 2 + A + C / 2</Formula></SwissKnife>
<IntSwissKnife Name="WithLive"><pVariable Name="L">Live</pVariable><pVariable Name="A">A</pVariable>
  <Formula>L * 100 + A</Formula></IntSwissKnife>
)";

TEST(Caching, FormulaChainsFollowEveryChangeOfTheirVariables)
{
    Device d(kChain);
    CIntegerPtr a = d.node("A"), bValue = d.node("BValue"), c = d.node("C"), gate = d.node("Gate");
    CIntegerPtr inner = d.node("Inner"), withLive = d.node("WithLive");
    CFloatPtr outer = d.node("Outer");
    d.port.poke32le(0x00, 1);
    d.port.poke32le(0x04, 2);
    d.port.poke32le(0x08, 1);
    d.port.poke32le(0x0c, 4);
    const auto expectValues = [&](int64_t innerValue, double outerValue, const char* step) {
        EXPECT_EQ(inner->GetValue(), innerValue) << step;
        EXPECT_DOUBLE_EQ(outer->GetValue(), outerValue) << step;
    };
    expectValues(21, 21 * 2 + 1 + 2, "first read");
    a->SetValue(3);
    expectValues(23, 23 * 2 + 3 + 2, "write to a variable of both");
    bValue->SetValue(5);
    expectValues(53, 53 * 2 + 3 + 2, "write through a node a variable points to");

    // A read with IgnoreCache refreshes C's cache without telling anyone; the next evaluation sees it.
    d.port.poke32le(0x0c, 10);
    expectValues(53, 111, "behind the map's back, results stand");
    EXPECT_EQ(c->GetValue(false, true), 10);
    a->SetValue(3);
    expectValues(53, 106 + 3 + 5, "after a refresh of one variable and a write to another");

    gate->SetValue(0);
    EXPECT_THROW(outer->GetValue(), GenICam::AccessException);
    EXPECT_EQ(inner->GetValue(), 53);
    gate->SetValue(1);
    expectValues(53, 114, "variable available again");

    d.port.poke32le(0x00, 7);
    d.port.InvalidateNode();
    expectValues(57, 57 * 2 + 7 + 5, "port invalidated");
    d.port.poke32le(0x04, 1);
    d.map._InvalidateNodes();
    expectValues(17, 17 * 2 + 7 + 5, "map invalidated");
    d.port.poke32le(0x00, 0);
    d.port.poke32le(0x04, 0);
    d.port.poke32le(0x0c, 0);
    EXPECT_DOUBLE_EQ(outer->GetValue(false, true), 0);
    expectValues(0, 0, "after IgnoreCache through the chain");

    // Written but no longer readable: the formula fails rather than use the value it had.
    d.port.mode = WO;
    a->SetValue(2);
    EXPECT_THROW(outer->GetValue(), GenICam::AccessException);
    EXPECT_THROW(inner->GetValue(), GenICam::AccessException);
    d.port.mode = RW;
    expectValues(2, 2 * 2 + 2 + 0, "readable again");

    // An uncached variable is read on every evaluation, the others are not.
    for (uint32_t live : { 1u, 2u, 3u }) {
        d.port.poke32le(0x10, live);
        const int reads = d.port.reads;
        EXPECT_EQ(withLive->GetValue(), live * 100 + 2);
        EXPECT_EQ(d.port.reads - reads, 1);
    }
}

// IgnoreCache reads every variable register again, and only then.
TEST(Caching, IgnoreCacheReadsEveryVariableOfAFormula)
{
    Device d(kChain);
    CFloatPtr outer = d.node("Outer");
    d.port.poke32le(0x08, 1); // C available
    EXPECT_DOUBLE_EQ(outer->GetValue(), 0);
    int reads = d.port.reads;
    EXPECT_DOUBLE_EQ(outer->GetValue(), 0);
    EXPECT_EQ(d.port.reads, reads);
    d.port.poke32le(0x00, 1);
    d.port.poke32le(0x04, 1);
    d.port.poke32le(0x0c, 8);
    EXPECT_DOUBLE_EQ(outer->GetValue(), 0);
    EXPECT_DOUBLE_EQ(outer->GetValue(false, true), 11 * 2 + 1 + 4);
    EXPECT_EQ(d.port.reads - reads, 4); // A twice (in Inner and Outer), B and C
    reads = d.port.reads;
    EXPECT_DOUBLE_EQ(outer->GetValue(), 27);
    EXPECT_EQ(d.port.reads, reads);
}

// A long sum of products of V0 to V3: past one word of the steps a change reaches, or past every bound.
std::string longSum(int terms)
{
    std::string f = "0";
    for (int k = 1; k <= terms; ++k)
        f += (k % 3 ? " + V" : " - V") + std::to_string(k % 4) + " * " + std::to_string(k);
    return f;
}
double longSumValue(const int64_t* v, int terms)
{
    int64_t r = 0;
    for (int k = 1; k <= terms; ++k)
        r += (k % 3 ? 1 : -1) * v[k % 4] * k;
    return double(r);
}

// Formulas over kept variable values recompute only the parts a changed variable reaches. After every
// write, in any order and to any variable, the kept result must be the one a fresh evaluation gives
// (IgnoreCache reads every variable again and evaluates in formula order) and the one C++ gives.
TEST(Caching, KeptFormulasMatchFreshEvaluationAfterEveryWrite)
{
    struct Case {
        const char* type;
        std::string formula; // escaped for the description
        double (*cpp)(const int64_t* v);
    };
    const Case cases[] = {
        { "IntSwissKnife", "V0 * V1 + V2 * V3 - V1 / (V2 + 1) + (V3 &lt;&lt; 2) + (V0 &amp; V1) + V2 % 7",
            [](const int64_t* v) {
                return double(v[0] * v[1] + v[2] * v[3] - v[1] / (v[2] + 1) + (v[3] << 2) + (v[0] & v[1]) + v[2] % 7);
            } },
        { "SwissKnife", "V0 * V1 + V2 * V3 - V1 / (V2 + 1) + V3 * 4 + (V0 - V1) * 0.5 + V2 / 7",
            [](const int64_t* v) {
                const auto f = [v](int k) { return double(v[k]); };
                return f(0) * f(1) + f(2) * f(3) - f(1) / (f(2) + 1) + f(3) * 4 + (f(0) - f(1)) * 0.5 + f(2) / 7;
            } },
        // Results that stay the same while their inputs change: what reads them must still follow.
        { "IntSwissKnife", "(V0 &gt; 5) * 1000 + (V1 = V2) * 100 + -V3 + ~V0 + !V1",
            [](const int64_t* v) { return double((v[0] > 5) * 1000 + (v[1] == v[2]) * 100 - v[3] + ~v[0] + !v[1]); } },
        { "SwissKnife", "(V0 &gt; 5) * 1000 + (V1 = V2) * 100 + -V3 + V0 * V0 * 0.25",
            [](const int64_t* v) {
                return double((v[0] > 5) * 1000 + (v[1] == v[2]) * 100) - double(v[3])
                    + double(v[0]) * double(v[0]) * 0.25;
            } },
        { "IntSwissKnife", "V2", [](const int64_t* v) { return double(v[2]); } },
        { "IntSwissKnife", longSum(40), [](const int64_t* v) { return longSumValue(v, 40); } },
        { "SwissKnife", longSum(40), [](const int64_t* v) { return longSumValue(v, 40); } },
        { "IntSwissKnife", longSum(150), [](const int64_t* v) { return longSumValue(v, 150); } },
    };
    // Writes before each read: up to three variables (-1 for none) and their values. Same values again, values
    // that keep comparisons as they were, values that turn them, and two or three variables changed between
    // reads (one of them perhaps to the value it had), alone and between reads after single changes.
    struct Write {
        int var;
        int64_t x;
        int var2 = -1;
        int64_t x2 = 0;
        int var3 = -1;
        int64_t x3 = 0;
    };
    const Write writes[] = { { 0, 7 }, { 1, 3 }, { 2, 3 }, { 3, 9 }, { 0, 8 }, { 0, 8 }, { 1, 4 }, { 2, 4 }, { 0, 2 },
        { 3, 0 }, { 2, 1 }, { 1, 1 }, { 0, 6 }, { 3, 12345 }, { 1, 0 }, { 2, 0 }, { 0, 5, 1, 6 }, { 2, 9 },
        { 3, 2, 2, 7 }, { 0, 3, 0, 4 }, { 1, 6, 3, 2 }, { 1, 2 }, { 3, 5, 0, 9, 2, 11 }, { 0, 1 }, { 1, 2, 2, 8, 3, 1 },
        { 2, 13, 1, 3, 0, 4 }, { 3, 6 } };
    for (const auto& c : cases) {
        std::string nodes = std::string("<") + c.type + " Name=\"F\">";
        std::string registers;
        for (int k = 0; k < 4; ++k) {
            const std::string n = "V" + std::to_string(k);
            registers += "<IntReg Name=\"" + n + "\"><Address>" + std::to_string(4 * k)
                + "</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></IntReg>";
            nodes += "<pVariable Name=\"" + n + "\">" + n + "</pVariable>";
        }
        Device d(registers + nodes + "<Formula>" + c.formula + "</Formula></" + c.type + ">");
        CFloatPtr asFloat = d.node("F");
        CIntegerPtr asInt = d.node("F");
        const bool isFloat = asFloat.IsValid();
        const auto value = [&](bool ignoreCache) {
            return isFloat ? asFloat->GetValue(false, ignoreCache) : double(asInt->GetValue(false, ignoreCache));
        };
        int64_t v[4] = { 1, 1, 1, 1 };
        for (int k = 0; k < 4; ++k)
            CIntegerPtr(d.node(("V" + std::to_string(k)).c_str()))->SetValue(v[k]);
        EXPECT_EQ(value(false), c.cpp(v)) << c.formula;
        for (const Write& w : writes) {
            std::string what = " after";
            for (const auto& [var, x] :
                { std::pair { w.var, w.x }, std::pair { w.var2, w.x2 }, std::pair { w.var3, w.x3 } }) {
                if (var < 0)
                    continue;
                v[var] = x;
                CIntegerPtr(d.node(("V" + std::to_string(var)).c_str()))->SetValue(x);
                what += " V" + std::to_string(var) + " = " + std::to_string(x);
            }
            const double kept = value(false);
            EXPECT_EQ(kept, c.cpp(v)) << c.formula << what;
            EXPECT_EQ(kept, value(true)) << c.formula << what;
        }
    }
}

// A formula over registers written every way a register write goes: the kept result after each write is
// the one a fresh evaluation gives and the one the device's bytes give. R and S are the variables; some
// rows put S at R's address, so that a write to either changes the other. Where R is not cached on writes,
// the device keeps another value than the one written, which the formula must then read; where R's cache
// is dropped later (invalidated by S, polled), the device changes R's bytes first, so that a value R
// handed over at its write must no longer count.
TEST(Caching, KeptFormulasFollowEveryKindOfRegisterWrite)
{
    const auto reg = [](const char* name, const char* address, int length, const char* extra) {
        return std::string("<IntReg Name=\"") + name + "\">" + address + "<Length>" + std::to_string(length)
            + "</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>" + extra + "</IntReg>";
    };
    const std::string plainS = reg("S", "<Address>0x80</Address>", 4, "");
    struct Case {
        const char* what;
        std::string r, s;
        std::vector<int64_t> values; // written to R in turn, with writes to S between
        bool aroundCache = false; // R's reads after a write go to the device, which here keeps another value
        bool changedLater = false; // the device changes R's bytes after the check that follows R's write
    };
    const Case cases[] = {
        { "four bytes", reg("R", "<Address>0x10</Address>", 4, ""), plainS, { 7, 0xfffffffe, 0, 7 } },
        { "eight bytes, signed", reg("R", "<Address>0x10</Address>", 8, "<Sign>Signed</Sign>"), plainS,
            { -5, int64_t { 1 } << 40, -(int64_t { 1 } << 60), 3 } },
        { "five bytes", reg("R", "<Address>0x10</Address>", 5, ""), plainS, { 0x12345678ab, 1, 0xff00000000 } },
        { "two bytes, signed", reg("R", "<Address>0x10</Address>", 2, "<Sign>Signed</Sign>"), plainS,
            { -2, 0x7fff, -0x8000 } },
        { "big-endian", reg("R", "<Address>0x10</Address>", 4, "<Endianess>BigEndian</Endianess>"), plainS,
            { 0x01020304, 9, 0xa0b0c0d0 } },
        { "written around the cache", reg("R", "<Address>0x10</Address>", 4, "<Cachable>WriteAround</Cachable>"),
            plainS, { 4, 5, 5, 6 }, true },
        { "never cached", reg("R", "<Address>0x10</Address>", 4, "<Cachable>NoCache</Cachable>"), plainS, { 4, 5, 6 },
            true },
        { "address from a node",
            reg("R", "<Address>0x10</Address><pAddress>Offset</pAddress>", 4, "")
                + "<Integer Name=\"Offset\"><Value>0x20</Value></Integer>",
            plainS, { 11, 12, 12 } },
        { "two registers at one address", reg("R", "<Address>0x10</Address>", 4, ""),
            reg("S", "<Address>0x10</Address>", 4, ""), { 21, 22, 23 } },
        { "a field and its whole register",
            "<MaskedIntReg Name=\"R\"><Address>0x10</Address><Length>4</Length><AccessMode>RW</AccessMode>"
            "<pPort>Device</pPort><LSB>8</LSB><MSB>15</MSB></MaskedIntReg>",
            reg("S", "<Address>0x10</Address>", 4, ""), { 0x5a, 0, 0xff } },
        { "invalidated by S", reg("R", "<Address>0x10</Address>", 4, "<pInvalidator>S</pInvalidator>"), plainS,
            { 31, 32, 32 }, false, true },
        { "polled", reg("R", "<Address>0x10</Address>", 4, "<PollingTime>10</PollingTime>"), plainS, { 41, 42 }, false,
            true },
        { "selecting S", reg("R", "<Address>0x10</Address>", 4, "<pSelected>S</pSelected>"), plainS, { 51, 52, 52 } },
    };
    for (const Case& c : cases) {
        Device d(c.r + c.s + R"(
<IntSwissKnife Name="F"><pVariable Name="R">R</pVariable><pVariable Name="S">S</pVariable>
  <Formula>R * 3 + S</Formula></IntSwissKnife>
<SwissKnife Name="G"><pVariable Name="R">R</pVariable><pVariable Name="S">S</pVariable>
  <Formula>R * 0.5 - S</Formula></SwissKnife>)");
        CIntegerPtr r = d.node("R"), s = d.node("S"), f = d.node("F");
        CFloatPtr g = d.node("G");
        const auto check = [&](const std::string& what) {
            const int64_t keptF = f->GetValue();
            const double keptG = g->GetValue();
            // The bytes R keeps are the device's too, not only the value decoded from them; looked at before
            // anything reads the device afresh.
            CRegisterPtr bytes = d.node("R");
            const auto at = d.port.memory.begin() + bytes->GetAddress();
            std::vector<uint8_t> kept(static_cast<size_t>(bytes->GetLength()));
            bytes->Get(kept.data(), bytes->GetLength());
            EXPECT_EQ(kept, std::vector<uint8_t>(at, at + bytes->GetLength())) << what;
            EXPECT_EQ(keptF, f->GetValue(false, true)) << what;
            EXPECT_EQ(keptG, g->GetValue(false, true)) << what;
            const int64_t rv = r->GetValue(false, true), sv = s->GetValue(false, true);
            EXPECT_EQ(keptF, rv * 3 + sv) << what;
            EXPECT_EQ(keptG, double(rv) * 0.5 - double(sv)) << what;
        };
        check(std::string(c.what) + ", first read");
        int64_t next = 0x300;
        for (const int64_t x : c.values) {
            r->SetValue(x);
            if (c.aroundCache)
                d.port.poke32le(0x10, static_cast<uint32_t>(x + 1000));
            check(std::string(c.what) + ", R = " + std::to_string(x));
            if (!c.aroundCache) {
                EXPECT_EQ(r->GetValue(false, true), x) << c.what;
            }
            if (c.changedLater) {
                // Read again as written, so that the next kept read would take R from what it keeps.
                r->SetValue(x);
                EXPECT_EQ(f->GetValue(), x * 3 + s->GetValue()) << c.what;
                r->SetValue(x + 1);
                d.port.poke32le(0x10, static_cast<uint32_t>(x + 2000));
                d.map._Poll(20);
            }
            s->SetValue(++next);
            check(std::string(c.what) + ", S = " + std::to_string(next));
        }
    }
}

// A variable register read from what it keeps still answers to its access: an imposed mode that makes it
// unreadable fails the formula, as the port's own mode does. A write-only port takes the write, and the
// value written is then no value the formula may read.
TEST(Caching, KeptVariablesFollowImposedAccess)
{
    struct Case {
        EAccessMode imposed; // on A after its write
        EAccessMode port; // the port's own mode during the write
    };
    for (const Case c : { Case { WO, RW }, Case { NA, RW }, Case { NI, RW }, Case { RW, WO } }) {
        Device d(R"(
<IntReg Name="A"><Address>0x00</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></IntReg>
<IntSwissKnife Name="Q"><pVariable Name="A">A</pVariable><Formula>A * 3</Formula></IntSwissKnife>
)");
        CIntegerPtr a = d.node("A"), q = d.node("Q");
        a->SetValue(5);
        EXPECT_EQ(q->GetValue(), 15);
        d.port.mode = c.port;
        a->SetValue(6);
        if (c.imposed != RW)
            a->GetNode()->ImposeAccessMode(c.imposed);
        EXPECT_THROW(q->GetValue(), GenICam::AccessException) << c.imposed << " " << c.port;
        if (c.imposed == RW) {
            d.port.mode = RW;
            EXPECT_EQ(q->GetValue(), 18);
        }
    }
}

// Chains of formulas around the bound of nested evaluation: a kept evaluation ends as a fresh one does,
// with the value or with the error, whichever node the chain ends in.
TEST(Caching, KeptChainsAtTheDepthBound)
{
    for (const int length : { 397, 398, 399, 400, 401 }) {
        std::string nodes = R"(<IntReg Name="R"><Address>0</Address><Length>4</Length><AccessMode>RW</AccessMode>
  <pPort>Device</pPort></IntReg>)";
        for (int k = 0; k < length; ++k)
            nodes += "<IntSwissKnife Name=\"K" + std::to_string(k) + "\"><pVariable Name=\"X\">"
                + (k ? "K" + std::to_string(k - 1) : std::string("R"))
                + "</pVariable><Formula>X + 1</Formula></IntSwissKnife>";
        Device d(nodes);
        CIntegerPtr r = d.node("R"), top = d.node(("K" + std::to_string(length - 1)).c_str());
        const auto outcome = [&](bool ignoreCache) {
            try {
                return std::to_string(top->GetValue(false, ignoreCache));
            } catch (const GenICam::GenericException&) {
                return std::string("error");
            }
        };
        r->SetValue(10);
        const std::string fresh = outcome(true);
        r->SetValue(11);
        r->SetValue(10);
        EXPECT_EQ(outcome(false), fresh) << length;
        EXPECT_EQ(fresh, length < 400 ? std::to_string(10 + length) : "error") << length;
        // Once the chain keeps its values, a write to R hands its value to K0 alone: taking it counts as
        // the read of R, one level below K0, which the bound still refuses.
        for (const int64_t x : { 12, 13 }) {
            r->SetValue(x);
            EXPECT_EQ(outcome(false), length < 400 ? std::to_string(x + length) : "error") << length << " " << x;
        }
    }
}

// A kept evaluation that a fault stops leaves no half-new result behind, and meets the faults in formula
// order: a division by zero before a variable that cannot be read is reported as the division.
TEST(Caching, KeptFormulasAfterFaults)
{
    Device d(R"(
<IntReg Name="A"><Address>0x00</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></IntReg>
<IntReg Name="B"><Address>0x04</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></IntReg>
<IntReg Name="Gate"><Address>0x08</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></IntReg>
<IntReg Name="C"><Address>0x0c</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
  <pIsAvailable>Gate</pIsAvailable></IntReg>
<IntSwissKnife Name="Q"><pVariable Name="A">A</pVariable><pVariable Name="B">B</pVariable>
  <pVariable Name="C">C</pVariable><Formula>A / B + C * 2</Formula></IntSwissKnife>
<SwissKnife Name="R"><pVariable Name="A">A</pVariable><pVariable Name="B">B</pVariable>
  <pVariable Name="C">C</pVariable><Formula>A / B + C * 2</Formula></SwissKnife>
)");
    CIntegerPtr a = d.node("A"), b = d.node("B"), gate = d.node("Gate"), c = d.node("C"), q = d.node("Q");
    CFloatPtr r = d.node("R");
    gate->SetValue(1);
    a->SetValue(12);
    b->SetValue(4);
    c->SetValue(5);
    EXPECT_EQ(q->GetValue(), 13);
    EXPECT_DOUBLE_EQ(r->GetValue(), 13);

    b->SetValue(0);
    EXPECT_THROW(q->GetValue(), GenICam::InvalidArgumentException);
    EXPECT_THROW(r->GetValue(), GenICam::InvalidArgumentException);
    gate->SetValue(0); // C unreadable, but the division comes first
    EXPECT_THROW(q->GetValue(), GenICam::InvalidArgumentException);
    EXPECT_THROW(r->GetValue(), GenICam::InvalidArgumentException);
    b->SetValue(3);
    EXPECT_THROW(q->GetValue(), GenICam::AccessException);
    EXPECT_THROW(r->GetValue(), GenICam::AccessException);
    gate->SetValue(1); // B was read by the evaluations that failed: its part is computed all the same
    EXPECT_EQ(q->GetValue(), 4 + 10);
    EXPECT_DOUBLE_EQ(r->GetValue(), 4 + 10);
    a->SetValue(30);
    c->SetValue(1);
    EXPECT_EQ(q->GetValue(), 10 + 2);
    EXPECT_DOUBLE_EQ(r->GetValue(), 10 + 2);
}

// A port that reads other nodes of its own map while the map is locked for the read that called it.
class ReentrantPort : public genapi_test::MemoryPort {
public:
    GenApi::INodeMap* map = nullptr;
    int64_t seen = -1;
    void Read(void* buffer, int64_t address, int64_t length) override
    {
        if (map && address == 0x10)
            seen = CIntegerPtr(map->GetNode("A"))->GetValue(false, true);
        MemoryPort::Read(buffer, address, length);
    }
};

TEST(Caching, PortsMayCallBackIntoTheirMap)
{
    ReentrantPort port;
    CNodeMapRef map("Device");
    map._LoadXMLFromString(genapi_test::describe(R"(
<IntReg Name="A"><Address>0x00</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></IntReg>
<IntReg Name="Live"><Address>0x10</Address><Length>4</Length><AccessMode>RO</AccessMode><pPort>Device</pPort>
  <Cachable>NoCache</Cachable></IntReg>
<IntSwissKnife Name="S"><pVariable Name="A">A</pVariable><pVariable Name="L">Live</pVariable>
  <Formula>A + L</Formula></IntSwissKnife>
)")
                               .c_str());
    map._Connect(&port, "Device");
    port.map = map._Ptr;
    port.poke32le(0x10, 2);
    CIntegerPtr(map._GetNode("A"))->SetValue(5);
    EXPECT_EQ(CIntegerPtr(map._GetNode("S"))->GetValue(), 7);
    EXPECT_EQ(port.seen, 5);
}

// A device whose register S changes when R is written, which its driver reads back at once: while the
// map is locked for R's write.
class SideEffectPort : public genapi_test::MemoryPort {
public:
    GenApi::INodeMap* map = nullptr;
    uint32_t s = 0; // S's next value, when nonzero
    void Write(const void* buffer, int64_t address, int64_t length) override
    {
        MemoryPort::Write(buffer, address, length);
        if (map && s && address == 0x10) {
            poke32le(0x14, s);
            CIntegerPtr(map->GetNode("S"))->GetValue(false, true);
        }
    }
};

// Writes to R in a row, each followed by a kept read of a formula over R: a read may take R's written value
// without looking at the other variables only where nothing else changed since the last read. Here
// something else does between some of them: S read afresh with a new device value before or after the
// write, or in the middle of it; K, a formula over R; G, a register that R's write drops as it selects it
// through Sel, and X, one that R invalidates, both with new device values; R itself twice in the formula.
TEST(Caching, KeptFormulasSeeEveryOtherChangeBesideAWrite)
{
    struct Case {
        const char* formula; // over its pVariables
        std::vector<std::pair<const char*, const char*>> variables; // name in the formula, node
        int64_t (*cpp)(int64_t r, int64_t s, int64_t g);
    };
    const Case cases[] = {
        { "R * 3 + S", { { "R", "R" }, { "S", "S" } }, [](int64_t r, int64_t s, int64_t) { return r * 3 + s; } },
        { "R * 3 + K", { { "R", "R" }, { "K", "K" } }, [](int64_t r, int64_t, int64_t) { return r * 3 + r * 2; } },
        { "R * 5 + G - S", { { "R", "R" }, { "G", "G" }, { "S", "S" } },
            [](int64_t r, int64_t s, int64_t g) { return r * 5 + g - s; } },
        { "A * 3 + B", { { "A", "R" }, { "B", "R" } }, [](int64_t r, int64_t, int64_t) { return r * 4; } },
        { "R * 7 + X", { { "R", "R" }, { "X", "X" } }, [](int64_t r, int64_t, int64_t g) { return r * 7 + g; } },
    };
    enum class Other { None, SBefore, SAfter, SDuring, Dropped };
    struct Step {
        int64_t r;
        Other other;
    };
    const Step steps[] = { { 7, Other::None }, { 8, Other::None }, { 9, Other::SBefore }, { 10, Other::None },
        { 11, Other::SAfter }, { 12, Other::None }, { 13, Other::SDuring }, { 14, Other::None }, { 15, Other::Dropped },
        { 16, Other::None }, { 16, Other::None }, { 17, Other::SBefore }, { 17, Other::SAfter } };
    for (const Case& c : cases) {
        std::string f = "<IntSwissKnife Name=\"F\">";
        for (const auto& [name, node] : c.variables)
            f += std::string("<pVariable Name=\"") + name + "\">" + node + "</pVariable>";
        f += std::string("<Formula>") + c.formula + "</Formula></IntSwissKnife>";
        SideEffectPort port;
        CNodeMapRef map("Device");
        map._LoadXMLFromString(genapi_test::describe(R"(
<IntReg Name="R"><Address>0x10</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></IntReg>
<IntReg Name="S"><Address>0x14</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></IntReg>
<IntReg Name="G"><Address>0x18</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></IntReg>
<IntSwissKnife Name="K"><pVariable Name="R">R</pVariable><Formula>R * 2</Formula></IntSwissKnife>
<Enumeration Name="Sel"><pSelected>G</pSelected><EnumEntry Name="Zero"><Value>0</Value></EnumEntry>
  <pValue>R</pValue></Enumeration>
<IntReg Name="X"><Address>0x1c</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
  <pInvalidator>R</pInvalidator></IntReg>
)" + f)
                                   .c_str());
        map._Connect(&port, "Device");
        port.map = map._Ptr;
        CIntegerPtr r = map._GetNode("R"), s = map._GetNode("S"), formula = map._GetNode("F");
        uint32_t sv = 2, gv = 3;
        port.poke32le(0x14, sv);
        port.poke32le(0x18, gv);
        port.poke32le(0x1c, gv);
        r->SetValue(1);
        EXPECT_EQ(formula->GetValue(), c.cpp(1, sv, gv)) << c.formula;
        for (const Step& st : steps) {
            const auto changeS = [&] {
                port.poke32le(0x14, ++sv);
                s->GetValue(false, true);
            };
            if (st.other == Other::SBefore)
                changeS();
            if (st.other == Other::Dropped) {
                port.poke32le(0x18, ++gv);
                port.poke32le(0x1c, gv);
            }
            if (st.other == Other::SDuring)
                port.s = ++sv;
            r->SetValue(st.r);
            port.s = 0;
            if (st.other == Other::SAfter)
                changeS();
            EXPECT_EQ(formula->GetValue(), c.cpp(st.r, sv, gv))
                << c.formula << ", R = " << st.r << ", other change " << static_cast<int>(st.other);
        }
    }
}

} // namespace
