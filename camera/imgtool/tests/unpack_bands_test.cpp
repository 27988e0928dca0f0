// Large frames unpack in bands over the caller's threads: the output must be that of the frame unpacked piece by
// piece below the banded size, byte for byte, on one thread and on several, with every band's loads inside the frame
// and nothing written past it.
#include "lyx/imgtool/unpack.h"
#include "lyx/imgtool_testing/guard_buffer.h"
#include "unpack_simd.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <tbb/task_arena.h>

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

TEST(UnpackBands, EveryThreadCountGivesTheWordsOfSmallPieces)
{
    CompareWithPieces<std::uint16_t>("words");
}

} // namespace unpack_bands
