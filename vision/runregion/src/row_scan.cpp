// Row kernels of the scan: 64 columns at a time, as bit masks of object pixels.
#include "row_scan.h"

#include <algorithm>
#include <cstring>
#include <emmintrin.h>
#include <immintrin.h>

namespace rlc {
namespace {

// Bit i set when byte i of the 64 at p is not zero.
inline uint64_t NonZeroMask64(const uint8_t* p)
{
    const __m128i zero = _mm_setzero_si128();
    uint64_t m = 0;
    for (int k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        const uint32_t z = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero)));
        m |= static_cast<uint64_t>(~z & 0xFFFFu) << (16 * k);
    }
    return m;
}

// Mask of the 64 columns from c on; columns from x1 on read as background.
inline uint64_t BlockMask(const uint8_t* row, int c, int x1)
{
    const int n = std::min(64, x1 - c);
    if (n == 64)
        return NonZeroMask64(row + c);
    alignas(16) uint8_t tail[64] = {};
    std::memcpy(tail, row + c, static_cast<size_t>(n));
    return NonZeroMask64(tail);
}

// Starts and ends of one block, each a set bit whose left (right) neighbour is clear, so no branch
// follows the alternation of object and background. An end whose start lies in an earlier block
// closes that run first; the other ends pair with the starts in order, and a start left over opens
// a run that a later block ends.
struct Edges {
    uint64_t s = 0, e = 0, carry = 0;
    bool open = false;

    // Takes the block in m apart, given the block after it, and moves m on to that one. False when
    // the block holds no start, and so nothing more to write.
    bool Next(uint64_t& m, uint64_t next, int c, LyxRun*& out)
    {
        s = m & ~((m << 1) | carry);
        e = m & ~((m >> 1) | (next << 63));
        carry = m >> 63;
        m = next;
        if (open && e) {
            out->colEnd = c + __builtin_ctzll(e);
            ++out;
            e &= e - 1;
            open = false;
        }
        return s != 0;
    }
    void Open(int y, int start, LyxRun* out)
    {
        out->row = y;
        out->colStart = start;
        open = true;
    }
};

#define RLC_WIDE __attribute__((target("avx512f,avx512bw,avx512vbmi2,bmi,bmi2,popcnt,lzcnt")))

// The same mask in one instruction; the tail is loaded under a mask, so nothing past x1 is read.
RLC_WIDE inline uint64_t WideMask(const uint8_t* row, int c, int x1)
{
    const int n = x1 - c;
    const __m512i v = n >= 64 ? _mm512_loadu_si512(row + c) : _mm512_maskz_loadu_epi8(_bzhi_u64(~0ull, n), row + c);
    return _mm512_test_epi8_mask(v, v);
}

// Count as below; built twice, so the popcount instruction is used where the processor has it and the
// plain build calls a library routine instead. Chosen by hand, not by an indirect function: a resolver runs
// before a sanitizer's runtime is ready and crashed instrumented builds at load.
[[gnu::always_inline]] inline int CountRowBlocks(const uint8_t* row, int x0, int x1)
{
    int count = 0;
    uint64_t carry = 0;
    for (int c = x0; c < x1; c += 64) {
        const uint64_t m = BlockMask(row, c, x1);
        count += __builtin_popcountll(m & ~((m << 1) | carry));
        carry = m >> 63;
    }
    return count;
}

__attribute__((target("popcnt"))) int CountRowPopcnt(const uint8_t* row, int x0, int x1)
{
    return CountRowBlocks(row, x0, x1);
}

int CountRowPlain(const uint8_t* row, int x0, int x1)
{
    static const bool popcnt = __builtin_cpu_supports("popcnt");
    return popcnt ? CountRowPopcnt(row, x0, x1) : CountRowBlocks(row, x0, x1);
}

RLC_WIDE int CountRowWide(const uint8_t* row, int x0, int x1)
{
    int count = 0;
    uint64_t carry = 0;
    for (int c = x0; c < x1; c += 64) {
        const uint64_t m = WideMask(row, c, x1);
        count += static_cast<int>(_mm_popcnt_u64(m & ~((m << 1) | carry)));
        carry = m >> 63;
    }
    return count;
}

// Interleaving of 16 rows, starts and ends into 16 runs of three ints: for each of the three
// vectors that hold them, the lane of the start (0..15) or the end (16..31) each int comes from,
// and the mask of the ints that are not the row.
struct Interleave {
    alignas(64) int32_t index[3][16];
    uint16_t notRow[3];
};

