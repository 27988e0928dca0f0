// C++ API value types: texts, chunk data, profile arrays, the array family and the handle layout.
#include <LYXSDK/LyxTypes.h>
#include <gtest/gtest.h>
#include <type_traits>

namespace {

// The length passed in has no effect: "abc" with 1 still has three characters, and null with 5
// gives an empty text.
TEST(ApiValues, TextsCopyUpToTheirZeroAndIgnoreTheLength)
{
    EXPECT_EQ(LYXSDK::LyxString("abc", 1).length(), 3u);
    EXPECT_EQ(LYXSDK::LyxString(nullptr, 5).length(), 0u);
    LYXSDK::LyxString text;
    text = 'x';
    EXPECT_STREQ(text.getStr(), "x");
    LYXSDK::LyxString moved("kept");
    text = std::move(moved);
    // Assigning from a moved text leaves the source as it was, so callers may go on using it.
    EXPECT_STREQ(moved.getStr(), "kept");
    const LYXSDK::LyxString left("ab");
    const LYXSDK::LyxString sum = left + LYXSDK::LyxString("cd");
    EXPECT_STREQ(sum.getStr(), "abcd");
    // Adding texts leaves the left operand alone, unlike adding node arrays further down.
    EXPECT_STREQ(left.getStr(), "ab");
    EXPECT_TRUE(sum == LYXSDK::LyxString("abcd"));
}

TEST(ApiValues, ChunkDataCompareEveryByte)
{
    const std::uint8_t a[] = { 1, 0, 2 };
    const std::uint8_t b[] = { 1, 0, 3 };
    EXPECT_TRUE(LYXSDK::LyxChunkData() == LYXSDK::LyxChunkData());
    // Bytes after a zero byte count too.
    EXPECT_FALSE(LYXSDK::LyxChunkData(a, 3) == LYXSDK::LyxChunkData(b, 3));
    EXPECT_FALSE(LYXSDK::LyxChunkData(a, 3) == LYXSDK::LyxChunkData(a, 2));
    LYXSDK::LyxChunkData chunk(a, 3);
    const LYXSDK::LyxChunkData copy = chunk;
    EXPECT_TRUE(copy == chunk);
    // Neither a length of 0 nor a null source changes what the chunk compares equal to.
    chunk.setData(0, b);
    chunk.setData(3, nullptr);
    EXPECT_TRUE(copy == chunk);
    chunk = LYXSDK::LyxChunkData();
    EXPECT_EQ(chunk.getLength(), 0u);
    EXPECT_EQ(chunk.getData(), nullptr);
}

// Copying an array shares its elements, so the 2 appended through first also appears in shared.
// Only DeepCopy separates them, and deep stays at length 1.
TEST(ApiValues, ProfileArraysShareUntilDeepCopied)
{
    LYXSDK::Lyx3DIntArray first;
    first.Append(1);
    LYXSDK::Lyx3DIntArray shared = first;
    const LYXSDK::Lyx3DIntArray deep = first.DeepCopy();
    first.Append(2);
    EXPECT_EQ(shared.Length(), 2);
    EXPECT_EQ(deep.Length(), 1);
    // Insert accepts positions below the length only; inserting at the end is refused, and Append
    // has to be used.
    first.Insert(first.Length(), 9);
    EXPECT_EQ(first.Length(), 2);
    // Reading outside the range yields 0, and the write below is swallowed without growing the
    // array.
    EXPECT_EQ(deep[-1], 0);
    first[-1] = 5;
    EXPECT_EQ(first.Length(), 2);
    // Both names stand for the same elements, so this appends the array to itself: 2 + 2 = 4. The
    // source grows while it is being read, so its length must be taken beforehand.
    first.Append(shared);
    EXPECT_EQ(first.Length(), 4);
}

TEST(ApiValues, ArraysOfHandlesAndOfTexts)
{
    LYXSDK::LyxStringArray names;
    names.setSize(3);
    EXPECT_EQ(names.length(), 3);
    // Position 3 equals the length and is already outside the range.
    EXPECT_FALSE(names.insert(3, LYXSDK::LyxString("x")));
    EXPECT_FALSE(names.select(0, nullptr));
    LYXSDK::LyxStringArray same;
    same.setSize(3);
    EXPECT_TRUE(names == same);

    LYXSDK::LyxCameraArray a;
    LYXSDK::LyxCameraArray b(LYXSDK::LyxCamera {});
    // Here assignment separates the arrays: the later push_back lengthens b to 2 and leaves a at
    // 1.
    a = b;
    b.push_back(LYXSDK::LyxCamera {});
    EXPECT_EQ(a.length(), 1);
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a == a);

