// Events between operators: the registry, connections from either side, firing order and teardown.
#include "variantdata/variantdata.h"
#include "visionbasics/kwo_event_emiter.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Records "<name>:<kind>" for every firing into a shared journal.
class Recorder : public KwoSlotUnit {
public:
    Recorder(std::string name, std::vector<std::string>& journal)
        : name_(std::move(name))
        , journal_(journal)
    {
    }
    void func(ConnectionType kind, KwoVariantArray&) override
    {
        // The kind is written as its number: "a:0" for a direct connection, "a:1" for a queued
        // one.
        journal_.push_back(name_ + ":" + std::to_string(kind));
    }

private:
    std::string name_;
    // Held by reference, so the journal must be declared before the recorder and outlive it.
    std::vector<std::string>& journal_;
};

// The two lists are parallel: kinds[i] belongs to ids[i]. Equal sizes are checked on each call, so
// callers need just the count.
int connections(const KwoSlotUnit& slot)
{
    QStringList ids;
    QList<KwoSlotUnit::ConnectionType> kinds;
    slot.getSignalIDConnected(ids, kinds);
    EXPECT_EQ(ids.size(), kinds.size());
    return ids.size();
}

const auto direct = KwoSlotUnit::DirectConnection;
const auto queued = KwoSlotUnit::QueuedConnection;

} // namespace

TEST(EventRegistry, UnitsAreFoundByIdWhileTheyLive)
{
    // The units are never handed to this object, yet it finds them: they enter the lookup on
    // construction and leave it on destruction.
    KwoEventMgrPrivate registry;
    QString signalId, slotId;
    {
        KwoSignalUnit signal;
        std::vector<std::string> journal;
        Recorder slot("a", journal);
        signalId = signal.id();
        slotId = slot.slotId();
        // 38 characters is the length of a UUID in braces, 36 plus 2.
        EXPECT_EQ(signalId.size(), 38);
        EXPECT_TRUE(signalId.startsWith('{') && signalId.endsWith('}'));
        EXPECT_NE(signalId, slotId);
        EXPECT_EQ(registry.findSignalByID(signalId), &signal);
        EXPECT_EQ(registry.findSlotByID(slotId), &slot);
        // Renaming moves the entry: the new id finds the signal and the old one finds nothing.
        signal.setID("renamed");
        EXPECT_EQ(registry.findSignalByID("renamed"), &signal);
        EXPECT_EQ(registry.findSignalByID(signalId), nullptr);
        // The check after the scope must use the id the signal had when it was destroyed; the old
        // id would give null in any case.
        signalId = "renamed";
    }
    EXPECT_EQ(registry.findSignalByID(signalId), nullptr);
    EXPECT_EQ(registry.findSlotByID(slotId), nullptr);
}

TEST(EventUnits, ConnectingFromEitherSide)
{
    std::vector<std::string> journal;
    KwoSignalUnit signal;
    Recorder slot("a", journal);
    EXPECT_TRUE(slot.connect(&signal, direct));
    // False here means that no new connection was made, not that the call had no effect: the kind
    // used for firing becomes queued.
    EXPECT_FALSE(signal.connect(&slot, KwoSignalUnit::QueuedConnection));
    EXPECT_EQ(connections(slot), 1);
    // A repeated connect from the signal side changes the kind the signal fires with; the slot
    // keeps the kind of the first connection. One from the slot side changes nothing.
    EXPECT_FALSE(slot.connect(&signal, direct));
    QStringList ids;
    QList<KwoSlotUnit::ConnectionType> kinds;
    slot.getSignalIDConnected(ids, kinds);
    EXPECT_EQ(kinds, QList<KwoSlotUnit::ConnectionType> { direct });
    signal.setEnabled(true);
    KwoVariantArray args;
    // The journal gets "a:1", the queued kind from the repeated connect, although the slot still
    // reports direct. It is filled by the time emitSignal returns, with no event loop running.
    signal.emitSignal(args);
    EXPECT_EQ(journal, std::vector<std::string> { "a:1" });

    // A null signal and an unknown id are both refused with false, and the existing connection
    // stays.
    EXPECT_FALSE(slot.connect(nullptr, direct));
    EXPECT_FALSE(slot.connectBySignalID("{no-such-id}", direct));
    EXPECT_EQ(connections(slot), 1);
}

TEST(EventUnits, FiringOrderAndDisabledUnits)
{
    std::vector<std::string> journal;
    KwoSignalUnit signal;
    Recorder a("a", journal), b("b", journal), c("c", journal);
    // The three slots are connected in three ways, from the signal, by id and from the slot, to
    // show that the firing order follows the order of connecting and not the side or the kind. The
    // queued "a" fires before the direct "b".
    ASSERT_TRUE(signal.connect(&a, KwoSignalUnit::QueuedConnection));
    ASSERT_TRUE(b.connectBySignalID(signal.id(), direct));
    ASSERT_TRUE(c.connect(&signal, queued));
    KwoVariantArray args;
    signal.emitSignal(args); // new units are disabled
    EXPECT_TRUE(journal.empty());
    signal.setEnabled(true);
    signal.emitSignal(args);
    EXPECT_EQ(journal, (std::vector<std::string> { "a:1", "b:0", "c:1" }));
}

