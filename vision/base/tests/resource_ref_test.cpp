// Resource references: the states of a shared record, every kind from the one table, and the list.
#include "visionbasics/kwo_calib_info.h"
#include "visionbasics/kwo_queue.h"
#include "visionbasics/kwo_resource_ref.h"

#include <gtest/gtest.h>
#include <limits>
#include <memory>

namespace {

// Every test and accessor of a handle: the kinds it answers and the pointers it hands out.
struct Seen {
    int tests = 0;
    int pointers = 0;
};

// The kind table is expanded with a counting macro, so each row adds one test and one accessor to
// the totals. A row added to the table is counted here without an edit. The test is called on the
// handle, the accessor on its shared record.
Seen seen(const KwoResourceRef& r)
{
    Seen s;
#define KWO_COUNT(code, test, accessor, setter, Class)                                                                 \
    s.tests += r.test() ? 1 : 0;                                                                                       \
    s.pointers += r.d_ptr()->accessor() ? 1 : 0;
    KWO_RESOURCE_KINDS(KWO_COUNT)
#undef KWO_COUNT
    return s;
}

} // namespace

// A fresh handle answers to no kind and hands out no pointer, but it already has an id of its own.
TEST(ResourceRef, NewRecords)
{
    KwoResourceRef r;
    EXPECT_EQ(r.type(), 0);
    EXPECT_FALSE(r.isValid());
    EXPECT_TRUE(r.name().isNull());
    KwoString id = r.id();
    EXPECT_EQ(id.length(), 38);
    // Two fresh handles must differ in id, since the list tests below tell records apart by id
    // alone.
    EXPECT_NE(KwoResourceRef().id(), id);
    const Seen s = seen(r);
    EXPECT_EQ(s.tests, 0);
    EXPECT_EQ(s.pointers, 0);
}

TEST(ResourceRef, EveryKindAnswersOnlyToItself)
{
    // Its address stands for an object of each class in turn. The pointer is only stored and
    // compared here, never read through.
    int dummy = 0;
// The body is a block, so each kind starts from a new record and nothing bound for one row can
// leak into the next. Binding sets the type at once, while the accessor stays null until the valid
// flag is set.
#define KWO_CHECK(code, test, accessor, setter, Class)                                                                 \
    {                                                                                                                  \
        KwoResourceRef r;                                                                                              \
        Class* p = reinterpret_cast<Class*>(&dummy);                                                                   \
        r.d_ptr()->setter(p);                                                                                          \
        EXPECT_EQ(r.type(), code);                                                                                     \
        EXPECT_TRUE(r.d_ptr()->test());                                                                                \
        EXPECT_EQ(r.d_ptr()->accessor(), nullptr) << code; /* bound, not yet valid */                                  \
        r.d_ptr()->setValid(true);                                                                                     \
        EXPECT_EQ(r.d_ptr()->accessor(), p) << code;                                                                   \
        EXPECT_EQ(seen(r).tests, 1) << code;                                                                           \
        EXPECT_EQ(seen(r).pointers, 1) << code;                                                                        \
    }
    KWO_RESOURCE_KINDS(KWO_CHECK)
#undef KWO_CHECK
}

TEST(ResourceRef, StatesSeenThroughEverySharingHandle)
{
    KwoQueue queue(1);
    KwoCalibInfo calib;
    KwoResourceRef r;
    // Both handles share one record: what is changed through r below is checked through other.
    KwoResourceRef other = r;
    r.d_ptr()->setCamera(nullptr);
    r.d_ptr()->setValid(true);
    EXPECT_FALSE(r.isValid()); // a null pointer is never valid
    // setValid is not called again after the null camera. The flag set then carries over, and the
    // record becomes valid once the pointer is not null.
    r.d_ptr()->setCalibInfo(&calib);
    EXPECT_TRUE(other.isValid());
    EXPECT_EQ(other.toCalibInfo(), &calib);
    r.d_ptr()->setQueue(&queue); // rebinding keeps the valid flag
    EXPECT_FALSE(other.isCalibInfo());
    EXPECT_EQ(other.toQueue(), &queue);
    // Release takes away the pointer and the validity, yet the type reads 100 afterwards, so the
    // type alone does not say that a resource is bound.
    r.d_ptr()->releaseResource();
    EXPECT_EQ(other.toQueue(), nullptr);
    EXPECT_FALSE(other.isValid());
    EXPECT_EQ(other.type(), 100);

    {
        auto copy = std::make_unique<KwoResourceRef>(r);
        KwoString name("cam");
        copy->d_ptr()->setName(name);
    }
    EXPECT_EQ(r.name(), KwoString("cam")); // the record outlives the copy
}

