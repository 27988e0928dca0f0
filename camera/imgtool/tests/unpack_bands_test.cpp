// Large frames unpack in bands over the caller's threads: the output must be that of the frame unpacked piece by
// piece below the banded size, byte for byte, on one thread and on several, with every band's loads inside the frame
// and nothing written past it.
#include "lyx/imgtool/unpack.h"
#include "lyx/imgtool_testing/guard_buffer.h"
#include "parallel_rows.h"
#include "unpack_simd.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <tbb/task_arena.h>
#include <vector>

namespace unpack_bands {

using lyx::imgtool::Bits;
using lyx::imgtool::Layout;
using lyx::imgtool_testing::GuardBuffer;

struct Packing {
    const char* name;
    Layout layout;
    unsigned depth;
    bool big_endian;
};
constexpr Packing kPackings[] = {
    { "Mono8", Layout::Byte, 8, false },
    { "Mono10 little-endian", Layout::Cont16, 10, false },
    { "Mono12 big-endian", Layout::Cont16, 12, true },
    { "Mono16", Layout::Cont16, 16, false },
    { "Mono10Packed", Layout::GigE, 10, false },
    { "Mono12Packed", Layout::GigE, 12, false },
    { "Mono10p", Layout::LsbP, 10, false },
    { "Mono12p", Layout::LsbP, 12, false },
    { "Mono14p", Layout::LsbP, 14, false },
};

std::uint64_t SourceBytes(const Packing& p, std::uint64_t n)
{
    switch (p.layout) {
    case Layout::Byte:
        return n;
    case Layout::Cont16:
        return 2 * n;
    default:
        return lyx::imgtool::simd::whole_group_bytes(p.layout == Layout::GigE, p.depth, n);
    }
}

// The frame unpacked 32 samples a call (whole groups of every packing), none of them large enough for bands.
template <class Out>
void UnpackInPieces(const Packing& p, const GuardBuffer& src, std::uint64_t n, Bits bits, GuardBuffer& dst)
{
    std::memset(dst.data(), 0xCD, dst.size());
    constexpr std::uint64_t kPiece = 32;
    for (std::uint64_t at = 0; at < n; at += kPiece) {
        ASSERT_TRUE(lyx::imgtool::unpack(p.layout, p.depth, src.data() + SourceBytes(p, at), std::min(kPiece, n - at),
            reinterpret_cast<Out*>(dst.data()) + at, bits, p.big_endian));
    }
}

template <class Out>
void Unpack(int threads, const Packing& p, const GuardBuffer& src, std::uint64_t n, Bits bits, GuardBuffer& dst)
{
    std::memset(dst.data(), 0xCD, dst.size());
    tbb::task_arena arena(threads);
    arena.execute([&] {
        EXPECT_TRUE(lyx::imgtool::unpack(
            p.layout, p.depth, src.data(), n, reinterpret_cast<Out*>(dst.data()), bits, p.big_endian));
    });
}

// Sizes at the smallest banded frame, a sample either side of a band's block, odd tails, and two sensors' frames
// (the larger past the size from which byte stores stream).
constexpr std::uint64_t kCounts[] = { 131072, 131073, 131072 + 63, 1000003, 2448u * 2048u, 2448u * 2048u + 1 };
constexpr int kThreads[] = { 1, 2, 3, 7 };

template <class Out> void CompareWithPieces(const char* out_name)
{
    std::mt19937_64 rng(5);
    for (const Packing& p : kPackings) {
        for (const std::uint64_t n : kCounts) {
            // Exactly the frame's bytes: a band reading past the last one faults on the guard page.
            GuardBuffer src(SourceBytes(p, n));
            for (std::size_t i = 0; i < src.size(); i += 8) {
                const std::uint64_t bytes = rng();
                std::memcpy(src.data() + i, &bytes, std::min<std::size_t>(8, src.size() - i));
            }
            GuardBuffer one(n * sizeof(Out)), banded(n * sizeof(Out));
            for (Bits bits : { Bits::Low, Bits::High }) {
                UnpackInPieces<Out>(p, src, n, bits, one);
                for (const int threads : kThreads) {
                    SCOPED_TRACE(std::string(p.name) + " to " + out_name + ", " + std::to_string(n) + " samples, "
                        + (bits == Bits::High ? "high" : "low") + ", " + std::to_string(threads) + " threads");
                    Unpack<Out>(threads, p, src, n, bits, banded);
                    const auto at
                        = std::mismatch(one.data(), one.data() + one.size(), banded.data()).first - one.data();
                    ASSERT_EQ(static_cast<std::size_t>(at), one.size()) << "first difference at byte " << at;
                }
            }
        }
    }
}

TEST(UnpackBands, EveryThreadCountGivesTheBytesOfSmallPieces)
{
    CompareWithPieces<std::uint8_t>("bytes");
}

// Sets the stores' thresholds, restoring the machine's when a test ends.
struct StoreRule {
    StoreRule(std::uint64_t from, std::uint64_t shared_cache)
    {
        lyx::imgtool::simd::set_stream_threshold(from);
        lyx::imgtool::simd::set_shared_cache_bytes(shared_cache);
    }
    ~StoreRule()
    {
        lyx::imgtool::simd::reset_stream_threshold();
        lyx::imgtool::simd::set_shared_cache_bytes(0);
    }
};

// A frame's sizes, threads and shared cache, and whether its stores stream; at this machine's figures (4 MiB, 32 MiB of
// shared cache) for the sensors' frames.
constexpr std::uint64_t kMiB = 1 << 20, kFrom = 4 * kMiB, kCache = 32 * kMiB;
constexpr std::uint64_t k5 = 2448u * 2048u, k20 = 5472u * 3648u;
struct StoreCase {
    const char* what;
    std::uint64_t source, out;
    unsigned threads;
    std::uint64_t cache;
    bool streamed;
};

// The store kind for the sensors' frames on this machine's figures (4 MiB, 32 MiB of shared cache): plain for a frame
// the shared cache holds spread over two threads or more, streamed otherwise from the threshold on.
TEST(UnpackBands, StreamedStoresGoByThreadsAndTheSharedCache)
{
    const StoreCase cases[] = {
        { "2448x2048 Mono12p, 1 thread", k5 * 3 / 2, k5, 1, kCache, true },
        { "2448x2048 Mono12p, 2 threads", k5 * 3 / 2, k5, 2, kCache, false },
        { "2448x2048 Mono14p, 4 threads", k5 * 7 / 4, k5, 4, kCache, false },
        { "2448x2048 Mono10p, 5 threads", k5 * 5 / 4, k5, 5, kCache, false },
        { "2448x2048 Mono14p, 15 threads", k5 * 7 / 4, k5, 15, kCache, false },
        { "2448x2048 Mono14p, 256 threads", k5 * 7 / 4, k5, 256, kCache, false },
        { "5472x3648 Mono10p, 2 threads", k20 * 5 / 4, k20, 2, kCache, true },
        { "5472x3648 Mono14p, 15 threads", k20 * 7 / 4, k20, 15, kCache, true },
        { "640x480 Mono12p, 1 thread", 640 * 480 * 3 / 2, 640 * 480, 1, kCache, false },
        { "just below the threshold, 1 thread", kFrom, kFrom - 1, 1, kCache, false },
        { "at the threshold, 1 thread", kFrom, kFrom, 1, kCache, true },
        { "filling the cache exactly, 4 threads", kCache - kFrom, kFrom, 4, kCache, false },
        { "a byte past the cache, 4 threads", kCache - kFrom + 1, kFrom, 4, kCache, true },
        { "filling the cache exactly, 15 threads", kCache - kFrom, kFrom, 15, kCache, false },
        { "a byte past the cache, 15 threads", kCache - kFrom + 1, kFrom, 15, kCache, true },
        { "2448x2048, 8 threads, cache unknown", k5 * 3 / 2, k5, 8, 0, true },
    };
    for (const StoreCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(lyx::imgtool::simd::streams(c.source, c.out, c.threads, kFrom, c.cache), c.streamed);
        if (c.cache == 0)
            continue; // the setter's 0 restores the machine's
        StoreRule rule(kFrom, c.cache);
        EXPECT_EQ(lyx::imgtool::simd::stream_stores(c.source, c.out, c.threads), c.streamed);
    }
}

// The colour conversions stream only a frame the shared cache cannot hold, spread over five threads or more: at 5 MP a
// YUV 4:2:2 frame and its BGR output (25 MB) stay in the 32 MiB cache, at 20 MP (100 MB) they cannot.
TEST(UnpackBands, ColourStoresStreamOnlyFramesPastTheSharedCacheOnManyThreads)
{
    const StoreCase cases[] = {
        { "2448x2048 UYVY to BGR, 15 threads", 2 * k5, 3 * k5, 15, kCache, false },
        { "5472x3648 UYVY to BGR, 15 threads", 2 * k20, 3 * k20, 15, kCache, true },
        { "5472x3648 UYVY to BGR, 5 threads", 2 * k20, 3 * k20, 5, kCache, true },
        { "5472x3648 UYVY to BGR, 4 threads", 2 * k20, 3 * k20, 4, kCache, false },
        { "5472x3648 UYVY to BGR, 1 thread", 2 * k20, 3 * k20, 1, kCache, false },
        { "filling the cache exactly", kCache - kFrom, kFrom, 8, kCache, false },
        { "a byte past the cache", kCache - kFrom + 1, kFrom, 8, kCache, true },
        { "past the cache, a byte below the threshold", kCache, kFrom - 1, 8, kCache, false },
        { "a cache of one byte, at the threshold", kFrom, kFrom, 8, 1, true },
    };
    for (const StoreCase& c : cases) {
        SCOPED_TRACE(c.what);
        StoreRule rule(kFrom, c.cache);
        EXPECT_EQ(lyx::imgtool::simd::stream_past_cache(c.source, c.out, c.threads), c.streamed);
    }
}

// The threads a frame's choice goes by are those its bands are spread over: the arena's, fewer where there are fewer
// bands, one below the banded size.
TEST(UnpackBands, BandThreadsAreTheThreadsTheBandsRunOn)
{
    constexpr std::size_t kMin = 1024;
    struct Case {
        int arena;
        std::size_t items;
        std::size_t threads;
    };
    const Case cases[] = { { 1, 100000, 1 }, { 4, 2 * kMin - 1, 1 }, { 4, 2 * kMin, 2 }, { 4, 3 * kMin, 3 },
        { 4, 100000, 4 }, { 7, 100000, 7 }, { 15, 78336, 15 }, { 15, 4 * kMin, 4 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.items) + " items in an arena of " + std::to_string(c.arena));
        tbb::task_arena arena(c.arena);
        std::size_t threads = 0;
        arena.execute([&] { threads = lyx::imgtool::band_threads(c.items, kMin); });
#if defined(__SANITIZE_THREAD__)
        // Threads of our own stand in for the arena's there (see for_each_band).
        EXPECT_GE(threads, 1u);
#else
        EXPECT_EQ(threads, c.threads);
#endif
    }
}

