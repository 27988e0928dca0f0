// A real camera's node map used by several threads at once: writers of its features, a walker of the rest.
#include "../stress.h"
#include "family_camera.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace GenApi;
using namespace genapi_test;

namespace {

// Values of the real description as the threads write them; they must read back as one of the written ones.
struct Written {
    const char* name;
    std::vector<std::string> values;
};

// Each list includes the value its register starts with in kRegisters, for example 640 for Width
// and Mono12 for PixelFormat. A read that comes before the first write must also find a known
// value.
const Written kWritten[] = {
    { "Width", { "320", "640", "160" } },
    { "Height", { "240", "480", "120" } },
    { "PixelFormat", { "Mono8", "Mono12" } },
    { "ExposureTimeAbs", { "5000", "20000" } },
};

TEST(Threads, RealDescriptionUnderConcurrentUse)
{
    const std::string xml = family_camera::description(GENICAM_CORPUS_DIR);
    if (xml.empty())
        GTEST_SKIP() << "corpus absent";
    SharedPort port(1 << 24);
    CNodeMapRef map("Device");
    map._LoadXMLFromString(xml.c_str());
    ASSERT_TRUE(map._Connect(&port, "Device"));
    // The registers are filled before the delays, re-entry and failures are switched on below.
    for (const auto& [a, v] : family_camera::kRegisters)
        port.poke32(a, v, true);
    port.slow = true;
    port.reenter = true;
    port.failOneIn = 50;
    CValuePtr width = map._GetNode("Width");
    // Reads Width through the same map the port serves, so the map is entered again from within an
    // access. The callback holds width by reference, so width has to outlive the run.
    port.onAccess = [&width] { attempt([&] { (void)width->ToString(); }); };

    NodeList_t nodes;
    map._GetNodes(nodes);
    // The walker takes a random number modulo the size, which must therefore not be zero.
    ASSERT_FALSE(nodes.empty());
    Stress s;
    for (const auto& w : kWritten) {
        CValuePtr v = map._GetNode(w.name);
        ASSERT_TRUE(v) << w.name;
        // The entry is captured by reference, which holds because kWritten is static; the node
        // pointer is copied into the closure.
        s.add(w.name, [v, &w](std::minstd_rand& rng) {
            attempt([&] { v->FromString(w.values[rng() % w.values.size()].c_str()); });
            attempt([&] {
                // The second argument bypasses the cache on about half the reads, so cached and
                // device values are both checked.
                const std::string got(v->ToString(false, rng() % 2 == 0).c_str());
                bool known = false;
                // Compares through reads, because a float may come back as "5000.0" where "5000"
                // was written. A value mixed from two writes would match none of the list.
                for (const auto& x : w.values)
                    known = known || family_camera::reads(got, x);
                EXPECT_TRUE(known) << w.name << " read " << got;
            });
        });
    }
    // And one thread walks the whole map meanwhile: every reader, entries, ranges, invalidation.
    s.add("walker", [&nodes, &map](std::minstd_rand& rng) {
        // Picks one random node per call, so walking the map is a matter of many calls. The node
        // list is filled before the threads start and only read afterwards.
        INode* n = nodes[rng() % nodes.size()];
        (void)n->GetAccessMode();
        (void)n->GetVisibility();
        // Leaves before the invalidation and polling below, so those happen only on calls that
        // picked a readable node.
        if (!IsReadable(n))
            return;
        switch (n->GetPrincipalInterfaceType()) {
        case intfIInteger:
            attempt([&] {
                CIntegerPtr p(n);
                (void)p->GetValue();
                (void)p->GetMin();
                (void)p->GetMax();
                (void)p->GetInc();
            });
            break;
        case intfIFloat:
            attempt([&] {
                CFloatPtr p(n);
                (void)p->GetValue();
                (void)p->GetMin();
                (void)p->GetMax();
            });
            break;
        case intfIEnumeration:
            attempt([&] {
                CEnumerationPtr p(n);
                NodeList_t entries;
                p->GetEntries(entries);
                // Asking an entry for its access mode evaluates its availability while other
                // threads are writing.
                for (INode* e : entries)
                    (void)e->GetAccessMode();
                (void)p->ToString();
            });
            break;
        case intfIString:
        case intfIBoolean:
            attempt([&] { (void)CValuePtr(n)->ToString(); });
            break;
        default:
            break;
        }
        // Drops one node's cache on about one call in sixteen, so the writers' cached reads meet
        // caches emptied by another thread.
        if (rng() % 16 == 0)
            n->InvalidateNode();
        // More rarely, tells the whole map that 100 ms have passed, which expires nodes with a
        // polling time.
        if (rng() % 64 == 0)
            map._Poll(100);
    });
    // Must run while port, map, nodes and width are in scope, as the closures refer to them.
    s.run();
}

} // namespace
