// Sample unpackers: one template per layout, specialised per depth and bit rule through one dispatch.
#include "lyx/imgtool/unpack.h"

#include "parallel_rows.h"
#include "unpack_simd.h"

#include <cstring>
#include <type_traits>

namespace lyx::imgtool {
namespace {

// Turns raw or packed sample bytes into 8-bit or 16-bit samples. The public overloads go through
// one dispatcher, which refuses unsupported pairs of layout and depth, cuts larger frames into
// bands on 64-sample boundaries and turns the run-time depth and bit rule into template arguments.
// The packed layouts let the vector code go first and finish the remaining whole groups in a
// scalar loop. A common helper then places each value at the top or bottom of the output type.
template <class Out, unsigned Depth, Bits B> inline Out align(std::uint32_t v)
{
    constexpr unsigned out_bits = sizeof(Out) * 8;
    if constexpr (B == Bits::High && Depth > out_bits) {
        return static_cast<Out>(v >> (Depth - out_bits));
    } else if constexpr (B == Bits::High && Depth < out_bits) {
        return static_cast<Out>(v << (out_bits - Depth));
    } else {
        return static_cast<Out>(v);
    }
}

// Reached with Depth 8 only. Bits::High moves a byte to the top of a 16-bit result, 0xAB to
// 0xAB00, and Bits::Low keeps its value.
template <class Out, unsigned Depth, Bits B> void bytes(const std::uint8_t* src, std::uint64_t n, Out* dst)
{
    if constexpr (std::is_same_v<Out, std::uint8_t>) {
        std::memcpy(dst, src, n);
    } else {
        for (std::uint64_t i = 0; i < n; ++i)
            dst[i] = align<Out, Depth, B>(src[i]);
    }
}

template <class Out, unsigned Depth, Bits B, bool BigEndian>
void containers(const std::uint8_t* src, std::uint64_t n, Out* dst)
{
    // When the value needs neither a shift nor a byte swap the words are copied as they are, which
    // relies on a little-endian host. Bits above Depth are not masked off.
    if constexpr (std::is_same_v<Out, std::uint16_t> && !BigEndian && (B == Bits::Low || Depth == 16)) {
        std::memcpy(dst, src, n * 2);
    } else {
        for (std::uint64_t i = 0; i < n; ++i) {
            const std::uint32_t v = BigEndian ? (std::uint32_t { src[2 * i] } << 8) | src[2 * i + 1]
                                              : std::uint32_t { src[2 * i] } | (std::uint32_t { src[2 * i + 1] } << 8);
            dst[i] = align<Out, Depth, B>(v);
        }
    }
}

// Two samples share three bytes: the outer ones hold the top 8 bits, the middle one the low k bits
// of the first sample from bit 0 and of the second from bit 4. At 12 bits AB 3C DE gives 0xABC and
// 0xDE3. An odd last sample is not written.
template <class Out, unsigned Depth, Bits B>
void gige(const std::uint8_t* src, std::uint64_t n, Out* dst, simd::Frame frame)
{
    constexpr unsigned k = Depth - 8;
    constexpr std::uint32_t mask = (1u << k) - 1;
    const std::uint64_t pairs = n / 2;
    // unpack_bulk returns how many samples it has written; the scalar loop resumes at that pair,
    // so the count has to be even.
    for (std::uint64_t i = simd::unpack_bulk(true, Depth, src, n, dst, B == Bits::High, frame) / 2; i < pairs; ++i) {
        const std::uint8_t* g = src + 3 * i;
        const std::uint32_t p0 = (std::uint32_t { g[0] } << k) | (g[1] & mask);
        const std::uint32_t p1 = (std::uint32_t { g[2] } << k) | ((g[1] >> 4) & mask);
        dst[2 * i] = align<Out, Depth, B>(p0);
        dst[2 * i + 1] = align<Out, Depth, B>(p1);
    }
}

template <class Out, unsigned Depth, Bits B>
void lsb_first(const std::uint8_t* src, std::uint64_t n, Out* dst, simd::Frame frame)
{
    // The smallest group that ends on a byte boundary: 4 samples in 5 bytes at 10 bits, 2 in 3 at
    // 12, 4 in 7 at 14.
    constexpr unsigned per = Depth == 12 ? 2 : 4;
    constexpr unsigned group_bytes = per * Depth / 8;
    constexpr std::uint64_t mask = (std::uint64_t { 1 } << Depth) - 1;
    const std::uint64_t groups = n / per;
    const std::uint64_t total = groups * group_bytes;
    for (std::uint64_t g = simd::unpack_bulk(false, Depth, src, n, dst, B == Bits::High, frame) / per; g < groups;
         ++g) {
        const std::uint64_t at = g * group_bytes;
        std::uint64_t v = 0;
        // Whole 8-byte loads while they stay inside the data; the last group reads only its own bytes.
        if (total - at >= 8) {
            std::memcpy(&v, src + at, 8);
        } else {
            std::memcpy(&v, src + at, group_bytes);
        }
        Out* o = dst + g * per;
        // The first sample sits in the lowest bits. At 10 bits a group starting 01 08 reads as
        // 0x0801, so sample 0 is 1 and sample 1 is 2. A group has at most 56 bits and fits v.
        for (unsigned j = 0; j < per; ++j)
            o[j] = align<Out, Depth, B>(static_cast<std::uint32_t>((v >> (j * Depth)) & mask));
    }
}

// The constexpr tests keep the packed templates from being built for depths whose bit arithmetic
// does not suit them. The supported pairs must match can_unpack, since dispatch drops this result
// when it works in bands.
template <class Out, unsigned Depth, Bits B>
bool run(Layout layout, const std::uint8_t* src, std::uint64_t n, Out* dst, bool big_endian, simd::Frame frame)
{
    switch (layout) {
    case Layout::Byte:
        if constexpr (Depth == 8) {
            bytes<Out, Depth, B>(src, n, dst);
            return true;
        }
        return false;
    case Layout::Cont16:
        if (big_endian)
            containers<Out, Depth, B, true>(src, n, dst);
        else
            containers<Out, Depth, B, false>(src, n, dst);
        return true;
    case Layout::GigE:
        if constexpr (Depth == 10 || Depth == 12) {
            gige<Out, Depth, B>(src, n, dst, frame);
            return true;
        }
        return false;
    case Layout::LsbP:
        if constexpr (Depth == 10 || Depth == 12 || Depth == 14) {
            lsb_first<Out, Depth, B>(src, n, dst, frame);
            return true;
        }
        return false;
    default:
        return false;
    }
}

template <class Out, unsigned Depth>
bool run_bits(Layout layout, const std::uint8_t* src, std::uint64_t n, Out* dst, Bits bits, bool be, simd::Frame frame)
{
    return bits == Bits::High ? run<Out, Depth, Bits::High>(layout, src, n, dst, be, frame)
                              : run<Out, Depth, Bits::Low>(layout, src, n, dst, be, frame);
}

// Makes the depth a compile-time constant, so the shifts and masks in the loops are fixed.
template <class Out>
bool run_depth(Layout layout, unsigned depth, const std::uint8_t* src, std::uint64_t n, Out* dst, Bits bits, bool be,
    simd::Frame frame)
{
    switch (depth) {
    case 8:
        return run_bits<Out, 8>(layout, src, n, dst, bits, be, frame);
    case 9:
        return run_bits<Out, 9>(layout, src, n, dst, bits, be, frame);
    case 10:
        return run_bits<Out, 10>(layout, src, n, dst, bits, be, frame);
    case 11:
        return run_bits<Out, 11>(layout, src, n, dst, bits, be, frame);
    case 12:
        return run_bits<Out, 12>(layout, src, n, dst, bits, be, frame);
    case 13:
        return run_bits<Out, 13>(layout, src, n, dst, bits, be, frame);
    case 14:
        return run_bits<Out, 14>(layout, src, n, dst, bits, be, frame);
    case 15:
        return run_bits<Out, 15>(layout, src, n, dst, bits, be, frame);
    case 16:
        return run_bits<Out, 16>(layout, src, n, dst, bits, be, frame);
    default:
        return false;
    }
}

// Source bytes of 64 samples: bands start on whole blocks, so each band's source starts on a whole group.
std::uint64_t block_bytes(Layout layout, unsigned depth)
{
    switch (layout) {
    case Layout::Byte:
        return 64;
    case Layout::Cont16:
        return 128;
    case Layout::GigE:
        // 32 pairs of three bytes, the same at 10 and 12 bits.
        return 96;
    default:
        // 64 samples of `depth` bits: 80 bytes at 10 bits, which is 16 groups of 5.
        return 8 * std::uint64_t { depth };
    }
}

// Must stay a multiple of the group sizes 2 and 4, and block_bytes has to change with it.
constexpr std::uint64_t kBlock = 64;

// Large frames in bands over the calling task arena's threads; each band unpacks as the whole frame would, with the
// frame's own choice of stores for the threads it is spread over. The stores' kind changes no byte, so the output is
// the same whatever the threads.
template <class Out>
bool dispatch(Layout layout, unsigned depth, const std::uint8_t* src, std::uint64_t n, Out* dst, Bits bits, bool be)
{
    // Tested before the work is split, so false means that dst was not touched.
    if (!can_unpack(layout, depth))
        return false;
    const std::uint64_t blocks = n / kBlock;
    // Fewer than 64 samples make no whole block and would leave no band to run, so they are
    // unpacked directly.
    if (blocks == 0)
        return run_depth(layout, depth, src, n, dst, bits, be, simd::Frame { n, 1 });
    const std::uint64_t step = block_bytes(layout, depth);
    const simd::Frame frame { n, static_cast<unsigned>(band_threads(blocks, kBandItems / kBlock)) };
    // The last band takes the samples past the last whole block.
    for_each_band(blocks, kBandItems / kBlock, [&](std::size_t b, std::size_t e) {
        // For 200 samples there are 3 blocks; the band that ends at block 3 runs to 200 instead of
        // 192.
        const std::uint64_t to = e == blocks ? n : e * kBlock;
        run_depth(layout, depth, src + b * step, to - b * kBlock, dst + b * kBlock, bits, be, frame);
    });
    return true;
}

} // namespace

bool can_unpack(Layout layout, unsigned depth)
{
    switch (layout) {
    case Layout::Byte:
        return depth == 8;
    case Layout::Cont16:
        return depth >= 8 && depth <= 16;
    case Layout::GigE:
        return depth == 10 || depth == 12;
    case Layout::LsbP:
        return depth == 10 || depth == 12 || depth == 14;
    default:
        return false;
    }
}

// Samples past the last whole group of a packed layout are not written even though the result is
// true; callers that need them defined have to clear them.
bool unpack(Layout layout, unsigned depth, const std::uint8_t* src, std::uint64_t samples, std::uint8_t* dst, Bits bits,
    bool big_endian)
{
    return dispatch(layout, depth, src, samples, dst, bits, big_endian);
}

bool unpack(Layout layout, unsigned depth, const std::uint8_t* src, std::uint64_t samples, std::uint16_t* dst,
    Bits bits, bool big_endian)
{
    return dispatch(layout, depth, src, samples, dst, bits, big_endian);
}

} // namespace lyx::imgtool
