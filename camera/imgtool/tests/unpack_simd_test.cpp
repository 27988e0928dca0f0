// The vector unpackers at every width they can take, each forced in turn, against the scalar code.
#include "lyx/imgtool/unpack.h"
#include "lyx/imgtool_testing/guard_buffer.h"
#include "unpack_simd.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

using lyx::imgtool::Bits;
using lyx::imgtool::Layout;
using lyx::imgtool::unpack;
using lyx::imgtool::simd::cap_unpack_level;
using lyx::imgtool::simd::Level;
using lyx::imgtool::simd::unpack_level;
using lyx::imgtool::simd::whole_group_bytes;
using lyx::imgtool_testing::GuardBuffer;

// Restores the processor's widest kernels when a test ends.
struct LevelCap {
    explicit LevelCap(Level cap) { cap_unpack_level(cap); }
    ~LevelCap() { cap_unpack_level(Level::Avx2); }
};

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

// Every count up to two 32-sample steps and a bit, then frames with every kind of tail.
std::vector<std::uint64_t> Counts()
{
    std::vector<std::uint64_t> counts;
    for (std::uint64_t n = 1; n <= 130; ++n)
        counts.push_back(n);
    for (std::uint64_t n : { 2448u * 4, 2448u * 4 + 2, 4093u, 65536u + 6, 65536u + 31 })
        counts.push_back(n);
    return counts;
}

// The output of one level for the bytes in `src`, in a guarded buffer whose untouched bytes stay 0xCD.
template <class Out>
std::vector<std::uint8_t> Run(Level level, const Packing& p, const GuardBuffer& src, std::uint64_t n, Bits bits)
{
    LevelCap cap(level);
    GuardBuffer dst(n * sizeof(Out));
    EXPECT_TRUE(unpack(p.layout, p.depth, src.data(), n, reinterpret_cast<Out*>(dst.data()), bits));
    return { dst.data(), dst.data() + dst.size() };
}

template <class Out> void CompareLevels(const char* out_name)
{
    const Level best = unpack_level();
    std::mt19937 rng(11);
    for (const auto& p : kPackings) {
        for (std::uint64_t n : Counts()) {
            // Only the whole groups' bytes: a load past them faults on the guard page.
            GuardBuffer src(whole_group_bytes(p.layout == Layout::GigE, p.depth, n));
            for (int fill = 0; fill < 2; ++fill) {
                for (std::size_t i = 0; i < src.size(); ++i)
                    src.data()[i] = fill == 0 ? static_cast<std::uint8_t>(rng()) : 0xFF;
                for (Bits bits : { Bits::Low, Bits::High }) {
                    const auto scalar = Run<Out>(Level::Scalar, p, src, n, bits);
                    for (Level level : { Level::Sse41, Level::Avx2 }) {
                        if (level > best)
                            continue;
                        SCOPED_TRACE(std::string(p.name) + " to " + out_name + ", " + std::to_string(n)
                            + " samples, fill " + std::to_string(fill) + (bits == Bits::High ? ", high" : ", low")
                            + (level == Level::Avx2 ? ", AVX2" : ", SSE4.1"));
                        ASSERT_EQ(Run<Out>(level, p, src, n, bits), scalar);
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

TEST(UnpackSimd, EveryPackingAndWidthMatchesTheScalarCodeToWords)
{
    CompareLevels<std::uint16_t>("words");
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
    {
        LevelCap cap(Level::Sse41);
        EXPECT_EQ(unpack_level(), best < Level::Sse41 ? best : Level::Sse41);
    }
    EXPECT_EQ(unpack_level(), best);
    if (best < Level::Avx2)
        GTEST_SKIP() << "this processor has no AVX2: only the narrower kernels were compared";
}

} // namespace