TEST(ResourceRefArray, PositionsAndSharing)
{
    KwoResourceRefArray a;
    KwoResourceRef r;
    // Insert takes only the position of an existing element, so even 0 is refused on an empty
    // list, and 3 on a list of three. Adding at the end is the job of push_back.
    EXPECT_FALSE(a.insert(0, r));
    for (int i = 0; i < 3; ++i)
        a.push_back(KwoResourceRef());
    EXPECT_FALSE(a.insert(3, r));
    EXPECT_FALSE(a.insert(-1, r));
    EXPECT_EQ(a.length(), 3);
    EXPECT_TRUE(a.insert(0, r));
    EXPECT_EQ(a[0].id(), r.id());
    KwoResourceRef out;
    const KwoString before = out.id();
    EXPECT_FALSE(a.select(-1, &out));
    EXPECT_EQ(out.id(), before);
    // The insert above made four elements, so 4 is the first position past the end.
    EXPECT_FALSE(a.removeAt(4));
    EXPECT_FALSE(a.replace(4, r));
    EXPECT_FALSE(a.swap(0, 4));
    EXPECT_TRUE(a.swap(1, 1));
    // The copied list keeps its own length: the append to a brings it to five and leaves b at
    // four.
    KwoResourceRefArray b = a;
    a.push_back(r);
    EXPECT_EQ(b.length(), 4);
    EXPECT_EQ(a.length(), 5);
}

// Positions from outside reach no element: every entry point, at and past both ends.
TEST(ResourceRefArray, HostilePositions)
{
    KwoResourceRefArray a;
    KwoResourceRef bound;
    static int object = 0;
    bound.d_ptr()->setQueue(reinterpret_cast<KwoQueue*>(&object));
    bound.d_ptr()->setValid(true);
    a.push_back(bound);
    a.push_back(KwoResourceRef());
    for (int i : { std::numeric_limits<int>::min(), -2, -1, 2, 3, std::numeric_limits<int>::max() }) {
        SCOPED_TRACE(i);
        // Reading outside the list gives an unbound handle with a different id instead of failing,
        // so a caller has to check the position or the type.
        const KwoResourceRef r = a[i];
        EXPECT_EQ(r.type(), 0);
        EXPECT_FALSE(r.isValid());
        EXPECT_NE(r.id(), bound.id());
        KwoResourceRef out;
        EXPECT_FALSE(a.select(i, &out));
        EXPECT_FALSE(a.removeAt(i));
        EXPECT_FALSE(a.replace(i, bound));
        EXPECT_FALSE(a.swap(i, 0));
        EXPECT_FALSE(a.swap(0, i));
    }
    // Position 0 exists; the null output alone makes this call fail.
    EXPECT_FALSE(a.select(0, nullptr));
    EXPECT_EQ(a[0].id(), bound.id());
    EXPECT_TRUE(a[0].isQueue());
    EXPECT_EQ(a.length(), 2);
    // Appending the list to itself doubles it in order.
    a.push_back(a);
    // An assertion rather than an expectation, because the lines after it index up to 3.
    ASSERT_EQ(a.length(), 4);
    EXPECT_EQ(a[2].id(), bound.id());
    EXPECT_EQ(a[3].id(), a[1].id());
}
