// KwoBuffer: byte access rules, editing, sharing and the buffer list's join.
#include "variantdata/buffer.h"

#include <gtest/gtest.h>
#include <string>

namespace {

std::string bytes(const KwoBuffer& b)
{
    return std::string(b.constData(), static_cast<size_t>(b.size()));
}

TEST(KwoBuffer, ByteAccessOutsideGivesSpaceOrZero)
{
    const KwoBuffer abc("abc");
    EXPECT_EQ(abc[1], 'b');
    EXPECT_EQ(abc[3], ' ');
    EXPECT_EQ(abc[-1], ' ');
    EXPECT_EQ(abc[5u], ' ');
    EXPECT_EQ(abc[0u], 'a');
    const KwoBuffer empty;
    EXPECT_EQ(empty[0u], '\0');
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
    b.replace('x', 'z').remove(0, 2).insert(1, "-", 1);
    EXPECT_EQ(bytes(b), "a-bzzz");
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
    static const char raw[] = { 'r', 'a', 'w' };
    KwoBuffer b;
    KwoBuffer& same = b.setRawData(raw, 3);
    EXPECT_EQ(&same, &b);
    EXPECT_EQ(b.constData(), raw);
    EXPECT_EQ(KwoBuffer::fromRawData(raw, 2).size(), 2);
    EXPECT_EQ(KwoBuffer::memorySequence(), KwoBuffer::LittleEndian);
}

TEST(KwoBufferArray, JoinConcatenatesInOrder)
{
    KwoBufferArray a;
    EXPECT_EQ(a.join().size(), 0);
    a.push_back(KwoBuffer("ab"));
    a.push_back(KwoBuffer());
    a.push_back(KwoBuffer("c"));
    EXPECT_EQ(bytes(a.join()), "abc");
}

} // namespace
