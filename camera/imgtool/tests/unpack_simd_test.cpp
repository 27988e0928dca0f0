// The vector unpackers at every width they can take, each forced in turn, against the scalar code.
#include "lyx/imgtool/unpack.h"
#include "lyx/imgtool_testing/guard_buffer.h"
#include "unpack_simd.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <initializer_list>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using lyx::imgtool::Bits;
using lyx::imgtool::Layout;
using lyx::imgtool::unpack;
using lyx::imgtool::simd::cap_unpack_level;
using lyx::imgtool::simd::Level;
using lyx::imgtool::simd::stream_threshold;
using lyx::imgtool::simd::unpack_level;
using lyx::imgtool::simd::whole_group_bytes;
using lyx::imgtool_testing::Guard;
using lyx::imgtool_testing::GuardBuffer;

// Restores the processor's widest kernels when a test ends.
struct LevelCap {
    explicit LevelCap(Level cap) { cap_unpack_level(cap); }
    ~LevelCap() { cap_unpack_level(Level::Avx512); }
};

// Sets the output size from which byte stores bypass the caches, restoring the machine's own when a test ends.
struct StreamFrom {
    explicit StreamFrom(std::uint64_t bytes) { lyx::imgtool::simd::set_stream_threshold(bytes); }
    ~StreamFrom() { lyx::imgtool::simd::reset_stream_threshold(); }
};

// Sets the source size from which the streamed loop takes a frame to come from memory, restoring it when a test ends.
struct MemoryFrom {
    explicit MemoryFrom(std::uint64_t bytes) { lyx::imgtool::simd::set_memory_source_threshold(bytes); }
    ~MemoryFrom() { lyx::imgtool::simd::reset_memory_source_threshold(); }
};

constexpr const char* kLevelNames[] = { ", scalar", ", SSE4.1", ", AVX2", ", AVX-512" };

struct Packing {
    const char* name;
    Layout layout;
    unsigned depth;
};
constexpr Packing kPackings[] = {
    { "Mono10Packed", Layout::GigE, 10 },
    { "Mono12Packed", Layout::GigE, 12 },
    { "Mono10p", Layout::LsbP, 10 },
    { "Mono12p", Layout::LsbP, 12 },
    { "Mono14p", Layout::LsbP, 14 },
};

constexpr std::uint64_t kFrame = 2448u * 2048u;

// Every count from none up to four 64-sample steps and a bit (each width's step +-1 and every odd tail among
// them), then 4 to 15 steps and a tail (the streamed loops run the two halves of the steps at once and leave 0 to
// 3 over), rows and frames with every kind of tail, and a full frame, which takes the streamed stores.
std::vector<std::uint64_t> Counts()
{
    std::vector<std::uint64_t> counts;
    for (std::uint64_t n = 0; n <= 260; ++n)
        counts.push_back(n);
    for (std::uint64_t steps = 4; steps <= 15; ++steps)
        counts.push_back(68 * steps);
    for (std::uint64_t n : std::initializer_list<std::uint64_t> {
             2448 * 4, 2448 * 4 + 2, 4093, 65536 + 6, 65536 + 31, 65536 + 63, 1 << 20, (1 << 20) + 4, kFrame })
        counts.push_back(n);
    return counts;
}

// Unpacks the bytes in `src` with one level's kernels into a guarded buffer whose untouched bytes stay 0xCD.
template <class Out>
void Run(Level level, const Packing& p, const GuardBuffer& src, std::uint64_t n, Bits bits, GuardBuffer& dst)
{
    LevelCap cap(level);
    std::memset(dst.data(), 0xCD, dst.size());
    EXPECT_TRUE(unpack(p.layout, p.depth, src.data(), n, reinterpret_cast<Out*>(dst.data()), bits));
}

// The first byte at which the output differs from the scalar code's, or none.
std::string FirstDifference(const GuardBuffer& got, const std::vector<std::uint8_t>& want)
{
    const auto at = std::mismatch(want.begin(), want.end(), got.data()).first - want.begin();
    if (static_cast<std::size_t>(at) == want.size())
        return "none";
    return "byte " + std::to_string(at) + ": " + std::to_string(got.data()[at]) + " instead of "
        + std::to_string(want[static_cast<std::size_t>(at)]);
}