constexpr Interleave MakeInterleave()
{
    Interleave t {};
    for (int j = 0; j < 3; ++j) {
        t.notRow[j] = 0;
        for (int i = 0; i < 16; ++i) {
            const int p = 16 * j + i;
            const int run = p / 3, field = p % 3;
            t.index[j][i] = field == 2 ? 16 + run : run;
            if (field != 0)
                t.notRow[j] = static_cast<uint16_t>(t.notRow[j] | (1u << i));
        }
    }
    return t;
}

constexpr Interleave kInterleave = MakeInterleave();

// Up to 16 runs from the column bytes of their starts and ends; stores only the n runs, or all 16
// when Ahead, whatever n is.
template <bool Ahead>
RLC_WIDE inline void PutRuns(__m128i starts, __m128i ends, __m512i rowv, __m512i base, int n, LyxRun* out)
{
    // The masked forms of the widening and the extraction: the plain ones trip a false warning of
    // this compiler on their undefined merge operand.
    static_assert(sizeof(LyxRun) == 12, "runs are three ints");
    const __m512i s = _mm512_add_epi32(_mm512_maskz_cvtepu8_epi32(0xFFFF, starts), base);
    const __m512i e = _mm512_add_epi32(_mm512_maskz_cvtepu8_epi32(0xFFFF, ends), base);
    int32_t* dst = reinterpret_cast<int32_t*>(out);
    const int ints = 3 * n;
    for (int j = 0; j < 3; ++j) {
        const __m512i idx = _mm512_load_si512(kInterleave.index[j]);
        const __m512i v = _mm512_mask_blend_epi32(kInterleave.notRow[j], rowv, _mm512_permutex2var_epi32(s, idx, e));
        const int left = std::clamp(ints - 16 * j, 0, 16);
        if (Ahead || left == 16) {
            _mm512_storeu_si512(dst + 16 * j, v);
        } else if (left > 0) {
            _mm512_mask_storeu_epi32(dst + 16 * j, static_cast<__mmask16>((1u << left) - 1), v);
        }
    }
}

} // namespace

LyxRun* ScanRowPlain(const uint8_t* row, int y, int x0, int x1, LyxRun* out)
{
    Edges b;
    uint64_t m = x0 < x1 ? BlockMask(row, x0, x1) : 0;
    for (int c = x0; c < x1; c += 64) {
        if (!b.Next(m, c + 64 < x1 ? BlockMask(row, c + 64, x1) : 0, c, out))
            continue;
        for (; b.e; b.s &= b.s - 1, b.e &= b.e - 1)
            *out++ = LyxRun(y, c + __builtin_ctzll(b.s), c + __builtin_ctzll(b.e));
        if (b.s)
            b.Open(y, c + __builtin_ctzll(b.s), out);
    }
    return out;
}

// The plain form's pairing, with the starts and ends of a block packed by compress instructions
// and written 16 runs at a time. Ahead, it stores whole vectors and the runs it may close or open
// without asking whether there are any: a block of noise holds a number of runs, and ends on a
// pixel or not, in no pattern a branch could learn. What lands past the runs is scratch.
template <bool Ahead> RLC_WIDE LyxRun* WideRow(const uint8_t* row, int y, int x0, int x1, LyxRun* out)
{
    alignas(64) static constexpr uint8_t kColumns[64] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17,
        18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45,
        46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63 };
    const __m512i columns = _mm512_load_si512(kColumns);
    const __m512i rowv = _mm512_set1_epi32(y);
    Edges b;
    uint64_t m = x0 < x1 ? WideMask(row, x0, x1) : 0;
    for (int c = x0; c < x1; c += 64) {
        const uint64_t next = c + 64 < x1 ? WideMask(row, c + 64, x1) : 0;
        if constexpr (Ahead) {
            b.s = m & ~((m << 1) | b.carry);
            b.e = m & ~((m >> 1) | (next << 63));
            b.carry = m >> 63;
            m = next;
            if (!(b.s | b.e))
                continue;
            // An open run is closed by the block's first end, if it has one.
            const bool close = b.open && b.e;
            out->colEnd = c + static_cast<int>(_tzcnt_u64(b.e));
            out += close;
            b.e = close ? _blsr_u64(b.e) : b.e;
            b.open = b.open && !close;
            if (!b.s)
                continue;
        } else if (!b.Next(m, next, c, out)) {
            continue;
        }
        const int pairs = static_cast<int>(_mm_popcnt_u64(b.e));
        if (Ahead || pairs > 0) {
            const __m512i sb = _mm512_maskz_compress_epi8(b.s, columns);
            const __m512i eb = _mm512_maskz_compress_epi8(b.e, columns);
            const __m512i base = _mm512_set1_epi32(c);
            PutRuns<Ahead>(_mm512_maskz_extracti32x4_epi32(0xF, sb, 0), _mm512_maskz_extracti32x4_epi32(0xF, eb, 0),
                rowv, base, std::min(pairs, 16), out);
            if (Ahead || pairs > 16) {
                PutRuns<Ahead>(_mm512_maskz_extracti32x4_epi32(0xF, sb, 1), _mm512_maskz_extracti32x4_epi32(0xF, eb, 1),
                    rowv, base, pairs - 16, out + 16);
            }
            out += pairs;
        }
        // The start left over is the block's last one.
        const bool opens = static_cast<int>(_mm_popcnt_u64(b.s)) > pairs;
        if (Ahead || opens) {
            out->row = y;
            out->colStart = c + 63 - static_cast<int>(_lzcnt_u64(b.s));
            b.open = b.open || opens;
        }
    }
    return out;
}

