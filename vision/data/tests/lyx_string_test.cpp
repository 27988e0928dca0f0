// LyxString, LyxStringArray's checked operations and LyxChunkData.
#include "visiondata/chunk_data.h"
#include "visiondata/lyx_string.h"

#include <gtest/gtest.h>

namespace {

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
    EXPECT_STREQ(LyxString("abc", 1).getStr(), "abc");
    LyxString ab("ab");
    EXPECT_STREQ((ab + LyxString("cd")).getStr(), "abcd");
    EXPECT_TRUE(ab == LyxString("ab"));
    ab += LyxString("cd");
    EXPECT_STREQ(ab.getStr(), "abcd");
    ab = 'x';
    EXPECT_STREQ(ab.getStr(), "x");
    ab.setStr(nullptr);
    EXPECT_STREQ(ab.getStr(), "x");
}

TEST(LyxStringArray, ChecksReportSuccess)
{
    LyxStringArray a;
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
    EXPECT_EQ(textsOf(a), (std::vector<std::string> { "b", "a" }));
    a.push_back(a);
    EXPECT_EQ(textsOf(a), (std::vector<std::string> { "b", "a", "b", "a" }));
    LyxStringArray sized;
    sized.setSize(3);
    EXPECT_EQ(textsOf(sized), (std::vector<std::string> { "", "", "" }));
    sized.setSize(0);
    EXPECT_EQ(sized.length(), 0u);
    EXPECT_TRUE(LyxStringArray(LyxString("q")) != sized);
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
    full.setData(0, bytes);
    full.setData(4, nullptr);
    EXPECT_EQ(full.getLength(), 16u);
    full = LyxChunkData();
    EXPECT_EQ(full.getLength(), 0u);
    EXPECT_EQ(full.getData(), nullptr);
    EXPECT_TRUE(copy != full);
}

} // namespace