// With `stream_from` set, byte outputs of that many bytes and more take the streamed stores; with `memory_from`, the
// streamed loop orders its source streams as for a frame from memory from that many source bytes on.
template <class Out>
void CompareLevels(const char* out_name, std::uint64_t stream_from = stream_threshold(),
    std::uint64_t memory_from = lyx::imgtool::simd::memory_source_threshold())
{
    const Level best = unpack_level();
    StreamFrom streamed(stream_from);
    MemoryFrom memory(memory_from);
    std::mt19937_64 rng(11);
    for (const auto& p : kPackings) {
        for (std::uint64_t n : Counts()) {
            // Only the whole groups' bytes: a load past them faults on the guard page.
            GuardBuffer src(whole_group_bytes(p.layout == Layout::GigE, p.depth, n));
            GuardBuffer dst(n * sizeof(Out));
            // All ones as well as random bytes, but for the full frame, whose steps the shorter counts have shown.
            for (int fill = 0; fill < (n == kFrame ? 1 : 2); ++fill) {
                for (std::size_t i = 0; i < src.size(); i += 8) {
                    const std::uint64_t bytes = fill == 0 ? rng() : ~std::uint64_t { 0 };
                    std::memcpy(src.data() + i, &bytes, std::min<std::size_t>(8, src.size() - i));
                }
                for (Bits bits : { Bits::Low, Bits::High }) {
                    Run<Out>(Level::Scalar, p, src, n, bits, dst);
                    const std::vector<std::uint8_t> scalar(dst.data(), dst.data() + dst.size());
                    for (Level level : { Level::Sse41, Level::Avx2, Level::Avx512 }) {
                        if (level > best)
                            continue;
                        SCOPED_TRACE(std::string(p.name) + " to " + out_name + ", " + std::to_string(n)
                            + " samples, fill " + std::to_string(fill) + (bits == Bits::High ? ", high" : ", low")
                            + kLevelNames[static_cast<int>(level)]);
                        Run<Out>(level, p, src, n, bits, dst);
                        ASSERT_EQ(FirstDifference(dst, scalar), "none");
                    }
                }
            }
        }
    }
}

TEST(UnpackSimd, EveryPackingAndWidthMatchesTheScalarCodeToBytes)
{
    CompareLevels<std::uint8_t>("bytes");
}

// From 200 bytes on, so that the counts up to 260 have it start on either side of every short-count path.
TEST(UnpackSimd, StreamedStoresMatchTheScalarCodeEitherSideOfTheThreshold)
{
    CompareLevels<std::uint8_t>("bytes, streamed from 200", 200);
}

// The streamed loop's order of source streams for frames from memory (one stream or two, as the cores run it
// faster), here at every count: each processor's own frames reach it only from 16 MiB of source on.
TEST(UnpackSimd, StreamedStoresOfAFrameFromMemoryMatchTheScalarCode)
{
    CompareLevels<std::uint8_t>("bytes, streamed from 200, source from memory", 200, 0);
}

// Sources from 16 MiB on come from memory, for which the streamed 256-bit loop orders its source streams otherwise:
// the largest frame served, to bytes, with the source ending at the guard page.
TEST(UnpackSimd, TheLargestFrameMatchesTheScalarCodeToBytes)
{
    constexpr std::uint64_t n = 5472u * 3648u;
    const Level best = unpack_level();
    std::mt19937_64 rng(7);
    GuardBuffer dst(n);
    for (const auto& p : kPackings) {
        GuardBuffer src(whole_group_bytes(p.layout == Layout::GigE, p.depth, n));
        for (std::size_t i = 0; i < src.size(); i += 8) {
            const std::uint64_t bytes = rng();
            std::memcpy(src.data() + i, &bytes, std::min<std::size_t>(8, src.size() - i));
        }
        ::Run<std::uint8_t>(Level::Scalar, p, src, n, Bits::High, dst);
        const std::vector<std::uint8_t> scalar(dst.data(), dst.data() + dst.size());
        for (Level level : { Level::Avx2, Level::Avx512 }) {
            if (level > best)
                continue;
            SCOPED_TRACE(std::string(p.name) + kLevelNames[static_cast<int>(level)]);
            ::Run<std::uint8_t>(level, p, src, n, Bits::High, dst);
            ASSERT_EQ(FirstDifference(dst, scalar), "none");
        }
    }
}

TEST(UnpackSimd, EveryPackingAndWidthMatchesTheScalarCodeToWords)
{
    CompareLevels<std::uint16_t>("words");
}

