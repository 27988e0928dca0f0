// KwoBuffer: byte access rules, editing, sharing and the buffer list's join.
#include "variantdata/buffer.h"

#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace {

// Passes the size along, so zero bytes inside the buffer count and no terminator is needed.
std::string bytes(const KwoBuffer& b)
{
    return std::string(b.constData(), static_cast<size_t>(b.size()));
}

TEST(KwoBuffer, ByteAccessOutsideGivesSpaceOrZero)
{
    // Outside its range a filled buffer reads as a space, an empty one as a zero byte, for signed
    // and unsigned indexes alike.
    const KwoBuffer abc("abc");
    EXPECT_EQ(abc[1], 'b');
    EXPECT_EQ(abc[3], ' ');
    EXPECT_EQ(abc[-1], ' ');
    EXPECT_EQ(abc[5u], ' ');
    EXPECT_EQ(abc[0u], 'a');
    const KwoBuffer empty;
    EXPECT_EQ(empty[0u], '\0');
    // This index turns negative when converted to int, so a check against the upper bound alone
    // would let it through.
    EXPECT_EQ(empty[0x80000000u], '\0');
    EXPECT_EQ(empty.at(4), '\0');
    EXPECT_TRUE(empty.isNull());
    EXPECT_EQ(empty.capacity(), 0);
}

TEST(KwoBuffer, EditingChains)
{
    KwoBuffer b("ab");
    b.append(3, 'x').prepend(2, 'y');
    EXPECT_EQ(bytes(b), "yyabxxx");
    // From "yyabxxx": replacing gives "yyabzzz", removing two bytes "abzzz", and inserting at 1
    // "a-bzzz".
    b.replace('x', 'z').remove(0, 2).insert(1, "-", 1);
    EXPECT_EQ(bytes(b), "a-bzzz");
    // Chopping takes two bytes off the end and leaves "a-bz", which is then wrapped in angle
    // brackets.
    b.chop(2);
    b.push_front('<');
    b += ">";
    EXPECT_EQ(bytes(b), "<a-bz>");
    EXPECT_EQ(b.indexOf('z'), 4);
    EXPECT_EQ(b.lastIndexOf("-"), 2);
    EXPECT_TRUE(b.startsWith("<a"));
    EXPECT_EQ(bytes(KwoBuffer("a b").toBase64()), "YSBi");
    EXPECT_EQ(bytes(KwoBuffer::fromHex("4142")), "AB");
    bool ok = false;
    EXPECT_EQ(KwoBuffer("-12").toShort(&ok), -12);
    EXPECT_TRUE(ok);
}

TEST(KwoBuffer, CopiesShareUntilChanged)
{
    KwoBuffer a("data");
    KwoBuffer copy(a);
    // The source is read again below: moving from a buffer must leave its bytes in place.
    KwoBuffer moved(std::move(a));
    copy.append('!');
    EXPECT_EQ(bytes(a), "data");
    EXPECT_EQ(bytes(moved), "data");
    EXPECT_EQ(bytes(copy), "data!");
    KwoBuffer other("x");
    other.swap(copy);
    EXPECT_EQ(bytes(other), "data!");
}

TEST(KwoBuffer, RawDataReadsTheCallersBytes)
{
    // There is no terminating zero, so the size must come from the argument.
    static const char raw[] = { 'r', 'a', 'w' };
    KwoBuffer b;
    KwoBuffer& same = b.setRawData(raw, 3);
    EXPECT_EQ(&same, &b);
    // Compares addresses, not contents: the buffer refers to the caller's array, which therefore
    // has to outlive it.
    EXPECT_EQ(b.constData(), raw);
    EXPECT_EQ(KwoBuffer::fromRawData(raw, 2).size(), 2);
    EXPECT_EQ(KwoBuffer::memorySequence(), KwoBuffer::LittleEndian);
}

TEST(KwoBufferArray, JoinConcatenatesInOrder)
{
    KwoBufferArray a;
    EXPECT_EQ(a.join().size(), 0);
    a.push_back(KwoBuffer("ab"));
    // An empty element adds nothing to the joined bytes, not even a separator.
    a.push_back(KwoBuffer());
    a.push_back(KwoBuffer("c"));
    EXPECT_EQ(bytes(a.join()), "abc");
}

} // namespace

// Sizes from outside: a product past an int (often wrapping to a small one) and raw sizes an int cannot hold.
TEST(KwoBuffer, HostileRepeatAndRawSizes)
{
    constexpr int kMax = std::numeric_limits<int>::max();
    // A refused repeat gives an empty buffer. For kMax / 3 + 1 the product is 2147483649, two past
    // the int maximum; "a" repeated kMax times fits an int exactly, yet is expected to be empty as
    // well.
    struct Case {
        const char* bytes;
        int times;
        int size; // of the result
    } cases[] = {
        { "abc", 0x55555556, 0 }, // 3 * times wraps to 2
        { "abc", kMax / 3 + 1, 0 },
        { "abc", kMax, 0 },
        { "ab", 0x40000000, 0 }, // wraps to 0
        { "ab", 0x40000001, 0 }, // wraps to 2
        { "a", kMax, 0 },
        { "abc", 4, 12 },
        { "abc", 1, 3 },
        { "abc", 0, 0 },
        { "abc", -1, 0 },
        { "abc", std::numeric_limits<int>::min(), 0 },
        { "", kMax, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bytes << " x " << c.times);
        const KwoBuffer r = KwoBuffer(c.bytes).repeated(c.times);
        // Stops the test on a wrong size, before the loop walks a result that may be huge.
        ASSERT_EQ(r.size(), c.size);
        // The modulus 3 fits because the rows with a non-empty result all repeat "abc".
        for (int i = 0; i < r.size(); ++i)
            EXPECT_EQ(r.at(i), c.bytes[i % 3]);
    }
    static const char raw[] = "raw";
    for (int size : { -1, -2, std::numeric_limits<int>::min() })
        EXPECT_EQ(KwoBuffer::fromRawData(raw, size).size(), 0) << size;
    // Read as int these sizes are negative. Here the call must leave the earlier contents alone,
    // whereas fromRawData above answers a negative size with an empty buffer.
    for (unsigned int size : { 0x80000000u, 0x80000001u, 0xffffffffu }) {
        KwoBuffer b("kept");
        b.setRawData(raw, size);
        EXPECT_EQ(bytes(b), "kept") << size;
    }
    KwoBuffer b;
    b.setRawData(raw, 3);
    EXPECT_EQ(bytes(b), "raw");
}
