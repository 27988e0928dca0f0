// LyxString, LyxStringArray's checked operations and LyxChunkData.
#include "visiondata/chunk_data.h"
#include "visiondata/lyx_string.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Checks the text class, the string list and the byte chunk at their edges: null input, empty
// content, indexes out of range and operations where an object is its own argument. List edits
// report success as a bool and must leave the list alone when they fail, so the tests compare the
// complete contents after a run of mixed good and bad calls. This helper turns a list into
// standard strings for that comparison.
std::vector<std::string> textsOf(const LyxStringArray& a)
{
    std::vector<std::string> out;
    for (unsigned i = 0; i < a.length(); ++i)
        out.emplace_back(a[static_cast<int>(i)].getStr());
    return out;
}

TEST(LyxString, TextOperations)
{
    EXPECT_EQ(LyxString(nullptr).length(), 0u);
    // The second argument does not cut the text: all three characters stay although 1 is passed.
    EXPECT_STREQ(LyxString("abc", 1).getStr(), "abc");
    LyxString ab("ab");
    EXPECT_STREQ((ab + LyxString("cd")).getStr(), "abcd");
    EXPECT_TRUE(ab == LyxString("ab"));
    ab += LyxString("cd");
    EXPECT_STREQ(ab.getStr(), "abcd");
    ab = 'x';
    EXPECT_STREQ(ab.getStr(), "x");
    // A null pointer is ignored here and the old text stays, whereas the constructor turns null
    // into an empty string.
    ab.setStr(nullptr);
    EXPECT_STREQ(ab.getStr(), "x");
}

TEST(LyxStringArray, ChecksReportSuccess)
{
    LyxStringArray a;
    // Insert takes only the index of an existing element, so 0 fails on an empty list and 2 fails
    // on a list of two. Adding at the end needs push_back.
    EXPECT_FALSE(a.insert(0, LyxString("a")));
    a.push_back(LyxString("a"));
    a.push_back(LyxString("b"));
    EXPECT_FALSE(a.insert(2, LyxString("c")));
    EXPECT_TRUE(a.insert(1, a[0]));
    EXPECT_EQ(textsOf(a), (std::vector<std::string> { "a", "a", "b" }));
    EXPECT_TRUE(a.replace(1, LyxString("z")));
    EXPECT_FALSE(a.select(0, nullptr));
    EXPECT_TRUE(a.swap(0, 2));
    EXPECT_FALSE(a.swap(0, 3));
    EXPECT_TRUE(a.removeAt(1));
    EXPECT_FALSE(a.removeAt(2));
    // From a, a, b the replace gives a, z, b, the swap gives b, z, a, and removing index 1 leaves
    // b, a.
    EXPECT_EQ(textsOf(a), (std::vector<std::string> { "b", "a" }));
    // The list is its own argument, so only the two elements present at the start may be appended.
    a.push_back(a);
    EXPECT_EQ(textsOf(a), (std::vector<std::string> { "b", "a", "b", "a" }));
    LyxStringArray sized;
    sized.setSize(3);
    EXPECT_EQ(textsOf(sized), (std::vector<std::string> { "", "", "" }));
    sized.setSize(0);
    EXPECT_EQ(sized.length(), 0u);
    EXPECT_TRUE(LyxStringArray(LyxString("q")) != sized);
}

// Indexes past the int range and sizes that do not fit one are refused without a change.
TEST(LyxStringArray, IndexesAndSizesPastTheIntRange)
{
    LyxStringArray a;
    a.push_back(LyxString("a"));
    a.push_back(LyxString("b"));
    LyxString out("kept");
    // The value 2 is the first index past the end. The last two values turn negative when narrowed
    // to int, so a bounds check made only after narrowing could let them through.
    for (unsigned i : { 2u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu }) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(a.removeAt(i));
        EXPECT_FALSE(a.replace(i, LyxString("z")));
        EXPECT_FALSE(a.insert(i, LyxString("z")));
        EXPECT_FALSE(a.swap(i, 0));
        EXPECT_FALSE(a.swap(0, i));
        EXPECT_FALSE(a.select(i, &out));
        EXPECT_STREQ(out.getStr(), "kept");
    }
    EXPECT_THROW(a.setSize(0x80000000u), std::length_error);
    EXPECT_THROW(a.setSize(0xFFFFFFFFu), std::length_error);
    EXPECT_EQ(textsOf(a), (std::vector<std::string> { "a", "b" }));
}

// Texts of every length up to a mebibyte keep every byte, alone and joined, also joined to themselves.
TEST(LyxString, LongTextsKeepEveryByte)
{
    for (size_t n : { size_t { 0 }, size_t { 1 }, size_t { 15 }, size_t { 16 }, size_t { 4095 }, size_t { 1 } << 20 }) {
        SCOPED_TRACE(n);
        std::string text(n, 'x');
        for (size_t k = 0; k < n; ++k)
            text[k] = static_cast<char>('a' + k % 26);
        // The second argument stays 3 for each length, also where the text is shorter than that,
        // and the length must still come out as n.
        LyxString s(text.c_str(), 3);
        ASSERT_EQ(s.length(), n);
        EXPECT_EQ(std::string(s.getStr()), text);
        LyxString& alias = s;
        // The alias names s itself, so the append reads from the same text it is extending. The
        // assignment below must likewise not clear s before reading it.
        s += alias;
        EXPECT_EQ(s.length(), 2 * n);
        s = alias;
        EXPECT_EQ(std::string(s.getStr()), text + text);
        s.setStr(nullptr);
        EXPECT_EQ(s.length(), 2 * n);
    }
}

TEST(LyxChunkData, EmptyChunksAndCopies)
{
    const unsigned char bytes[16] = { 1, 2, 3 };
    EXPECT_EQ(LyxChunkData(nullptr, 5).getData(), nullptr);
    EXPECT_EQ(LyxChunkData(bytes, 0).getLength(), 0u);
    LyxChunkData full(bytes, 16);
    LyxChunkData copy(full);
    copy[0] = 9;
    EXPECT_EQ(full[0], 1);
    EXPECT_EQ(copy.getLength(), 16u);
    // Zero length or a null pointer leaves the 16 bytes in place. Emptying a chunk takes the
    // assignment of an empty one, as below.
    full.setData(0, bytes);
    full.setData(4, nullptr);
    EXPECT_EQ(full.getLength(), 16u);
    full = LyxChunkData();
    EXPECT_EQ(full.getLength(), 0u);
    EXPECT_EQ(full.getData(), nullptr);
    EXPECT_TRUE(copy != full);
}

} // namespace