// The widest kernels line their stores up with the output's 64-byte boundaries, the streamed 256-bit loop with its
// 32-byte ones, the 128-bit loop with its 16-byte ones: every offset of the output at each vector width, plain and
// streamed, with the bytes before and after it untouched. The source starts right after a guard page as well as ending
// at one: past their first step the 256-bit loops load from before each step.
TEST(UnpackSimd, EveryOutputAlignmentMatchesTheScalarCode)
{
    const Level best = unpack_level();
    std::mt19937_64 rng(5);
    for (const auto& p : kPackings) {
        for (const auto& [n, guard] : { std::pair { 4u, Guard::After }, { 60u, Guard::After }, { 100u, Guard::After },
                 { 200u, Guard::After }, { 1000u, Guard::After }, { 60u, Guard::Before }, { 200u, Guard::Before } }) {
            GuardBuffer src(whole_group_bytes(p.layout == Layout::GigE, p.depth, n), 0xCD, guard);
            for (std::size_t i = 0; i < src.size(); ++i)
                src.data()[i] = static_cast<std::uint8_t>(rng());
            for (Bits bits : { Bits::Low, Bits::High }) {
                std::vector<std::uint8_t> scalar(n + 128, 0xCD);
                {
                    LevelCap cap(Level::Scalar);
                    ASSERT_TRUE(unpack(p.layout, p.depth, src.data(), n, scalar.data() + 64, bits));
                }
                for (Level level : { Level::Sse41, Level::Avx2, Level::Avx512 }) {
                    if (level > best)
                        continue;
                    LevelCap cap(level);
                    for (bool streamed : { false, true }) {
                        StreamFrom from(streamed ? 0 : stream_threshold());
                        for (std::size_t offset = 0; offset < 64; ++offset) {
                            SCOPED_TRACE(std::string(p.name) + ", " + std::to_string(n) + " samples"
                                + (guard == Guard::Before ? " after a guard page" : "") + " at output offset "
                                + std::to_string(offset) + (bits == Bits::High ? ", high" : ", low")
                                + kLevelNames[static_cast<int>(level)] + (streamed ? ", streamed" : ""));
                            std::vector<std::uint8_t> out(n + 128, 0xCD);
                            ASSERT_TRUE(unpack(p.layout, p.depth, src.data(), n, out.data() + offset, bits));
                            std::vector<std::uint8_t> want(n + 128, 0xCD);
                            std::copy_n(scalar.data() + 64, n, want.data() + offset);
                            ASSERT_EQ(out, want);
                        }
                    }
                }
            }
        }
    }
}

// Streamed stores are weakly ordered: a frame handed to another thread by a release store right after the unpack
// must read whole there. Each round's frame differs from the last, so a store still in flight shows as the old one.
TEST(UnpackSimd, AStreamedFrameHandedToAnotherThreadReadsWhole)
{
    constexpr std::uint64_t n = 64 * 1024 + 36; // a streamed bulk and a plain tail
    constexpr int kRounds = 200;
    const Level best = unpack_level();
    StreamFrom from(0);
    std::mt19937_64 rng(3);
    std::vector<std::uint8_t> src[2], want[2];
    for (int k = 0; k < 2; ++k) {
        src[k].resize(whole_group_bytes(false, 14, n));
        for (auto& b : src[k])
            b = static_cast<std::uint8_t>(rng());
        want[k].resize(n);
        LevelCap cap(Level::Scalar);
        ASSERT_TRUE(unpack(Layout::LsbP, 14, src[k].data(), n, want[k].data(), Bits::High));
    }
    for (Level level : { Level::Avx2, Level::Avx512 }) {
        if (level > best)
            continue;
        SCOPED_TRACE(kLevelNames[static_cast<int>(level)]);
        LevelCap cap(level);
        std::vector<std::uint8_t> frame(n + 64);
        std::uint8_t* const dst = frame.data() + (64 - reinterpret_cast<std::uintptr_t>(frame.data()) % 64);
        std::atomic<int> ready { -1 }, taken { -1 };
        int bad_round = -1;
        std::thread reader([&] {
            for (int r = 0; r < kRounds; ++r) {
                while (ready.load(std::memory_order_acquire) != r)
                    std::this_thread::yield();
                if (bad_round < 0 && !std::equal(dst, dst + n, want[r % 2].data()))
                    bad_round = r;
                taken.store(r, std::memory_order_release);
            }
        });
        for (int r = 0; r < kRounds; ++r) {
            EXPECT_TRUE(unpack(Layout::LsbP, 14, src[r % 2].data(), n, dst, Bits::High));
            ready.store(r, std::memory_order_release);
            while (taken.load(std::memory_order_acquire) != r)
                std::this_thread::yield();
        }
        reader.join();
        EXPECT_EQ(bad_round, -1);
    }
}

TEST(UnpackSimd, TheCapChoosesTheKernelsAndNeverExceedsTheProcessor)
{
    const Level best = unpack_level();
    {
        LevelCap cap(Level::Scalar);
        EXPECT_EQ(unpack_level(), Level::Scalar);
        // Nothing is left to the scalar code's caller to finish twice: the bulk writes nothing.
        std::vector<std::uint8_t> src(5 * 64, 0x55), dst(256);
        EXPECT_EQ(lyx::imgtool::simd::unpack_bulk(false, 10, src.data(), 256, dst.data(), true), 0u);
    }
    for (Level level : { Level::Sse41, Level::Avx2 }) {
        LevelCap cap(level);
        EXPECT_EQ(unpack_level(), best < level ? best : level);
    }
    EXPECT_EQ(unpack_level(), best);
    if (best < Level::Avx512)
        GTEST_SKIP() << "this processor lacks the AVX-512 kernels' instructions: only the narrower ones were compared";
}

} // namespace