TEST(EventUnits, DisconnectingAndDestroying)
{
    std::vector<std::string> journal;
    // Held by pointer so that the slot can be destroyed in the middle of the test while the
    // signals live on.
    auto slot = std::make_unique<Recorder>("s", journal);
    KwoSignalUnit one, two, three;
    ASSERT_TRUE(slot->connect(&one, direct));
    ASSERT_TRUE(slot->connect(&two, queued));
    ASSERT_TRUE(slot->connect(&three, direct));
    // Removing the first connection must drop the same position from both lists. If the kinds kept
    // their first entry, two would be paired with direct instead of queued.
    one.disconnect(slot.get());
    QStringList ids;
    QList<KwoSlotUnit::ConnectionType> kinds;
    slot->getSignalIDConnected(ids, kinds);
    EXPECT_EQ(ids, (QStringList { two.id(), three.id() }));
    EXPECT_EQ(kinds, (QList<KwoSlotUnit::ConnectionType> { queued, direct }));
    slot->disconnectAll();
    EXPECT_EQ(connections(*slot), 0);

    // A slot destroyed while connected leaves no partner pointing at it.
    ASSERT_TRUE(slot->connect(&three, direct));
    // The signal has to be enabled, otherwise emitSignal would skip its slots anyway and the empty
    // journal would prove nothing about the destroyed one.
    three.setEnabled(true);
    slot.reset();
    KwoVariantArray args;
    three.emitSignal(args);
    EXPECT_TRUE(journal.empty());

    // And a signal destroyed while connected leaves its slots without it.
    Recorder other("o", journal);
    {
        // The inner scope ends the signal's life before its slot's, the reverse of the case above.
        KwoSignalUnit brief;
        ASSERT_TRUE(other.connect(&brief, direct));
    }
    EXPECT_EQ(connections(other), 0);
}

TEST(EventEmiter, RegisteredEventsByName)
{
    KwoEventEmiter emiter;
    KwoEventEmiterPrivate& d = *emiter.d_ptr();
    emiter.registerSignal("startRun", "start", false);
    emiter.registerSignal("finishRun", "finish", false);
    // A name may be registered twice. Both entries are kept in order, and lookups by name reach
    // the first.
    emiter.registerSignal("finishRun", "again", false);
    EXPECT_FALSE(d.hasEnabledSignal());
    QStringList names, descriptions, ids;
    d.getEnabledSignals(names, descriptions, ids);
    EXPECT_TRUE(names.isEmpty() && descriptions.isEmpty() && ids.isEmpty());

    emiter.enableSignal("finishRun", true); // the first of the two only
    EXPECT_TRUE(d.hasEnabledSignal());
    d.getEnabledSignals(names, descriptions, ids);
    EXPECT_EQ(names, QStringList { "finishRun" });
    EXPECT_EQ(descriptions, QStringList { "finish" });
    // The three lists are parallel, and findUnitByName returns the same first entry that
    // enableSignal switched on.
    EXPECT_EQ(ids, QStringList { d.findUnitByName("finishRun")->id() });

    std::vector<std::string> journal;
    Recorder a("a", journal), b("b", journal);
    QString start = "startRun", finish = "finishRun", none = "none";
    EXPECT_FALSE(d.connect(none, &a, KwoSignalUnit::DirectConnection));
    EXPECT_TRUE(d.connect(finish, &a, KwoSignalUnit::DirectConnection));
    // As with single units, a repeated connection returns false. So does an unknown name.
    EXPECT_FALSE(d.connect(finish, &a, KwoSignalUnit::DirectConnection));
    EXPECT_TRUE(d.connect(finish, &b, KwoSignalUnit::QueuedConnection));
    EXPECT_TRUE(d.connect(start, &b, KwoSignalUnit::DirectConnection));
    // Neither of these two calls adds to the journal: startRun has a slot but is disabled, and an
    // unknown name is ignored. Both entries come from finishRun.
    emiter.emitSignal("startRun"); // disabled
    emiter.emitSignal("none");
    emiter.emitSignal("finishRun");
    EXPECT_EQ(journal, (std::vector<std::string> { "a:0", "b:1" }));

    // Removing the first finishRun also ends its connections: a drops from 1 to 0, and b from 2 to
    // 1, keeping startRun until clear.
    emiter.unregisterSignal("finishRun"); // the second stays
    KwoStringArray n, ds;
    KwoBoolArray on;
    emiter.getSignals(n, ds, on);
    ASSERT_EQ(n.length(), 2);
    EXPECT_EQ(ds[1], KwoString("again"));
    EXPECT_EQ(connections(a), 0);
    EXPECT_EQ(connections(b), 1);
    emiter.clear();
    EXPECT_EQ(connections(b), 0);
}

TEST(EventRegistry, UnitsComeAndGoOnManyThreads)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            // Every thread has its own registry object but works on shared bookkeeping, so 4 x 200
            // rounds of creating, finding, connecting and destroying units overlap. Each round
            // looks up only its own units, whose addresses are known.
            KwoEventMgrPrivate registry;
            for (int i = 0; i < 200; ++i) {
                KwoSignalUnit signal;
                KwoSlotUnit slot;
                EXPECT_EQ(registry.findSignalByID(signal.id()), &signal);
                EXPECT_TRUE(slot.connectBySignalID(signal.id(), KwoSlotUnit::DirectConnection));
                EXPECT_EQ(registry.findSlotByID(slot.slotId()), &slot);
            }
        });
    // A std::thread that is still joinable when destroyed terminates the process, so all are
    // joined before the vector goes.
    for (auto& t : threads)
        t.join();
}