LyxRun* ScanRowWide(const uint8_t* row, int y, int x0, int x1, LyxRun* out)
{
    return WideRow<false>(row, y, x0, x1, out);
}

#undef RLC_WIDE

namespace {

// Processors with AVX-512 but without its byte compress: the mask of a block in one instruction, the
// tail loaded under a mask. Packing the runs a quarter block at a time with the int compress was
// tried and gained too little over the plain loop to keep.
#define RLC_MASK __attribute__((target("avx512f,avx512bw,bmi,bmi2,popcnt,lzcnt")))

RLC_MASK inline uint64_t MaskOf(const uint8_t* row, int c, int x1)
{
    const int n = x1 - c;
    const __m512i v = n >= 64 ? _mm512_loadu_si512(row + c) : _mm512_maskz_loadu_epi8(_bzhi_u64(~0ull, n), row + c);
    return _mm512_test_epi8_mask(v, v);
}

// The plain loop over the mask of one instruction.
RLC_MASK LyxRun* MaskRow(const uint8_t* row, int y, int x0, int x1, LyxRun* out)
{
    bool open = false;
    uint64_t carry = 0;
    uint64_t m = x0 < x1 ? MaskOf(row, x0, x1) : 0;
    for (int c = x0; c < x1; c += 64) {
        const uint64_t next = c + 64 < x1 ? MaskOf(row, c + 64, x1) : 0;
        uint64_t s = m & ~((m << 1) | carry);
        uint64_t e = m & ~((m >> 1) | (next << 63));
        carry = m >> 63;
        m = next;
        if (open && e) {
            out->colEnd = c + static_cast<int>(_tzcnt_u64(e));
            ++out;
            e = _blsr_u64(e);
            open = false;
        }
        for (; e; s = _blsr_u64(s), e = _blsr_u64(e))
            *out++ = LyxRun(y, c + static_cast<int>(_tzcnt_u64(s)), c + static_cast<int>(_tzcnt_u64(e)));
        if (s) {
            out->row = y;
            out->colStart = c + static_cast<int>(_tzcnt_u64(s));
            open = true;
        }
    }
    return out;
}

RLC_MASK int CountRowMask(const uint8_t* row, int x0, int x1)
{
    int count = 0;
    uint64_t carry = 0;
    for (int c = x0; c < x1; c += 64) {
        const uint64_t m = MaskOf(row, c, x1);
        count += static_cast<int>(_mm_popcnt_u64(m & ~((m << 1) | carry)));
        carry = m >> 63;
    }
    return count;
}

#undef RLC_MASK

} // namespace

LyxRun* ScanRowMask(const uint8_t* row, int y, int x0, int x1, LyxRun* out)
{
    return MaskRow(row, y, x0, x1, out);
}

bool HasMaskScan()
{
    static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")
        && __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("lzcnt") && __builtin_cpu_supports("popcnt");
    return has;
}

bool HasWideScan()
{
    static const bool has = HasMaskScan() && __builtin_cpu_supports("avx512vbmi2");
    return has;
}

int CountRow(const uint8_t* row, int x0, int x1)
{
    return HasWideScan() ? CountRowWide(row, x0, x1)
        : HasMaskScan()  ? CountRowMask(row, x0, x1)
                         : CountRowPlain(row, x0, x1);
}

LyxRun* ScanRow(const uint8_t* row, int y, int x0, int x1, LyxRun* out)
{
    return HasWideScan() ? ScanRowWide(row, y, x0, x1, out)
        : HasMaskScan()  ? ScanRowMask(row, y, x0, x1, out)
                         : ScanRowPlain(row, y, x0, x1, out);
}

LyxRun* ScanRowAhead(const uint8_t* row, int y, int x0, int x1, LyxRun* out)
{
    return WideRow<true>(row, y, x0, x1, out);
}

} // namespace rlc