    LYXSDK::LyxNodeArray left(LYXSDK::LyxNode {});
    const LYXSDK::LyxNodeArray right(LYXSDK::LyxNode {});
    // The + operator appends to its left operand as well as returning the sum, so left grows from
    // 1 to 2; that is why left is not const.
    const LYXSDK::LyxNodeArray sum = left + right;
    EXPECT_EQ(left.length(), 2);
    EXPECT_EQ(sum.length(), 2);
    // Appending an array to itself must double it once, from 2 to 4, and not chase its own growing
    // end.
    left.push_back(left);
    EXPECT_EQ(left.length(), 4);
}

TEST(ApiValues, HandlesHoldOnePointerBehindTheirTable)
{
    static_assert(std::is_polymorphic_v<LYXSDK::LyxCamera> && std::is_polymorphic_v<LYXSDK::LyxNode>);
    // One pointer for the virtual table and one for the implementation. Another data member would
    // change the size that callers are compiled against.
    EXPECT_EQ(sizeof(LYXSDK::LyxCamera), 2 * sizeof(void*));
    EXPECT_EQ(sizeof(LYXSDK::Lyx3DCamera), 2 * sizeof(void*));
    EXPECT_EQ(sizeof(LYXSDK::LyxNode), 2 * sizeof(void*));
    EXPECT_EQ(sizeof(LYXSDK::LyxCameraAttribute), 2 * sizeof(void*));
    // These types have no virtual table, so a single pointer is all they hold.
    EXPECT_EQ(sizeof(LYXSDK::LyxImage), sizeof(void*));
    EXPECT_EQ(sizeof(LYXSDK::LyxString), sizeof(void*));
    EXPECT_EQ(sizeof(LYXSDK::LyxStringArray), sizeof(void*));

    LYXSDK::LyxCamera camera;
    // A made-up address that is only stored and compared. No camera call may go through this
    // handle, as there is no camera behind it.
    auto* impl = reinterpret_cast<LYXSDK::LogicCamera*>(&camera);
    LYXSDK::SetWrapperValue(&camera, impl, true);
    EXPECT_EQ(camera.Impl(), impl);
    // A null handle is ignored.
    LYXSDK::SetWrapperValue(nullptr, impl, true);
    const LYXSDK::LyxCamera copy = camera;
    EXPECT_EQ(copy.Impl(), impl);
    EXPECT_EQ(LYXSDK::LyxCamera().Impl(), nullptr);

    // Without a camera, calls that return a code answer 100100001, and the others fall back to
    // false, null or a none value.
    LYXSDK::LyxCamera none;
    EXPECT_EQ(none.Open(), 100100001);
    EXPECT_FALSE(none.IsOpen());
    EXPECT_EQ(none.Attribute(), nullptr);
    none.ReleaseRawImage(nullptr);
    LYXSDK::Lyx3DCamera none3D;
    EXPECT_EQ(none3D.GrabBatchData(nullptr, nullptr), 100100001);
    EXPECT_EQ(none3D.GetGrabType(), LYXSDK::Lyx3DGrab_None);

    LYXSDK::LyxNode empty;
    EXPECT_EQ(empty.SetInt(1), 100100001);
    // The text is empty rather than null, so callers can use it without a check.
    EXPECT_STREQ(empty.Name(), "");
    LYXSDK::LyxCameraAttribute attribute;
    EXPECT_STREQ(attribute.CameraIp(), "");
    EXPECT_EQ(attribute.CameraStatus(), LYXSDK::LyxCameraStatus_Unavailable);
    EXPECT_FALSE(attribute.SetCameraAddress("1.2.3.4", "255.0.0.0", "0.0.0.0", false));
}

} // namespace
