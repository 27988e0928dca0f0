// Real cameras' register descriptions: each loads (plain and zipped), answers and evaluates over a device.
#include "../zipped.h"
#include "node_walk.h"
#include "store_port.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

using namespace GenApi;
using genapi_test::StorePort;
using genapi_test::Tally;

namespace {

namespace fs = std::filesystem;

// Loads each description in the corpus folder into a node map and checks that it loads, that its
// category tree is whole, and that its values read, write, cache and follow selectors. Every file
// name becomes one instance of the Corpus tests. Tests that need registers wrap the file in a
// Camera, whose StorePort holds the memory behind the map. The caching and selector tests first
// call implementEverything and then settle, in that order, because a feature counts as writable
// only once its flags allow it. Their verdicts come from the port's read counts and from the
// nodes' cache state.
std::vector<std::string> corpusFiles()
{
    std::vector<std::string> out;
    std::error_code ec;
    // The error_code overload turns a missing folder into an empty range. This runs while tests
    // are being registered, where an exception would keep CorpusFolder.IsPresent from skipping.
    for (const auto& e : fs::directory_iterator(GENICAM_CORPUS_DIR, ec))
        if (e.path().extension() == ".xml")
            out.push_back(e.path().filename().string());
    // Directory order is unspecified; sorting keeps the order of test instances stable between
    // runs and machines.
    std::sort(out.begin(), out.end());
    return out;
}

std::string readFile(const std::string& name)
{
    // Binary mode keeps the bytes as they are on disk. A file that does not open gives an empty
    // string, not an error.
    std::ifstream in(std::string(GENICAM_CORPUS_DIR) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The pointers belong to the map, so they must not be used after it is gone.
std::vector<INode*> nodesOf(const CNodeMapRef& map)
{
    NodeList_t nodes;
    map._GetNodes(nodes);
    return nodes;
}

// A loaded description with a store port connected to every port node.
struct Camera {
    explicit Camera(const std::string& file)
    {
        map._LoadXMLFromString(readFile(file));
        // Port nodes exist only after loading, so this must come second. Each is connected under
        // its own name, so a description with several ports has them all share one memory.
        for (INode* n : nodesOf(map))
            if (n->GetPrincipalInterfaceType() == intfIPort)
                map._Connect(&port, n->GetName());
    }
    void readAll(Tally& t) const
    {
        for (INode* n : nodesOf(map))
            genapi_test::readNode(n, t);
    }

    // The map keeps the address of port, so a Camera has to stay where it was built.
    CNodeMapRef map { "Device" };
    StorePort port;
};

// "A\t\tB" gives A and B, since empty items are dropped; an empty string gives an empty list.
std::vector<std::string> split(const std::string& tabbed)
{
    std::vector<std::string> out;
    std::stringstream in(tabbed);
    for (std::string item; std::getline(in, item, '\t');)
        if (!item.empty())
            out.push_back(item);
    return out;
}

// The parameter is a bare file name; readFile puts the folder in front of it.
class Corpus : public testing::TestWithParam<std::string> { };

TEST(CorpusFolder, IsPresent)
{
    // Without the folder the Corpus suite has no instances, so this skip is what makes the absence
    // visible. A folder that exists but holds no .xml file fails instead.
    if (!fs::is_directory(GENICAM_CORPUS_DIR))
        GTEST_SKIP() << "no description corpus at " << GENICAM_CORPUS_DIR << " (set GENICAM_CORPUS_DIR)";
    EXPECT_FALSE(corpusFiles().empty());
}

TEST_P(Corpus, LoadsPlainAndZippedAndEveryNodeAnswers)
{
    const std::string xml = readFile(GetParam());
    CNodeMapRef plain("Device");
    plain._LoadXMLFromString(xml);
    const std::string zip = genapi_test::zipped(GetParam(), xml);
    CNodeMapRef packed("Device");
    packed._LoadXMLFromZIPData(zip.data(), zip.size());
    const auto nodes = nodesOf(plain);
    EXPECT_EQ(nodes.size(), nodesOf(packed).size());
    // No port is connected here and nothing catches exceptions, so these queries have to be
    // answered without a device.
    for (INode* n : nodes)
        genapi_test::describeNode(n);
}

TEST_P(Corpus, CategoryTreeFromRootReachesEveryFeatureItNames)
{
    CNodeMapRef map("Device");
    map._LoadXMLFromString(readFile(GetParam()));
    CCategoryPtr root = map._GetNode("Root");
    ASSERT_TRUE(root.IsValid());
    std::vector<ICategory*> stack { root };
    // Marks categories when they are pushed, so one listed under two parents is walked once and a
    // cycle still ends.
    std::set<ICategory*> seen { root };
    while (!stack.empty()) {
        ICategory* c = stack.back();
        stack.pop_back();
        FeatureList_t features;
        c->GetFeatures(features);
        // Names are collected per category, so a feature reached through another category does not
        // hide one missing here.
        std::set<std::string> reached;
        for (IValue* f : features) {
            reached.insert(f->GetNode()->GetName().c_str());
            EXPECT_TRUE(f->GetNode()->IsFeature()) << f->GetNode()->GetName();
            if (CCategoryPtr sub = f; sub && seen.insert(sub).second)
                stack.push_back(sub);
        }
        gcstring names, attributes;
        // The property returns all pFeature entries as one tab-separated string, which is compared
        // with what GetFeatures delivered.
        c->GetNode()->GetProperty("pFeature", names, attributes);
        for (const auto& name : split(names)) {
            INode* named = map._GetNode(name.c_str());
            // Stops the test here, because the next line dereferences the node.
            ASSERT_NE(named, nullptr) << name;
            EXPECT_TRUE(reached.count(named->GetName().c_str())) << c->GetNode()->GetName() << " misses " << name;
        }
    }
}

TEST_P(Corpus, EveryValueReadsOrThrowsOverZeros)
{
    Camera cam(GetParam());
    Tally t;
    // Nothing has been written yet, so this pass sees zeros in every register; the pass after the
    // writes sees what they left behind.
    cam.readAll(t);
    for (INode* n : nodesOf(cam.map))
        genapi_test::writeNode(n, t);
    cam.readAll(t);
    // GenICam errors are allowed and only recorded. The count also includes successful writes.
    EXPECT_GT(t.values, 0);
    RecordProperty("values", t.values);
    RecordProperty("errors", t.errors);
}

// Every node reached from start through reading links, start included.
std::set<INode*> readingClosure(INode* start)
{
    // Start is in the set from the outset, so the result is never empty and links that lead back
    // to it end there.
    std::set<INode*> seen { start };
    std::vector<INode*> stack { start };
    while (!stack.empty()) {
        INode* c = stack.back();
        stack.pop_back();
        NodeList_t children;
        c->GetChildren(children, ctReadingChildren);
        for (INode* child : children)
            if (seen.insert(child).second)
                stack.push_back(child);
    }
    return seen;
}

// A device implements what it describes: the registers behind implementation and availability flags
// answer all ones, as a camera that has the feature would.
void implementEverything(const CNodeMapRef& map, StorePort& port)
{
    for (INode* n : nodesOf(map)) {
        for (const char* gate : { "pIsImplemented", "pIsAvailable" }) {
            gcstring name, attributes;
            // False means the node has no such link, so it needs no flag raised.
            if (!n->GetProperty(gate, name, attributes))
                continue;
            INode* flag = map._GetNode(name);
            if (!flag)
                continue;
            // A flag may be computed from other nodes, so filling only the flag itself would not
            // be enough. Nodes in the closure that are not registers fail the cast below and are
            // passed over.
            for (INode* c : readingClosure(flag)) {
                // Caught per register, so one whose address or length cannot be evaluated does not
                // keep the others from being filled.
                try {
                    if (CRegisterPtr r = c) {
                        const std::vector<uint8_t> ones(static_cast<size_t>(r->GetLength()), 0xff);
                        // Writes to the port directly, which works for flags the map treats as
                        // read-only. A 4-byte register becomes FF FF FF FF, so a bit field
                        // anywhere in it reads as set.
                        port.Write(ones.data(), r->GetAddress(), static_cast<int64_t>(ones.size()));
                    }
                } catch (const GenICam::GenericException&) {
                }
            }
        }
    }
    // The nodes did not see those writes, so flags cached as zero would otherwise linger.
    map._InvalidateNodes();
}

// Brings every writable feature to a value its own description allows: its minimum, its first available entry.
void settle(const CNodeMapRef& map)
{
    // Setting one feature can make another writable or move its limits, so later rounds pick up
    // what earlier ones could not set. Three rounds are a bound, not a promise that nothing
    // changes any more.
    for (int round = 0; round < 3; ++round) {
        for (INode* n : nodesOf(map)) {
            if (!IsWritable(n))
                continue;
            try {
                // The principal interface decides, so a node that offers both numeric interfaces
                // is set through one of them only.
                if (CIntegerPtr i = n; i && n->GetPrincipalInterfaceType() == intfIInteger)
                    i->SetValue(i->GetMin());
                if (CFloatPtr f = n; f && n->GetPrincipalInterfaceType() == intfIFloat)
                    f->SetValue(f->GetMin());
                if (CEnumerationPtr e = n) {
                    NodeList_t entries;
                    e->GetEntries(entries);
                    for (INode* entry : entries)
                        if (IsAvailable(entry)) {
                            e->SetIntValue(CEnumEntryPtr(entry)->GetValue());
                            break;
                        }
                }
            } catch (const GenICam::GenericException&) {
            }
        }
    }
}

// The values a selector can take: its available entries, or up to sixteen steps from its minimum.
std::vector<int64_t> selectorValues(INode* n)
{
    std::vector<int64_t> out;
    // An error part way returns the values gathered so far, possibly none; callers must cope with
    // an empty list.
    try {
        if (CEnumerationPtr e = n) {
            NodeList_t entries;
            e->GetEntries(entries);
            for (INode* entry : entries)
                if (IsAvailable(entry))
                    out.push_back(CEnumEntryPtr(entry)->GetValue());
        } else if (CIntegerPtr i = n) {
            const int64_t lo = i->GetMin(), hi = i->GetMax(), inc = i->GetInc();
            // A range of 0 to 100 in steps of 10 gives eleven values; 0 to 255 in steps of 1 stops
            // after 0 to 15.
            for (int64_t v = lo; v <= hi && out.size() < 16; v += inc)
                out.push_back(v);
        }
    } catch (const GenICam::GenericException&) {
    }
    return out;
}

// Errors pass to the caller, which skips that value. selectorValues yields nothing for selectors
// that are neither enumeration nor integer, so the second branch only meets integers.
void select(INode* selector, int64_t value)
{
    if (CEnumerationPtr e = selector) {
        e->SetIntValue(value);
    } else {
        CIntegerPtr(selector)->SetValue(value);
    }
}

// Only integers are kept, because the selector test writes minimum plus a multiple of the
// increment and compares exactly.
std::vector<INode*> selectedIntegers(INode* selector)
{
    FeatureList_t features;
    selector->GetSelectedFeatures(features);
    std::vector<INode*> out;
    for (IValue* f : features)
        if (f->GetNode()->GetPrincipalInterfaceType() == intfIInteger)
            out.push_back(f->GetNode());
    return out;
}

TEST_P(Corpus, CachedPassesReadEachRegisterOnce)
{
    Camera cam(GetParam());
    implementEverything(cam.map, cam.port);
    settle(cam.map);
    // Registers by address and length; any NoCache one there may be read as often as it is asked, and so
    // may the registers behind commands, whose completion is always read from the device.
    std::set<INode*> behindCommands;
    for (INode* n : nodesOf(cam.map))
        if (n->GetPrincipalInterfaceType() == intfICommand)
            behindCommands.merge(readingClosure(n));
    // Counts the register nodes at each place, because every node may hold a cache of its own. Two
    // nodes with the same address and length therefore allow two reads, and a third fails.
    std::map<std::pair<int64_t, int64_t>, int> cachable;
    std::set<std::pair<int64_t, int64_t>> uncached;
    for (INode* n : nodesOf(cam.map)) {
        CRegisterPtr r = n;
        if (!r)
            continue;
        try {
            const std::pair<int64_t, int64_t> at { r->GetAddress(), r->GetLength() };
            // One uncached node exempts the whole place, since the port cannot tell which node
            // asked for a read.
            if (n->GetCachingMode() == NoCache || behindCommands.count(n))
                uncached.insert(at);
            ++cachable[at];
        } catch (const GenICam::GenericException&) {
        }
    }
    // Evaluating addresses above may have filled caches and caused reads. Both are dropped so that
    // the first pass starts cold and the second must live on what the first cached.
    cam.map._InvalidateNodes();
    cam.port.reads.clear();
    Tally t;
    cam.readAll(t);
    cam.readAll(t);
    for (const auto& [at, count] : cam.port.reads) {
        if (uncached.count(at))
            continue;
        const auto it = cachable.find(at);
        // A place that no register node was recorded for gets a limit of one read.
        EXPECT_LE(count, it == cachable.end() ? 1 : it->second)
            << "address 0x" << std::hex << at.first << " length " << std::dec << at.second << " read " << count
            << " times in two cached passes";
    }
}

TEST_P(Corpus, SelectorsSwitchThroughTheirValuesAndInvalidateWhatTheySelect)
{
    Camera cam(GetParam());
    implementEverything(cam.map, cam.port);
    settle(cam.map);
    int switched = 0;
    for (INode* selector : nodesOf(cam.map)) {
        if (!selector->IsSelector() || !IsWritable(selector))
            continue;
        // Values and selected features are gathered once, before any switching, so both loops
        // below go through the same lists.
        const auto values = selectorValues(selector);
        const auto selected = selectedIntegers(selector);
        // Each selector value gets its own values written, then every one is read back.
        for (size_t k = 0; k < values.size(); ++k) {
            try {
                select(selector, values[k]);
                ++switched;
            } catch (const GenICam::GenericException&) {
                continue;
            }
            for (INode* f : selected) {
                try {
                    CIntegerPtr i = f;
                    // Asked anew for each selector value, as switching may change whether the
                    // feature can be written.
                    if (!IsWritable(f))
                        continue;
                    // With minimum 16 and increment 16, selector value number 2 gets 48.
                    // Neighbouring selector values thus store different numbers, which makes a
                    // stale cache show up.
                    const int64_t v = i->GetMin() + static_cast<int64_t>(k) * i->GetInc();
                    if (v <= i->GetMax())
                        i->SetValue(v);
                } catch (const GenICam::GenericException&) {
                }
            }
        }
        for (int64_t value : values) {
            try {
                select(selector, value);
            } catch (const GenICam::GenericException&) {
                continue;
            }
            for (INode* f : selected) {
                if (!IsReadable(f))
                    continue;
                try {
                    CIntegerPtr i = f;
                    const int64_t cached = i->GetValue();
                    // The second argument bypasses the cache. The test does not expect the number
                    // written earlier, as the description may not give each selector value its own
                    // register; it only demands that the cached and the fresh read agree.
                    EXPECT_EQ(cached, i->GetValue(false, true))
                        << f->GetName() << " kept a stale value after " << selector->GetName() << " = " << value;
                } catch (const GenICam::GenericException&) {
                }
            }
        }
        // Switching drops the cache of every selected feature that keeps one, whether or not it reads
        // the selector itself: the device multiplexes its registers by the selector.
        if (values.size() < 2)
            continue;
        try {
            // Starts from the first value so that the later step to the second is a real change.
            select(selector, values[0]);
        } catch (const GenICam::GenericException&) {
            continue;
        }
        // Empties all caches after the switch, so a cache found valid further down was filled by
        // the read there.
        cam.map._InvalidateNodes();
        std::vector<INode*> cached;
        for (INode* f : selected) {
            CValuePtr v = f;
            if (!IsReadable(f) || v->IsValueCacheValid())
                continue; // nothing cached to drop
            try {
                (void)CIntegerPtr(f)->GetValue();
            } catch (const GenICam::GenericException&) {
                continue;
            }
            // Features that keep no cache stay invalid even after a read and are left out, as they
            // could not show a drop.
            if (v->IsValueCacheValid())
                cached.push_back(f);
        }
        try {
            // Nothing else happens between filling the caches and checking them, so a drop can be
            // put down to this switch.
            select(selector, values[1]);
        } catch (const GenICam::GenericException&) {
            continue;
        }
        for (INode* f : cached)
            EXPECT_FALSE(CValuePtr(f)->IsValueCacheValid())
                << f->GetName() << " kept its cache when " << selector->GetName() << " changed";
    }
    RecordProperty("selector_values", switched);
}

INSTANTIATE_TEST_SUITE_P(
    Descriptions, Corpus, testing::ValuesIn(corpusFiles()), [](const testing::TestParamInfo<std::string>& info) {
        // googletest takes only letters, digits and underscores in names: "cam-640.90.xml" becomes
        // "cam_640_90". Names must also be unique, so two files that differ only in such
        // characters would collide.
        std::string n = fs::path(info.param).stem().string();
        std::replace_if(
            n.begin(), n.end(), [](char c) { return !std::isalnum(c); }, '_');
        return n;
    });
// An empty corpus leaves the suite without instances, which googletest would otherwise report as a
// failure.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Corpus);

} // namespace