// Both store kinds through the banded dispatch, on one thread and on several, each rule steering a different set of
// thread counts to streamed stores: the bytes are those of the frame unpacked in small pieces.
TEST(UnpackBands, EitherStoreKindGivesTheBytesOfSmallPieces)
{
    std::mt19937_64 rng(9);
    for (const Packing& p : kPackings) {
        if (p.layout != Layout::GigE && p.layout != Layout::LsbP)
            continue;
        for (const std::uint64_t n : { 1000003u, 2448u * 2048u, 2448u * 2048u + 37 }) {
            GuardBuffer src(SourceBytes(p, n));
            for (std::size_t i = 0; i < src.size(); ++i)
                src.data()[i] = static_cast<std::uint8_t>(rng());
            GuardBuffer one(n), banded(n);
            UnpackInPieces<std::uint8_t>(p, src, n, Bits::High, one);
            // The machine's mix (streamed on one and five threads, plain on two), on none, on every thread count (the
            // frame past a small cache).
            const std::pair<std::uint64_t, std::uint64_t> rules[] = { { 0, std::uint64_t { 1 } << 40 },
                { std::uint64_t { 1 } << 40, std::uint64_t { 1 } << 40 }, { 0, 1 } };
            for (const auto& [from, cache] : rules) {
                StoreRule rule(from, cache);
                for (const int threads : { 1, 2, 5 }) {
                    SCOPED_TRACE(std::string(p.name) + ", " + std::to_string(n) + " samples, " + std::to_string(threads)
                        + " threads, "
                        + (lyx::imgtool::simd::stream_stores(src.size(), n, static_cast<unsigned>(threads)) ? "streamed"
                                                                                                            : "plain"));
                    Unpack<std::uint8_t>(threads, p, src, n, Bits::High, banded);
                    const auto at = std::mismatch(one.data(), one.data() + n, banded.data()).first - one.data();
                    ASSERT_EQ(static_cast<std::size_t>(at), n) << "first difference at byte " << at;
                }
            }
        }
    }
}

TEST(UnpackBands, EveryThreadCountGivesTheWordsOfSmallPieces)
{
    CompareWithPieces<std::uint16_t>("words");
}

} // namespace unpack_bands
