// Row kernels of the scan: 64 columns at a time as bit masks of object pixels, and the runs of the masks.
#include "row_scan.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <emmintrin.h>
#include <immintrin.h>
#include <utility>
#include <vector>

namespace rlc {
namespace {

// Bytes past a row's reads that the kernels bound by them ask for (sparse rows, masks of dense ones).
// Without, the hardware's prefetchers left a sequential read of a frame at half the speed or less (one
// thread: 20 MP from memory, 5 MP from the shared cache).
constexpr int kReadAhead = 8192;

// Bytes past a row's runs stored through the cache whose lines the wide form asks for, where the frame
// is read from memory: the lines of its runs come from there too, each store waiting for its line
// (stripes at 20 MP, 15 MB of runs, one thread: 0.69-0.89 of the time a frame; 8 KiB ahead 0.77-0.97).
constexpr int kRunLinesAhead = 4096;

// Asks for the line kReadAhead bytes past p; addresses past the frame do not fault. Forced inline: in
// the kernels inlined into the sparse rows' loops the compiler kept it a call, found the call without
// effect and dropped it, and those rows were read without asking ahead.
[[gnu::always_inline]] inline void ReadAhead(const uint8_t* p)
{
    _mm_prefetch(reinterpret_cast<const char*>(p) + kReadAhead, _MM_HINT_T0);
}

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

// Starts of a block are set bits whose left neighbour is clear; carry is the last bit of the block before.
inline uint64_t Starts(uint64_t m, uint64_t carry)
{
    return m & ~((m << 1) | carry);
}

// Transitions of a word of mask m, the columns whose pixel differs from the one before; carry is the
// pixel before the word and becomes its last.
inline uint64_t Transitions(uint64_t m, uint64_t& carry)
{
    const uint64_t t = m ^ ((m << 1) | carry);
    carry = m >> 63;
    return t;
}

// Ends are set bits whose right neighbour is clear; next is the block after.
inline uint64_t Ends(uint64_t m, uint64_t next)
{
    return m & ~((m >> 1) | (next << 63));
}

// The plain mask, built twice, so that the popcount instruction is used where the processor has it and
// the plain build calls a library routine instead. Chosen by hand, not by an indirect function: a
// resolver runs before a sanitizer's runtime is ready and crashed instrumented builds at load.
[[gnu::always_inline]] inline int MaskRowBlocks(const uint8_t* row, int x0, int x1, uint64_t* bits)
{
    int count = 0;
    uint64_t carry = 0;
    for (int c = x0; c < x1; c += 64) {
        const uint64_t m = BlockMask(row, c, x1);
        *bits++ = m;
        count += __builtin_popcountll(Starts(m, carry));
        carry = m >> 63;
    }
    return count;
}

__attribute__((target("popcnt"))) int MaskRowPopcnt(const uint8_t* row, int x0, int x1, uint64_t* bits)
{
    return MaskRowBlocks(row, x0, x1, bits);
}

int MaskRowPlain(const uint8_t* row, int x0, int x1, uint64_t* bits)
{
    static const bool popcnt = __builtin_cpu_supports("popcnt");
    return popcnt ? MaskRowPopcnt(row, x0, x1, bits) : MaskRowBlocks(row, x0, x1, bits);
}

// Runs from the masks one at a time: an end whose start lies in an earlier block closes that run first;
// the other ends pair with the starts in order, and a start left over opens a run that a later block
// ends. Blocks without a start or an end cost no more than their two shifts.
[[gnu::always_inline]] inline LyxRun* RunsLoop(const uint64_t* bits, int words, int y, int x0, LyxRun* out)
{
    bool open = false;
    uint64_t carry = 0;
    for (int k = 0; k < words; ++k) {
        const uint64_t m = bits[k];
        const uint64_t next = k + 1 < words ? bits[k + 1] : 0;
        uint64_t s = Starts(m, carry);
        uint64_t e = Ends(m, next);
        carry = m >> 63;
        if (!(s | e))
            continue;
        const int c = x0 + 64 * k;
        if (open && e) {
            out->colEnd = c + __builtin_ctzll(e);
            ++out;
            e &= e - 1;
            open = false;
        }
        for (; e; s &= s - 1, e &= e - 1)
            *out++ = LyxRun(y, c + __builtin_ctzll(s), c + __builtin_ctzll(e));
        if (s) {
            out->row = y;
            out->colStart = c + __builtin_ctzll(s);
            open = true;
        }
    }
    return out;
}

LyxRun* RunsOfMaskPlain(const uint64_t* bits, int words, int y, int x0, LyxRun* out)
{
    return RunsLoop(bits, words, y, x0, out);
}

int TransitionsPlain(const uint8_t* row, int x0, int x1, uint16_t* pos)
{
    uint64_t carry = 0;
    int count = 0;
    for (int c = x0; c < x1; c += 64) {
        for (uint64_t t = Transitions(BlockMask(row, c, x1), carry); t; t &= t - 1)
            pos[count++] = static_cast<uint16_t>(c - x0 + __builtin_ctzll(t));
    }
    pos[count] = static_cast<uint16_t>(x1 - x0);
    return count + static_cast<int>(carry);
}

int MaskTransitionsPlain(const uint64_t* bits, int words, int width, uint16_t* pos)
{
    uint64_t carry = 0;
    int count = 0;
    for (int k = 0; k < words; ++k) {
        for (uint64_t t = Transitions(bits[k], carry); t; t &= t - 1)
            pos[count++] = static_cast<uint16_t>(64 * k + __builtin_ctzll(t));
    }
    pos[count] = static_cast<uint16_t>(width);
    return count + static_cast<int>(carry);
}

LyxRun* RunsOfTransitionsPlain(const uint16_t* pos, int count, int y, int x0, LyxRun* out)
{
    for (int i = 0; i < count; i += 2)
        *out++ = LyxRun(y, x0 + pos[i], x0 + pos[i + 1] - 1);
    return out;
}

// How the transitions of a row's words are appended. Words without transitions return at once unless
// Busy or Packed, where they are as rare as a branch on them would cost; Packed, words of one or two
// are packed as well, where they come too often and at random for a branch on their number.
enum class Words { Any, Busy, Packed };

// The AVX2 form, for processors without AVX-512 (AMD before Zen 4, Intel client cores since Alder
// Lake): a block's mask from two 32-byte compares, the columns of a word's transitions from a table of
// the set bits of each byte, and the runs of 16 transitions from three lane permutes. No pdep or pext,
// which AMD before Zen 3 runs as slow microcode.
#define RLC_AVX2 __attribute__((target("avx2,bmi,bmi2,popcnt")))

// Bit i set when byte i of the 64 at p is zero.
[[gnu::always_inline]] RLC_AVX2 inline uint64_t ZeroMaskAvx2(const uint8_t* p)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    const uint32_t za = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, zero)));
    const uint32_t zb = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(b, zero)));
    return static_cast<uint64_t>(zb) << 32 | za;
}

// Bit i set when byte i of the 64 at p is not zero: the top bit of each byte raised by 127 without
// wrapping, one instruction a vector, not a compare and the complement of its mask (the masks of the
// rows of noise of 10 % at 5 MP: a tenth less time).
[[gnu::always_inline]] RLC_AVX2 inline uint64_t NonZeroMaskAvx2(const uint8_t* p)
{
    const __m256i lift = _mm256_set1_epi8(0x7F);
    const __m256i a = _mm256_adds_epu8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), lift);
    const __m256i b = _mm256_adds_epu8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32)), lift);
    const uint32_t low = static_cast<uint32_t>(_mm256_movemask_epi8(a));
    const uint32_t high = static_cast<uint32_t>(_mm256_movemask_epi8(b));
    return static_cast<uint64_t>(high) << 32 | low;
}

// The mask of the last n % 64 (not 0) of n bytes from p, without reading past them: in a row of a
// word or more from the 64 bytes that end with them, shifted down, else from a copy.
[[gnu::always_inline]] RLC_AVX2 inline uint64_t TailMaskAvx2(const uint8_t* p, int n)
{
    const int r = n % 64;
    if (n >= 64)
        return NonZeroMaskAvx2(p + n - 64) >> (64 - r);
    alignas(32) uint8_t tail[64] = {};
    std::memcpy(tail, p, static_cast<size_t>(r));
    return NonZeroMaskAvx2(tail);
}

// Whether the n pixels from a and from b have one mask, b read ahead as the row kernels read it: the
// C library's compare of the bytes asks for no line ahead, and on a frame of rows that repeat (stripes
// at 20 MP, one thread) took four fifths of the scan.
RLC_AVX2 bool SameMaskAvx2(const uint8_t* a, const uint8_t* b, int n)
{
    const int full = n / 64;
    for (int k = 0; k < full; ++k) {
        ReadAhead(b + 64 * k);
        if (NonZeroMaskAvx2(a + 64 * k) != NonZeroMaskAvx2(b + 64 * k))
            return false;
    }
    return n % 64 == 0 || TailMaskAvx2(a, n) == TailMaskAvx2(b, n);
}

// Bytes of a row asked for ahead of its masks: the bands of several threads read their rows from past
// the second level cache at once, and the loads of each word waited for it (stripes and noise of 10 %
// at 5 MP on three threads: 3-15 % less time a frame).
constexpr int kMaskPixelsAhead = 1536;

RLC_AVX2 int MaskRowAvx2(const uint8_t* row, int x0, int x1, uint64_t* bits)
{
    const uint8_t* p = row + x0;
    const int n = x1 - x0;
    if (n <= 0)
        return 0;
    const int full = n / 64;
    uint64_t count = 0, carry = 0;
    for (int k = 0; k < full; ++k) {
        // A prefetch past the row never faults.
        _mm_prefetch(reinterpret_cast<const char*>(p + 64 * k + kMaskPixelsAhead), _MM_HINT_T0);
        const uint64_t m = NonZeroMaskAvx2(p + 64 * k);
        bits[k] = m;
        count += _mm_popcnt_u64(Starts(m, carry));
        carry = m >> 63;
    }
    if (n % 64) {
        const uint64_t m = TailMaskAvx2(p, n);
        bits[full] = m;
        count += _mm_popcnt_u64(Starts(m, carry));
    }
    return static_cast<int>(count);
}

// The columns in its 16-bit quarter of the set bits of every value of the quarter's first and second
// byte, in order, the rest 0, as bytes: one load that widens them a byte, without a shift of the index
// to the entry; the quarter's offset in the word comes with the word's. 4 KiB: a table for each of the
// eight bytes of a word, 16 KiB, took a third of the first level cache beside the row's pixels and
// runs, and its lines were lost to them (noise of 50 % at 5 MP, one thread: 7 % more time a frame).
struct BytePositions {
    alignas(64) uint8_t at[2][256][8];
};

constexpr BytePositions MakeBytePositions()
{
    BytePositions t {};
    for (int j = 0; j < 2; ++j) {
        for (int b = 0; b < 256; ++b) {
            int n = 0;
            for (int i = 0; i < 8; ++i) {
                if (b >> i & 1)
                    t.at[j][b][n++] = static_cast<uint8_t>(8 * j + i);
            }
        }
    }
    return t;
}

constexpr BytePositions kBytePositions = MakeBytePositions();

// Stores the columns of the set bits of byte j of t at pos, plus base, the offset of its quarter: the
// table's entry, 8 stored whatever their number. Returns pos past the byte's own. The byte comes from
// a rotate, which leaves t as it is.
template <int J>
[[gnu::always_inline]] RLC_AVX2 inline uint16_t* PackByteAvx2(
    uint64_t t, __m128i base, const uint8_t* table, uint16_t* pos)
{
    // The masked count keeps the branch not taken for J == 0 a valid shift for every compiler.
    const uint64_t byte = static_cast<uint8_t>(J == 0 ? t : (t >> (8 * J) | t << ((64 - 8 * J) & 63)));
    const __m128i columns
        = _mm_cvtepu8_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(table + 2048 * (J & 1) + 8 * byte)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pos), _mm_add_epi16(columns, base));
    return pos + _mm_popcnt_u64(byte);
}

// Stores the columns of the transitions t of the word at offset base (in every lane) at pos + count a
// byte at a time. The two halves of the word find their places apart, so that the chain of places is
// four bytes long, not eight. Returns count plus the number of t's bits; writes up to 8 entries past
// them.
[[gnu::always_inline]] RLC_AVX2 inline uint64_t PackWordAvx2(uint64_t t, __m128i base, uint16_t* pos, uint64_t count)
{
    const uint8_t* table = &kBytePositions.at[0][0][0];
    uint16_t* lo = pos + count;
    uint16_t* hi = lo + _mm_popcnt_u32(static_cast<uint32_t>(t));
    const __m128i second = _mm_add_epi16(base, _mm_set1_epi16(16));
    const __m128i third = _mm_add_epi16(base, _mm_set1_epi16(32));
    const __m128i fourth = _mm_add_epi16(base, _mm_set1_epi16(48));
    lo = PackByteAvx2<0>(t, base, table, lo);
    lo = PackByteAvx2<1>(t, base, table, lo);
    lo = PackByteAvx2<2>(t, second, table, lo);
    PackByteAvx2<3>(t, second, table, lo);
    // The upper half's stores come after the lower half's, over the scratch its last byte left.
    hi = PackByteAvx2<4>(t, third, table, hi);
    hi = PackByteAvx2<5>(t, third, table, hi);
    hi = PackByteAvx2<6>(t, fourth, table, hi);
    PackByteAvx2<7>(t, fourth, table, hi);
    return count + _mm_popcnt_u64(t);
}

[[gnu::always_inline]] RLC_AVX2 inline uint64_t PackWordAvx2(uint64_t t, int c, uint16_t* pos, uint64_t count)
{
    return PackWordAvx2(t, _mm_set1_epi16(static_cast<int16_t>(c)), pos, count);
}

// The columns of the set bits of every 16-bit value, in order, the rest 0, as bytes: a word packed in
// four steps, not the eight of the byte table. 1 MiB, made at the first row packed so, from the
// columns of each byte (some 1.5 ms, a third of a loop over every bit).
struct ChunkPositions {
    ChunkPositions()
    {
        uint8_t bytes[256][8] = {};
        int counts[256] = {};
        for (int b = 0; b < 256; ++b) {
            for (int i = 0; i < 8; ++i) {
                if (b >> i & 1)
                    bytes[b][counts[b]++] = static_cast<uint8_t>(i);
            }
        }
        for (int b = 0; b < 65536; ++b) {
            const int low = b & 255, high = b >> 8;
            std::memcpy(at[b], bytes[low], sizeof bytes[low]);
            for (int i = 0; i < counts[high]; ++i)
                at[b][counts[low] + i] = static_cast<uint8_t>(bytes[high][i] + 8);
        }
    }
    alignas(64) uint8_t at[65536][16] = {};
};

const uint8_t* ChunkTable()
{
    static const ChunkPositions table;
    return &table.at[0][0];
}

// Bits of the chunks a row's words are packed by: 16 for rows of up to kChunkedTransitionsPerWord, 8
// (the byte table) for denser ones. The 16-bit chunks of a random row of p transitions a column take
// some 2^(16 H(p)) of the table's entries: up to 8 transitions a word some 500, 8 KiB, which stay in
// the first level cache; at 10 % noise (11 a word) 2000, which with the row's runs do not, and each
// step waits for the second level (noise of 3 % and stripes at 5 MP: a quarter less time a row; noise
// of 10 %, 30 % and 50 % with 16-bit chunks: a fifth to two fifths more).
constexpr int kChunkedTransitionsPerWord = 8;
constexpr int kChunkSparse = 16;
constexpr int kChunkDense = 8;
constexpr int PackedChunkBits(int expected, int words)
{
    return expected <= kChunkedTransitionsPerWord * words ? kChunkSparse : kChunkDense;
}

// Stores the columns of the set bits of chunk J of C bits of t at p, plus base, the word's offset: the
// entry widened to 16 entries, all stored whatever their number. Returns p past the chunk's own.
template <int C, int J>
[[gnu::always_inline]] RLC_AVX2 inline uint16_t* PackChunkAvx2(
    uint64_t t, __m256i base, const uint8_t* table, uint16_t* p)
{
    constexpr int shift = J * C;
    constexpr uint64_t mask = ((uint64_t { 1 } << C) - 1) << 4;
    // The chunk times 16, its entry's offset, in one shift and one and.
    const uint64_t at = shift >= 4 ? (t >> ((shift - 4) & 63)) & mask : (t << ((4 - shift) & 63)) & mask;
    const __m256i columns = _mm256_cvtepu8_epi16(_mm_load_si128(reinterpret_cast<const __m128i*>(table + at)));
    const __m256i offset = _mm256_set1_epi16(static_cast<int16_t>(shift));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), _mm256_add_epi16(columns, _mm256_add_epi16(base, offset)));
    return p + _mm_popcnt_u64(at);
}

template <int C, int... J>
[[gnu::always_inline]] RLC_AVX2 inline uint64_t PackChunksAvx2(
    uint64_t t, __m256i base, const uint8_t* table, uint16_t* pos, uint64_t count, std::integer_sequence<int, J...>)
{
    uint16_t* p = pos + count;
    ((p = PackChunkAvx2<C, J>(t, base, table, p)), ...);
    return count + _mm_popcnt_u64(t);
}

// Stores the columns of the transitions t of the word at offset base (in every lane) at pos + count in
// chunks of C bits, C = 8 through the byte table; returns count plus the number of t's bits. Writes up
// to 16 entries past them.
template <int C>
[[gnu::always_inline]] RLC_AVX2 inline uint64_t PackWordAvx2(
    uint64_t t, __m256i base, const uint8_t* table, uint16_t* pos, uint64_t count)
{
    if constexpr (C == 8)
        return PackWordAvx2(t, _mm256_castsi256_si128(base), pos, count);
    else
        return PackChunksAvx2<C>(t, base, table, pos, count, std::make_integer_sequence<int, (64 + C - 1) / C> {});
}

// Appends the transitions t of the word at offset c to pos: up to two, what most words of sparse rows
// hold, as two whatever their number, more through the byte table.
template <Words W = Words::Any>
[[gnu::always_inline]] RLC_AVX2 inline uint64_t AddTransitionsAvx2(uint64_t t, int c, uint16_t* pos, uint64_t count)
{
    if (W == Words::Any && !t)
        return count;
    if (W == Words::Packed)
        return PackWordAvx2(t, c, pos, count);
    const uint64_t n = _mm_popcnt_u64(t);
    if (n > 2)
        return PackWordAvx2(t, c, pos, count);
    pos[count] = static_cast<uint16_t>(c + static_cast<int>(_tzcnt_u64(t)));
    pos[count + 1] = static_cast<uint16_t>(c + static_cast<int>(_tzcnt_u64(_blsr_u64(t))));
    return count + n;
}

// Asks for the lines of runs about to be written, a few after every two words packed: the stores of a
// row's runs wait in order for their lines, and the lines asked for while the next row's transitions
// are packed are there when they come (noise of 10 % at 5 MP, one thread: 15-20 % less time a frame).
struct LinesAhead {
    RLC_AVX2 LinesAhead(LyxRun* out, int runs, int steps)
        : at(reinterpret_cast<char*>(reinterpret_cast<uintptr_t>(out) & ~uintptr_t { 63 }))
        , end(runs > 0 ? reinterpret_cast<char*>(out + runs) : at)
        , per(static_cast<int>((end - at + 63) / 64 + steps - 1) / std::max(steps, 1))
    {
    }

    [[gnu::always_inline]] RLC_AVX2 void Step()
    {
        for (int k = 0; k < per && at < end; ++k, at += 64)
            __builtin_prefetch(at, 1);
    }

    char* at;
    char* end;
    int per; // lines a step
};

// Bytes of a dense row asked for ahead of its packing.
constexpr int kPixelsAhead = 1536;

// Transitions of a row of many of them, every word packed: words of one or two and of none come too
// often and at random for a branch on their number. Two words a step, from the masks of background
// (whose transitions are those of the object, with the background bit before), each word's offset
// carried in a vector; `along` takes a step after every two words (LinesAhead, RunsAlongAvx2).
template <int C, typename Along>
RLC_AVX2 int TransitionsPackedAvx2(const uint8_t* row, int x0, int x1, uint16_t* pos, Along& along)
{
    const int n = x1 - x0;
    if (n <= 0)
        return 0;
    const uint8_t* p = row + x0;
    const int full = n / 64;
    const uint8_t* table = C == 8 ? nullptr : ChunkTable();
    const __m256i step = _mm256_set1_epi16(64);
    __m256i base = _mm256_setzero_si256();
    // Background before the row.
    uint64_t before = 1;
    uint64_t count = 0;
    int k = 0;
    // The masks of a step's words are read a step before: a step takes more instructions than the
    // processor holds ahead, and its packing waited for its own loads and compares (noise of 10 % at
    // 5 MP, a row's transitions and runs: some 12 % less time).
    uint64_t next0 = 0, next1 = 0;
    if (full >= 2) {
        next0 = ZeroMaskAvx2(p);
        next1 = ZeroMaskAvx2(p + 64);
    }
    for (; k + 2 <= full; k += 2) {
        const uint64_t z0 = next0;
        const uint64_t z1 = next1;
        if (k + 4 <= full) {
            // The frame's lines a few steps further on are asked for as well: a frame of noise comes
            // from past the second level cache, and the pair read a step ahead still waited for it
            // (noise of 30 % and 50 % at 5 MP: 5-8 % less time). A prefetch past the row never faults.
            _mm_prefetch(reinterpret_cast<const char*>(p + 64 * k + kPixelsAhead), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(p + 64 * k + 64 + kPixelsAhead), _MM_HINT_T0);
            next0 = ZeroMaskAvx2(p + 64 * k + 128);
            next1 = ZeroMaskAvx2(p + 64 * k + 192);
        }
        const uint64_t t0 = z0 ^ (z0 << 1 | before);
        const uint64_t t1 = z1 ^ (z1 << 1 | z0 >> 63);
        before = z1 >> 63;
        count = PackWordAvx2<C>(t0, base, table, pos, count);
        base = _mm256_add_epi16(base, step);
        count = PackWordAvx2<C>(t1, base, table, pos, count);
        base = _mm256_add_epi16(base, step);
        along.Step();
    }
    uint64_t carry = before ^ 1;
    if (k < full) {
        count = PackWordAvx2<C>(Transitions(NonZeroMaskAvx2(p + 64 * k), carry), base, table, pos, count);
        base = _mm256_add_epi16(base, step);
    }
    if (n % 64)
        count = PackWordAvx2<C>(Transitions(TailMaskAvx2(p, n), carry), base, table, pos, count);
    // A run that reaches the row's end ends there.
    pos[count] = static_cast<uint16_t>(n);
    return static_cast<int>(count + carry);
}

// Widest row in words whose transition words the sparse kernels keep, and four clear words more.
constexpr int kSparseWordsAvx2 = (kMaxTransitionWidth + 63) / 64 + 4;

// Appends the transitions of the words t, `words` of them followed by four clear ones, that hold
// any: those words are found four at a time by a compare, 64 words a step, and only they are
// visited, so that no branch asks which words hold transitions but the loop over the ones that do.
[[gnu::always_inline]] RLC_AVX2 inline uint64_t AddBusyWordsAvx2(const uint64_t* t, int words, uint16_t* pos)
{
    const __m256i zero = _mm256_setzero_si256();
    uint64_t count = 0;
    for (int g = 0; g < words; g += 64) {
        uint64_t busy = 0;
        const int end = std::min(64, words - g);
        for (int j = 0; j < end; j += 4) {
            const __m256i v = _mm256_load_si256(reinterpret_cast<const __m256i*>(t + g + j));
            const __m256i none = _mm256_cmpeq_epi64(v, zero);
            busy |= static_cast<uint64_t>(~_mm256_movemask_pd(_mm256_castsi256_pd(none)) & 0xF) << j;
        }
        for (; busy; busy = _blsr_u64(busy)) {
            const int k = g + static_cast<int>(_tzcnt_u64(busy));
            count = AddTransitionsAvx2<Words::Busy>(t[k], 64 * k, pos, count);
        }
    }
    return count;
}

// Transitions of a row of about one a word (half to two), without a branch on its pixels: such a row
// changes between words of one colour and words of an edge in no pattern a branch could learn. The
// transitions of every word first, from the masks of background (whose transitions are those of
// the object: z ^ (z << 1 | before), with the background bit before), then the words that hold any.
RLC_AVX2 int TransitionsSparseAvx2(const uint8_t* row, int x0, int x1, uint16_t* pos)
{
    const int n = x1 - x0;
    if (n <= 0)
        return 0;
    const uint8_t* p = row + x0;
    const int full = n / 64;
    const int words = (n + 63) / 64;
    alignas(32) uint64_t t[kSparseWordsAvx2];
    // Background before the row.
    uint64_t before = 1;
    for (int k = 0; k < full; ++k) {
        ReadAhead(p + 64 * k);
        const uint64_t z = ZeroMaskAvx2(p + 64 * k);
        t[k] = z ^ (z << 1 | before);
        before = z >> 63;
    }
    if (n % 64) {
        // Of the tail's transitions only those inside the row; its last pixel is bit n % 64 - 1.
        const uint64_t z = ~TailMaskAvx2(p, n);
        t[full] = _bzhi_u64(z ^ (z << 1 | before), static_cast<unsigned>(n % 64));
        before = z >> (n % 64 - 1) & 1;
    }
    for (int k = words; k < words + 4; ++k)
        t[k] = 0;
    const uint64_t count = AddBusyWordsAvx2(t, words, pos);
    // A run that reaches the row's end ends there.
    pos[count] = static_cast<uint16_t>(n);
    return static_cast<int>(count + (before ^ 1));
}

// The same from a mask.
RLC_AVX2 int MaskTransitionsSparseAvx2(const uint64_t* bits, int words, int width, uint16_t* pos)
{
    alignas(32) uint64_t t[kSparseWordsAvx2];
    uint64_t carry = 0;
    for (int k = 0; k < words; ++k)
        t[k] = Transitions(bits[k], carry);
    for (int k = words; k < words + 4; ++k)
        t[k] = 0;
    const uint64_t count = AddBusyWordsAvx2(t, words, pos);
    pos[count] = static_cast<uint16_t>(width);
    return static_cast<int>(count + carry);
}

// The transitions t, more than two, of the word at offset c appended to pos: out of the loop of
// FewTransitionsAvx2, whose registers the packing would take.
RLC_AVX2 __attribute__((noinline)) uint64_t AddManyAvx2(uint64_t t, int c, uint16_t* pos, uint64_t count)
{
    return PackWordAvx2(t, c, pos, count);
}

// The word at q, at offset c of its row, unless its pixels are all of the colour `before` gives: taken
// from the mask of its background, whose transitions are those of the object (with the background bit
// before), its transitions, up to two, appended without a branch on their number.
[[gnu::always_inline]] RLC_AVX2 inline void FewWordAvx2(
    const uint8_t* q, int c, uint64_t& before, uint16_t* pos, uint64_t& count)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + 32));
    if (!before) {
        const __m256i none = _mm256_cmpeq_epi8(_mm256_min_epu8(a, b), zero);
        if (_mm256_testz_si256(none, none))
            return;
    } else {
        const __m256i any = _mm256_or_si256(a, b);
        if (_mm256_testz_si256(any, any))
            return;
    }
    const uint32_t low = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, zero)));
    const uint32_t high = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(b, zero)));
    const uint64_t z = static_cast<uint64_t>(high) << 32 | low;
    const uint64_t t = z ^ (z << 1 | before);
    before = z >> 63;
    const uint64_t n = _mm_popcnt_u64(t);
    if (n > 2) {
        count = AddManyAvx2(t, c, pos, count);
        return;
    }
    // Two entries whatever their number: those past its own are overwritten or past the end.
    pos[count] = static_cast<uint16_t>(c + static_cast<int>(_tzcnt_u64(t)));
    pos[count + 1] = static_cast<uint16_t>(c + static_cast<int>(_tzcnt_u64(_blsr_u64(t))));
    count += n;
}

// Transitions of a row of few of them, half a word or less, of the n (> 0) pixels from p; inlined into
// the row kernel and into the band loop of ScanSparseRows. A word of the colour of the pixel before it,
// which such rows are mostly made of, is passed over by one test of its bytes. The branch on it follows
// the rows of objects, whose edges move little from row to row, better than the rows of scattered
// pixels, which the two passes of TransitionsSparseAvx2 read faster. A word at a time, not two: a test
// of two passed over twice as many words at once, but took the masks of both where either held an
// edge, and the edges of objects come in about one word of four (blobs at 5 MP, one thread: some 10 %
// less time). Two words a step, so that where the first is passed over the compiler knows the colour
// before the second and tests it without asking.
[[gnu::always_inline]] RLC_AVX2 inline int FewTransitionsAvx2(const uint8_t* p, int n, uint16_t* pos)
{
    const int full = n / 64;
    // Background before the row: the pixel before a word, of the masks of background.
    uint64_t before = 1;
    uint64_t count = 0;
    // A pointer and its end step the loop: an index beside the pointer took four instructions more a pair
    // (blobs at 5 MP, one thread: 3 % of the scan).
    const uint8_t* const pairsEnd = p + 128 * (full / 2);
    for (const uint8_t* q = p; q != pairsEnd; q += 128) {
        const int c = static_cast<int>(q - p);
        ReadAhead(q);
        ReadAhead(q + 64);
        FewWordAvx2(q, c, before, pos, count);
        FewWordAvx2(q + 64, c + 64, before, pos, count);
    }
    if (full % 2)
        FewWordAvx2(pairsEnd, 128 * (full / 2), before, pos, count);
    uint64_t carry = before ^ 1;
    if (n % 64)
        count = AddTransitionsAvx2(Transitions(TailMaskAvx2(p, n), carry), 64 * full, pos, count);
    // A run that reaches the row's end ends there.
    pos[count] = static_cast<uint16_t>(n);
    return static_cast<int>(count + carry);
}

RLC_AVX2 int TransitionsAvx2(const uint8_t* row, int x0, int x1, uint16_t* pos)
{
    return x1 > x0 ? FewTransitionsAvx2(row + x0, x1 - x0, pos) : 0;
}

// Transitions of a mask a word at a time, each appended as W says.
template <Words W, int C = 8>
RLC_AVX2 int MaskTransitionsWordsAvx2(
    const uint64_t* bits, int words, int width, uint16_t* pos, LinesAhead ahead = { nullptr, 0, 1 })
{
    uint64_t carry = 0;
    uint64_t count = 0;
    if constexpr (W == Words::Packed) {
        // Each word's offset carried in a vector, not broadcast anew; the lines of `ahead` asked for
        // after every two words.
        if constexpr (C == 8) {
            const __m128i step = _mm_set1_epi16(64);
            __m128i base = _mm_setzero_si128();
            for (int k = 0; k < words; ++k, base = _mm_add_epi16(base, step)) {
                count = PackWordAvx2(Transitions(bits[k], carry), base, pos, count);
                if (k & 1)
                    ahead.Step();
            }
        } else {
            const uint8_t* table = ChunkTable();
            const __m256i step = _mm256_set1_epi16(64);
            __m256i base = _mm256_setzero_si256();
            for (int k = 0; k < words; ++k, base = _mm256_add_epi16(base, step)) {
                count = PackWordAvx2<C>(Transitions(bits[k], carry), base, table, pos, count);
                if (k & 1)
                    ahead.Step();
            }
        }
    } else {
        for (int k = 0; k < words; ++k)
            count = AddTransitionsAvx2<W>(Transitions(bits[k], carry), 64 * k, pos, count);
    }
    pos[count] = static_cast<uint16_t>(width);
    return static_cast<int>(count + carry);
}

// Lanes of eight runs of three ints in three vectors of eight, from the starts and ends of eight
// runs (start, end) in two vectors of eight, runs 0-3 and 4-7: the second vector's from the upper half
// of the first and the lower half of the second. The row's lanes take any.
alignas(32) constexpr int32_t kRunLanesAvx2[3][8]
    = { { 0, 0, 1, 0, 2, 3, 0, 4 }, { 1, 0, 2, 3, 0, 4, 5, 0 }, { 2, 3, 0, 4, 5, 0, 6, 7 } };

// Rows of this many runs or more, 24 KiB, are stored past the cache: frames of such rows give runs far
// larger than the cache, whose lines would first be read only to be written over (checkerboard at
// 20 MP on one thread: 1.90 -> 1.50 of the read plus store, on three 1.16 -> 0.86). Rows of half as
// many, as at 5 MP, keep their runs in the cache for the passes after the scan.
constexpr int kStreamedRuns = 2048;
// Fewest runs of a row stored past the cache where the caller asks for it: a row's first and last
// lines are stored through it.
constexpr int kStreamedFewest = 64;

// Eight runs of row rowv from 16 transitions at pos (start, end + 1), plus shift (x0, x0 - 1, ...);
// Streamed, to dst on a whole vector, past the cache.
template <bool Streamed = false>
[[gnu::always_inline]] RLC_AVX2 inline void EightRunsAvx2(
    const uint16_t* pos, __m256i rowv, __m256i shift, const __m256i* lanes, int32_t* dst)
{
    const __m256i a
        = _mm256_add_epi32(_mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pos))), shift);
    const __m256i b
        = _mm256_add_epi32(_mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pos + 8))), shift);
    const __m256i middle = _mm256_permute2x128_si256(a, b, 0x21);
    // Row lanes: 0, 3, 6 of the first vector; 1, 4, 7 of the second; 2, 5 of the third.
    const __m256i v0 = _mm256_blend_epi32(_mm256_permutevar8x32_epi32(a, lanes[0]), rowv, 0x49);
    const __m256i v1 = _mm256_blend_epi32(_mm256_permutevar8x32_epi32(middle, lanes[1]), rowv, 0x92);
    const __m256i v2 = _mm256_blend_epi32(_mm256_permutevar8x32_epi32(b, lanes[2]), rowv, 0x24);
    if constexpr (Streamed) {
        _mm256_stream_si256(reinterpret_cast<__m256i*>(dst), v0);
        _mm256_stream_si256(reinterpret_cast<__m256i*>(dst + 8), v1);
        _mm256_stream_si256(reinterpret_cast<__m256i*>(dst + 16), v2);
    } else {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), v0);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 8), v1);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 16), v2);
    }
}

// Four runs from 8 transitions at pos: twelve ints, one vector and half of one.
[[gnu::always_inline]] RLC_AVX2 inline void FourRunsAvx2(
    const uint16_t* pos, __m256i rowv, __m256i shift, const __m256i* lanes, int32_t* dst)
{
    const __m256i a
        = _mm256_add_epi32(_mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pos))), shift);
    const __m256i v0 = _mm256_blend_epi32(_mm256_permutevar8x32_epi32(a, lanes[0]), rowv, 0x49);
    // e2, y, s3, e3: lanes 5, 6, 7 of a, as lanes 1, 2, 3 of the second vector's table pick from its
    // middle vector.
    const __m256i v1
        = _mm256_blend_epi32(_mm256_permutevar8x32_epi32(_mm256_permute2x128_si256(a, a, 0x01), lanes[1]), rowv, 0x92);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), v0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 8), _mm256_castsi256_si128(v1));
}

// The first runs of a row stored past the cache, one at a time up to a whole line from out + i on;
// returns the count written. The rest go sixteen at a time, three whole lines, short of the last runs:
// a store through the cache to a line just streamed reads it back from memory first (noise of 10 % at
// 20 MP, one thread, its rows of 500 runs streamed to their ends: 1.8 -> 2.4 of the read plus store).
[[gnu::always_inline]] RLC_AVX2 inline int StreamedHeadAvx2(const uint16_t* pos, int i, int y, int x0, LyxRun* out)
{
    for (; reinterpret_cast<uintptr_t>(out + i) % 64; ++i)
        out[i] = LyxRun(y, x0 + pos[2 * i], x0 + pos[2 * i + 1] - 1);
    return i;
}

// The runs of a row from run i on, eight at a time through the cache, the last eight stored again over
// runs already stored with the same ints; returns their end.
[[gnu::always_inline]] RLC_AVX2 inline LyxRun* LastRunsAvx2(
    const uint16_t* pos, int runs, int i, __m256i rowv, __m256i shift, const __m256i* lanes, LyxRun* out)
{
    int32_t* dst = reinterpret_cast<int32_t*>(out);
    for (; i + 8 <= runs; i += 8)
        EightRunsAvx2(pos + 2 * i, rowv, shift, lanes, dst + 3 * i);
    if (i < runs)
        EightRunsAvx2(pos + 2 * (runs - 8), rowv, shift, lanes, dst + 3 * (runs - 8));
    return out + runs;
}

// Whether a row's runs are stored past the cache: rows of kStreamedRuns or more, and of kStreamedFewest
// or more where the caller asks for it.
constexpr bool StreamsRuns(int runs, bool streamed)
{
    return runs >= kStreamedRuns || (streamed && runs >= kStreamedFewest);
}

// The runs of count transitions eight at a time; a row's last ones are the eight (or four) that end
// with them, stored again over runs already stored with the same ints, so that nothing past the last
// run is written without masked stores.
RLC_AVX2 LyxRun* RunsOfTransitionsAvx2(
    const uint16_t* pos, int count, int y, int x0, LyxRun* out, bool streamed = false)
{
    static_assert(sizeof(LyxRun) == 12, "runs are three ints");
    const int runs = count / 2;
    if (runs < 4)
        return RunsOfTransitionsPlain(pos, count, y, x0, out);
    const __m256i rowv = _mm256_set1_epi32(y);
    const __m256i shift = _mm256_add_epi32(_mm256_set1_epi32(x0), _mm256_set_epi32(-1, 0, -1, 0, -1, 0, -1, 0));
    const __m256i lanes[3] = { _mm256_load_si256(reinterpret_cast<const __m256i*>(kRunLanesAvx2[0])),
        _mm256_load_si256(reinterpret_cast<const __m256i*>(kRunLanesAvx2[1])),
        _mm256_load_si256(reinterpret_cast<const __m256i*>(kRunLanesAvx2[2])) };
    int32_t* dst = reinterpret_cast<int32_t*>(out);
    if (runs < 8) {
        FourRunsAvx2(pos, rowv, shift, lanes, dst);
        FourRunsAvx2(pos + 2 * (runs - 4), rowv, shift, lanes, dst + 3 * (runs - 4));
        return out + runs;
    }
    int i = 0;
    if (StreamsRuns(runs, streamed)) {
        for (i = StreamedHeadAvx2(pos, 0, y, x0, out); i + 24 <= runs; i += 16) {
            EightRunsAvx2<true>(pos + 2 * i, rowv, shift, lanes, dst + 3 * i);
            EightRunsAvx2<true>(pos + 2 * i + 16, rowv, shift, lanes, dst + 3 * i + 24);
        }
        // The streamed stores land before the last ones, which may store some of them again; rows
        // streamed on request leave the fence to their caller (FenceStreamedRuns), once for many rows.
        if (!streamed)
            _mm_sfence();
    }
    return LastRunsAvx2(pos, runs, i, rowv, shift, lanes, out);
}

// The runs of a row that RunsOfTransitionsAvx2 stores past the cache (StreamsRuns), written as it
// writes them, but a few lines after each step of another kernel's loop first (Step), so that their
// stores drain to memory while that loop works: stored after it, they filled the store queue, and the
// next row's packing waited for them. Finish writes the rest.
class RunsAlongAvx2 {
public:
    [[gnu::always_inline]] RLC_AVX2 RunsAlongAvx2(
        const uint16_t* pos, int count, int y, int x0, LyxRun* out, bool streamed, int steps)
        : pos_(pos)
        , out_(out)
        , runs_(count / 2)
        , fence_(!streamed)
        , rowv_(_mm256_set1_epi32(y))
        , shift_(_mm256_add_epi32(_mm256_set1_epi32(x0), _mm256_set_epi32(-1, 0, -1, 0, -1, 0, -1, 0)))
        , lanes_ { _mm256_load_si256(reinterpret_cast<const __m256i*>(kRunLanesAvx2[0])),
            _mm256_load_si256(reinterpret_cast<const __m256i*>(kRunLanesAvx2[1])),
            _mm256_load_si256(reinterpret_cast<const __m256i*>(kRunLanesAvx2[2])) }
    {
        i_ = StreamedHeadAvx2(pos, 0, y, x0, out);
        end_ = runs_ - i_ >= 24 ? i_ + (runs_ - i_ - 8) / 16 * 16 : i_;
        per_ = steps > 0 ? ((end_ - i_) / 16 + steps - 1) / steps : 0;
    }

    // Writes the next few lines of runs, the share of one step of steps.
    [[gnu::always_inline]] RLC_AVX2 void Step()
    {
        int i = i_;
        for (int k = 0; k < per_ && i < end_; ++k, i += 16)
            SixteenRuns(i);
        i_ = i;
    }

    // Writes the runs not written yet; returns their end.
    [[gnu::always_inline]] RLC_AVX2 LyxRun* Finish()
    {
        int i = i_;
        for (; i < end_; i += 16)
            SixteenRuns(i);
        if (fence_)
            _mm_sfence();
        return LastRunsAvx2(pos_, runs_, i, rowv_, shift_, lanes_, out_);
    }

private:
    [[gnu::always_inline]] RLC_AVX2 void SixteenRuns(int i)
    {
        int32_t* dst = reinterpret_cast<int32_t*>(out_);
        EightRunsAvx2<true>(pos_ + 2 * i, rowv_, shift_, lanes_, dst + 3 * i);
        EightRunsAvx2<true>(pos_ + 2 * i + 16, rowv_, shift_, lanes_, dst + 3 * i + 24);
    }

    const uint16_t* pos_;
    LyxRun* out_;
    int runs_;
    bool fence_; // the streamed stores land before the last ones, unless the caller fences them
    int i_ = 0; // runs written
    int end_ = 0; // runs written sixteen at a time
    int per_ = 0; // sixteens a step
    __m256i rowv_;
    __m256i shift_;
    __m256i lanes_[3];
};

// RunsLoop with the bit instructions of the processor.
RLC_AVX2 LyxRun* RunsOfMaskAvx2(const uint64_t* bits, int words, int y, int x0, LyxRun* out)
{
    return RunsLoop(bits, words, y, x0, out);
}

// Transitions of rows whose runs are written one at a time.
constexpr int kFewTransitions = 8;

// The runs of a row's transitions in the AVX2 form, as RunsOfTransitions writes them.
[[gnu::always_inline]] RLC_AVX2 inline LyxRun* RunsOfFewOrMoreAvx2(
    const uint16_t* pos, int count, int y, int x0, LyxRun* out)
{
    return count <= kFewTransitions ? RunsOfTransitionsPlain(pos, count, y, x0, out)
                                    : RunsOfTransitionsAvx2(pos, count, y, x0, out);
}

// Whether the runs held are written along a dense row's packing, of `words` words: only runs stored
// past the cache, whose stores wait for memory, and only of rows of more than 24 runs a word, whose
// stores outweigh the packing. Written after the packing, such runs filled the store queue and the next
// row's packing waited for them (checkerboard at 20 MP, one thread: a quarter less time); rows of fewer
// runs lost more to the packing's registers shared with the runs' (the rows of noise of 10 % and 50 %
// from masks at 20 MP, three threads: 4-6 % more time). Runs stored through the cache are written after
// the packing, which asks for their lines along (LinesAhead): stored along, each waited for its line
// (noise of 10 % at 5 MP, one thread: 2.35 -> 3.0 of the read plus store).
constexpr int kAlongTransitionsPerWord = 48;
bool StreamsAlong(const HeldRuns& held, int words)
{
    return StreamsRuns(held.count / 2, held.streamed) && held.count >= kAlongTransitionsPerWord * words;
}

// A dense row's transitions and the runs held, written along its packing (RowTransitionsAndRuns).
RLC_AVX2 int PackedRowAndRunsAvx2(const uint8_t* row, int x0, int x1, uint16_t* pos, int expected, const HeldRuns& held)
{
    const int words = MaskWords(x0, x1);
    RunsAlongAvx2 runs(held.pos, held.count, held.y, held.x0, held.out, held.streamed, words / 2);
    const int count = PackedChunkBits(expected, words) == kChunkSparse
        ? TransitionsPackedAvx2<kChunkSparse>(row, x0, x1, pos, runs)
        : TransitionsPackedAvx2<kChunkDense>(row, x0, x1, pos, runs);
    runs.Finish();
    return count;
}

// Runs of a row that ScanSparseRows writes as a whole vector of eight, whatever their number, where the
// runs of the row after take what lands past its own: the number of runs of such rows comes in no
// pattern a branch could learn (blobs at 5 MP, one thread: 3-4 % of the scan).
constexpr int kHeldRuns = 8;

// ScanSparseRows in the AVX2 form: the rows' kernel and the runs' inlined into one loop, so that a row
// costs no calls, no choice of kernel and no reload of the band's state. Aligned to a line of code, so
// that its loop over a row's words lies where the compiler put it, not where the link happens to: moved
// by 8 to 48 bytes, it ran 3-15 % slower (blobs at 5 MP, one thread).
RLC_AVX2 __attribute__((aligned(64))) void SparseRowsAvx2(SparseRows& state, uint16_t* cur, uint16_t* held)
{
    // A copy in registers, written back once.
    SparseRows s = state;
    const int words = MaskWords(0, s.width);
    const __m256i shift = _mm256_add_epi32(_mm256_set1_epi32(s.x0), _mm256_set_epi32(-1, 0, -1, 0, -1, 0, -1, 0));
    const __m256i lanes[3] = { _mm256_load_si256(reinterpret_cast<const __m256i*>(kRunLanesAvx2[0])),
        _mm256_load_si256(reinterpret_cast<const __m256i*>(kRunLanesAvx2[1])),
        _mm256_load_si256(reinterpret_cast<const __m256i*>(kRunLanesAvx2[2])) };
    int heldCount = 0;
    LyxRun* heldOut = nullptr;
    for (; s.row < s.end && 2 * s.transitions <= words; ++s.row, s.pixels += s.step) {
        const int count = FewTransitionsAvx2(s.pixels, s.width, cur);
        const int n = count / 2;
        if (s.limit - s.out < n)
            break;
        // The row before's runs, whose transitions were stored a row ago. Eight of them land before the
        // end of this row's, which are written after them; the entries read past the row before's own
        // lie in its room.
        if (heldOut) {
            if (heldCount <= 2 * kHeldRuns && heldCount + count >= 2 * kHeldRuns)
                EightRunsAvx2(held, _mm256_set1_epi32(s.row - 1), shift, lanes, reinterpret_cast<int32_t*>(heldOut));
            else
                RunsOfFewOrMoreAvx2(held, heldCount, s.row - 1, s.x0, heldOut);
        }
        heldOut = s.out;
        s.out += n;
        std::swap(cur, held);
        heldCount = count;
        *s.counts++ = n;
        s.best = std::max(s.best, n);
        s.transitions = count;
    }
    if (heldOut)
        RunsOfFewOrMoreAvx2(held, heldCount, s.row - 1, s.x0, heldOut);
    state = s;
}

#undef RLC_AVX2

#define RLC_MASK __attribute__((target("avx512f,avx512bw,bmi,bmi2,popcnt,lzcnt")))
#define RLC_WIDE __attribute__((target("avx512f,avx512bw,avx512vbmi2,bmi,bmi2,popcnt,lzcnt")))
#define RLC_SPARSE __attribute__((target("avx512f,avx512bw,avx512cd,avx512vl,avx512vbmi2,bmi,bmi2,popcnt,lzcnt")))

// The mask of the last n % 64 of n bytes from p, loaded under a mask, so nothing past them is read; its
// clear bits past them end a run that reaches them.
[[gnu::always_inline]] RLC_MASK inline uint64_t TailMask(const uint8_t* p, int n)
{
    const __m512i v = _mm512_maskz_loadu_epi8(_bzhi_u64(~0ull, static_cast<unsigned>(n % 64)), p + n / 64 * 64);
    return _mm512_test_epi8_mask(v, v);
}

// SameMaskAvx2 in 512-bit vectors.
RLC_MASK bool SameMaskAvx512(const uint8_t* a, const uint8_t* b, int n)
{
    const int full = n / 64;
    for (int k = 0; k < full; ++k) {
        ReadAhead(b + 64 * k);
        const __m512i u = _mm512_loadu_si512(a + 64 * k), v = _mm512_loadu_si512(b + 64 * k);
        if (_mm512_test_epi8_mask(u, u) != _mm512_test_epi8_mask(v, v))
            return false;
    }
    return n % 64 == 0 || TailMask(a, n) == TailMask(b, n);
}

// The mask of a block in one instruction; the tail is loaded under a mask, so nothing past x1 is read.
RLC_MASK int MaskRowAvx512(const uint8_t* row, int x0, int x1, uint64_t* bits)
{
    const uint8_t* p = row + x0;
    const int n = x1 - x0;
    const int full = n > 0 ? n / 64 : 0;
    uint64_t count = 0, carry = 0;
    for (int k = 0; k < full; ++k) {
        ReadAhead(p + 64 * k);
        const __m512i v = _mm512_loadu_si512(p + 64 * k);
        const uint64_t m = _mm512_test_epi8_mask(v, v);
        bits[k] = m;
        count += _mm_popcnt_u64(Starts(m, carry));
        carry = m >> 63;
    }
    if (n > 0 && n % 64) {
        const uint64_t m = TailMask(p, n);
        bits[full] = m;
        count += _mm_popcnt_u64(Starts(m, carry));
    }
    return static_cast<int>(count);
}

alignas(64) constexpr uint8_t kColumns[64] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
    21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49,
    50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63 };

// Stores the n columns of a word packed by the byte compress, as base plus each, at pos; Whole, the
// second 32 whatever n is (see kWholeTransitionsPerWord).
template <bool Whole = false>
[[gnu::always_inline]] RLC_WIDE inline void StorePacked(__m512i packed, __m512i base, uint64_t n, uint16_t* pos)
{
    // The masked forms of the widening and the extraction: the plain ones trip a false warning of
    // this compiler on their undefined merge operand.
    _mm512_storeu_si512(
        pos, _mm512_add_epi16(_mm512_maskz_cvtepu8_epi16(~0u, _mm512_maskz_extracti64x4_epi64(0xF, packed, 0)), base));
    if (Whole || n > 32) {
        _mm512_storeu_si512(pos + 32,
            _mm512_add_epi16(_mm512_maskz_cvtepu8_epi16(~0u, _mm512_maskz_extracti64x4_epi64(0xF, packed, 1)), base));
    }
}

// Transitions of words of many of them, two words a step: the byte compress, the slowest step of a
// word, overlaps with the other word's, and the columns of each word come from a vector carried from
// step to step, not from its offset broadcast anew: some 15 % faster a row than a word a step on
// stripes and noise, four words a step slower again. The words' masks are those of the pixels
// from `from` on when Pixels, else the words from there on.
// `along` takes a step after each pair (RunsAlongAvx2).
struct NoSteps {
    void Step() { }
};
// Ahead: the pixels are asked for kReadAhead bytes ahead (ReadsPixelsAhead). Whole as for StorePacked.
template <bool Pixels, bool Ahead = false, bool Whole = false, typename Along = NoSteps>
[[gnu::always_inline]] RLC_WIDE inline uint64_t PackedPairs(
    int pairs, const void* from, uint64_t& carry, uint16_t* pos, uint64_t count, Along&& along = {})
{
    const __m512i ones = _mm512_set1_epi8(-1);
    const auto word = [&](int k) RLC_WIDE {
        if constexpr (Pixels)
            return _mm512_test_epi8_mask(ones, _mm512_loadu_si512(static_cast<const uint8_t*>(from) + 64 * k));
        else
            return static_cast<const uint64_t*>(from)[k];
    };
    const __m512i columns = _mm512_load_si512(kColumns);
    const __m512i step = _mm512_set1_epi16(64);
    __m512i base = _mm512_setzero_si512();
    for (int k = 0; k < 2 * pairs; k += 2) {
        if constexpr (Pixels && Ahead) {
            ReadAhead(static_cast<const uint8_t*>(from) + 64 * k);
            ReadAhead(static_cast<const uint8_t*>(from) + 64 * k + 64);
        }
        const uint64_t t0 = Transitions(word(k), carry);
        const uint64_t t1 = Transitions(word(k + 1), carry);
        const uint64_t n0 = _mm_popcnt_u64(t0), n1 = _mm_popcnt_u64(t1);
        const __m512i a = _mm512_maskz_compress_epi8(t0, columns), b = _mm512_maskz_compress_epi8(t1, columns);
        const __m512i next = _mm512_add_epi16(base, step);
        StorePacked<Whole>(a, base, n0, pos + count);
        count += n0;
        StorePacked<Whole>(b, next, n1, pos + count);
        count += n1;
        base = _mm512_add_epi16(next, step);
        along.Step();
    }
    return count;
}

// Appends the transitions t of the word at offset c to pos, as W says. Up to two, what most words of
// sparse rows hold, are written as two whatever their number; more are packed by the byte compress and
// written 32 at a time.
template <Words W = Words::Any>
[[gnu::always_inline]] RLC_WIDE inline uint64_t AddTransitions(uint64_t t, int c, uint16_t* pos, uint64_t count)
{
    if (W == Words::Any && !t)
        return count;
    const uint64_t n = _mm_popcnt_u64(t);
    if (W == Words::Packed || n > 2) {
        StorePacked(_mm512_maskz_compress_epi8(t, _mm512_load_si512(kColumns)),
            _mm512_set1_epi16(static_cast<int16_t>(c)), n, pos + count);
    } else {
        pos[count] = static_cast<uint16_t>(c + static_cast<int>(_tzcnt_u64(t)));
        pos[count + 1] = static_cast<uint16_t>(c + static_cast<int>(_tzcnt_u64(_blsr_u64(t))));
    }
    return count + n;
}

// Transitions of a row of many of them, a word at a time: no word is passed over, and no branch asks
// the colour of the pixel before a word, which on noise comes out at random. Ahead and Whole as for
// PackedPairs.
template <Words W, bool Ahead, bool Whole = false>
RLC_WIDE int TransitionsDense(const uint8_t* row, int x0, int x1, uint16_t* pos)
{
    const int n = x1 - x0;
    if (n <= 0)
        return 0;
    const uint8_t* p = row + x0;
    const int full = n / 64;
    const __m512i ones = _mm512_set1_epi8(-1);
    uint64_t carry = 0;
    uint64_t count = 0;
    int k = 0;
    if constexpr (W == Words::Packed) {
        count = PackedPairs<true, Ahead, Whole>(full / 2, p, carry, pos, count);
        k = full / 2 * 2;
    }
    for (; k < full; ++k) {
        if constexpr (Ahead)
            ReadAhead(p + 64 * k);
        const uint64_t m = _mm512_test_epi8_mask(ones, _mm512_loadu_si512(p + 64 * k));
        count = AddTransitions<W>(Transitions(m, carry), 64 * k, pos, count);
    }
    if (n % 64)
        count = AddTransitions<W>(Transitions(TailMask(p, n), carry), 64 * full, pos, count);
    // A run that reaches the row's end ends there.
    pos[count] = static_cast<uint16_t>(n);
    return static_cast<int>(count + carry);
}

// Transitions of a row, the columns where a pixel differs from the one before it, as offsets from the
// row's first column; two words at a time: two words of the colour of the pixel before them, which
// sparse rows are mostly made of, are passed over by one test of their bytes.
// The n pixels from p, n > 0.
[[gnu::always_inline]] RLC_WIDE inline int TwoWordTransitions(const uint8_t* p, int n, uint16_t* pos)
{
    const int full = n / 64;
    uint64_t carry = 0;
    uint64_t count = 0;
    int k = 0;
    for (; k + 2 <= full; k += 2) {
        ReadAhead(p + 64 * k);
        ReadAhead(p + 64 * k + 64);
        const __m512i a = _mm512_loadu_si512(p + 64 * k), b = _mm512_loadu_si512(p + 64 * k + 64);
        if (carry) {
            const __m512i least = _mm512_min_epu8(a, b);
            if (!_mm512_testn_epi8_mask(least, least))
                continue;
        } else {
            const __m512i any = _mm512_or_si512(a, b);
            if (!_mm512_test_epi8_mask(any, any))
                continue;
        }
        const __mmask64 t0 = Transitions(_mm512_test_epi8_mask(a, a), carry);
        const __mmask64 t1 = Transitions(_mm512_test_epi8_mask(b, b), carry);
        count = AddTransitions(t0, 64 * k, pos, count);
        count = AddTransitions(t1, 64 * k + 64, pos, count);
    }
    if (k < full) {
        const __m512i v = _mm512_loadu_si512(p + 64 * k);
        count = AddTransitions(Transitions(_mm512_test_epi8_mask(v, v), carry), 64 * k, pos, count);
    }
    if (n % 64)
        count = AddTransitions(Transitions(TailMask(p, n), carry), 64 * full, pos, count);
    // A run that reaches the row's end ends there.
    pos[count] = static_cast<uint16_t>(n);
    return static_cast<int>(count + carry);
}

RLC_WIDE int TransitionsAvx512(const uint8_t* row, int x0, int x1, uint16_t* pos)
{
    return x1 > x0 ? TwoWordTransitions(row + x0, x1 - x0, pos) : 0;
}

// MaskTransitionsAvx512 of a dense mask with the runs held written along its pairs of words.
template <bool Whole>
RLC_WIDE int MaskTransitionsAndRunsAvx512(
    const uint64_t* bits, int words, int width, uint16_t* pos, const HeldRuns& held)
{
    RunsAlongAvx2 runs(held.pos, held.count, held.y, held.x0, held.out, held.streamed, words / 2);
    uint64_t carry = 0;
    uint64_t count = PackedPairs<false, false, Whole>(words / 2, bits, carry, pos, 0, runs);
    for (int k = words / 2 * 2; k < words; ++k)
        count = AddTransitions(Transitions(bits[k], carry), 64 * k, pos, count);
    pos[count] = static_cast<uint16_t>(width);
    runs.Finish();
    return static_cast<int>(count + carry);
}

// 16-bit lanes of two vectors of eight 64-bit lanes: lane 2 w the low 16 bits of lane w of the first,
// lane 2 w + 1 those of lane w of the second.
alignas(64) constexpr uint16_t kFirstTwoLanes[32] = { 0, 32, 4, 36, 8, 40, 12, 44, 16, 48, 20, 52, 24, 56, 28, 60, 0,
    32, 4, 36, 8, 40, 12, 44, 16, 48, 20, 52, 24, 56, 28, 60 };

// Widest row in words that TransitionsSparse keeps the masks of, in whole vectors of eight.
constexpr int kSparseWords = (kMaxTransitionWidth + 63) / 64 + 8;

// Transitions of a row of few of them, without a branch on its pixels: a row of a run or two a word
// changes between words of one colour and words of an edge in no pattern a branch could learn. The
// masks of the whole row first, then eight words at a time: their transitions as one vector, the first
// two of each word found by lzcnt and packed by a compress of 16-bit lanes. Eight words of which one
// holds more than two transitions are written word by word.
[[gnu::always_inline]] RLC_SPARSE inline int SparseTransitions(const uint8_t* p, int n, uint16_t* pos)
{
    const int full = n / 64;
    const int words = (n + 63) / 64;
    alignas(64) uint64_t masks[kSparseWords];
    const __m512i ones = _mm512_set1_epi8(-1);
    for (int k = 0; k < full; ++k) {
        ReadAhead(p + 64 * k);
        masks[k] = _mm512_test_epi8_mask(ones, _mm512_loadu_si512(p + 64 * k));
    }
    if (n % 64)
        masks[full] = TailMask(p, n);
    // Clear words after the row, one at least, end a run that reaches its end there.
    const int groups = words + 1;
    for (int k = words; k < groups || k % 8; ++k)
        masks[k] = 0;
    // The masked forms of the shifts and the extraction: the plain ones trip a false warning of this
    // compiler on their undefined merge operand.
    const __m512i pick = _mm512_load_si512(kFirstTwoLanes);
    const __m512i minus1 = _mm512_set1_epi64(-1);
    const __m512i zero = _mm512_setzero_si512();
    const __m512i step = _mm512_set1_epi64(512);
    // The column of bit 63 of each of eight words, and the column before each word's first twice in
    // 16-bit lanes, which is where the lowest bit of a clear word lands.
    __m512i last = _mm512_set_epi64(511, 447, 383, 319, 255, 191, 127, 63);
    __m512i none = _mm512_permutex2var_epi16(
        _mm512_add_epi64(last, _mm512_set1_epi64(-64)), pick, _mm512_add_epi64(last, _mm512_set1_epi64(-64)));
    const __m512i noneStep = _mm512_set1_epi16(512);
    __m512i before = zero;
    uint64_t count = 0;
    for (int g = 0; g < groups; g += 8, last = _mm512_add_epi64(last, step), none = _mm512_add_epi16(none, noneStep)) {
        const __m512i m = _mm512_load_si512(masks + g);
        // The word before each word, for the pixel before its first.
        const __m512i prior = _mm512_maskz_alignr_epi64(0xFF, m, before, 7);
        before = m;
        // m ^ ((m << 1) | (prior >> 63))
        const __m512i t = _mm512_ternarylogic_epi64(
            m, _mm512_maskz_slli_epi64(0xFF, m, 1), _mm512_maskz_srli_epi64(0xFF, prior, 63), 0x1E);
        // Eight words of one colour, the colour before them, as most of a sparse row is.
        if (!_mm512_test_epi64_mask(t, t))
            continue;
        const __m512i t2 = _mm512_and_si512(t, _mm512_add_epi64(t, minus1));
        const __m512i t3 = _mm512_and_si512(t2, _mm512_add_epi64(t2, minus1));
        if (_mm512_test_epi64_mask(t3, t3)) {
            alignas(64) uint64_t each[8];
            _mm512_store_si512(each, t);
            for (int w = 0; w < 8; ++w)
                count = AddTransitions(each[w], 64 * (g + w), pos, count);
            continue;
        }
        // The lowest bit of t and of t without it, as columns: 63 - lzcnt from the column of bit 63.
        const __m512i first
            = _mm512_sub_epi64(last, _mm512_lzcnt_epi64(_mm512_and_si512(t, _mm512_sub_epi64(zero, t))));
        const __m512i second
            = _mm512_sub_epi64(last, _mm512_lzcnt_epi64(_mm512_and_si512(t2, _mm512_sub_epi64(zero, t2))));
        const __m512i both = _mm512_permutex2var_epi16(first, pick, second);
        const __mmask32 held = _mm512_cmpneq_epi16_mask(both, none);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(pos + count),
            _mm256_maskz_compress_epi16(static_cast<__mmask16>(held), _mm512_maskz_extracti64x4_epi64(0xF, both, 0)));
        count += _mm_popcnt_u32(static_cast<uint16_t>(held));
    }
    pos[count] = static_cast<uint16_t>(n);
    return static_cast<int>(count);
}

RLC_SPARSE int TransitionsSparse(const uint8_t* row, int x0, int x1, uint16_t* pos)
{
    return x1 > x0 ? SparseTransitions(row + x0, x1 - x0, pos) : 0;
}

// ScanSparseRows in the wide form, as SparseRowsAvx2 with the wide form's kernels of rows of up to a
// transition a word: the branchless one after rows of more than two, the two-word one after fewer.
// Called a row at a time, they and the runs' choice of writer cost blobs at 5 MP on one thread a
// seventh of the scan.
RLC_SPARSE __attribute__((aligned(64))) void SparseRowsWide(SparseRows& state, uint16_t* cur, uint16_t* held)
{
    SparseRows s = state;
    const int words = MaskWords(0, s.width);
    const __m256i shift = _mm256_add_epi32(_mm256_set1_epi32(s.x0), _mm256_set_epi32(-1, 0, -1, 0, -1, 0, -1, 0));
    const __m256i lanes[3] = { _mm256_load_si256(reinterpret_cast<const __m256i*>(kRunLanesAvx2[0])),
        _mm256_load_si256(reinterpret_cast<const __m256i*>(kRunLanesAvx2[1])),
        _mm256_load_si256(reinterpret_cast<const __m256i*>(kRunLanesAvx2[2])) };
    int heldCount = 0;
    LyxRun* heldOut = nullptr;
    for (; s.row < s.end && s.transitions <= words; ++s.row, s.pixels += s.step) {
        const int count = s.transitions > 2 ? SparseTransitions(s.pixels, s.width, cur)
                                            : TwoWordTransitions(s.pixels, s.width, cur);
        const int n = count / 2;
        if (s.limit - s.out < n)
            break;
        if (heldOut) {
            if (heldCount <= 2 * kHeldRuns && heldCount + count >= 2 * kHeldRuns)
                EightRunsAvx2(held, _mm256_set1_epi32(s.row - 1), shift, lanes, reinterpret_cast<int32_t*>(heldOut));
            else
                RunsOfFewOrMoreAvx2(held, heldCount, s.row - 1, s.x0, heldOut);
        }
        heldOut = s.out;
        s.out += n;
        std::swap(cur, held);
        heldCount = count;
        *s.counts++ = n;
        s.best = std::max(s.best, n);
        s.transitions = count;
    }
    if (heldOut)
        RunsOfFewOrMoreAvx2(held, heldCount, s.row - 1, s.x0, heldOut);
    state = s;
}

RLC_WIDE int MaskTransitionsAvx512(const uint64_t* bits, int words, int width, uint16_t* pos, bool dense, bool whole)
{
    uint64_t carry = 0;
    uint64_t count = 0;
    int k = 0;
    if (dense) {
        count = whole ? PackedPairs<false, false, true>(words / 2, bits, carry, pos, count)
                      : PackedPairs<false>(words / 2, bits, carry, pos, count);
        k = words / 2 * 2;
    }
    for (; k < words; ++k)
        count = AddTransitions(Transitions(bits[k], carry), 64 * k, pos, count);
    pos[count] = static_cast<uint16_t>(width);
    return static_cast<int>(count + carry);
}

// Where the ints of 16 runs come from, for each of the three vectors that hold them (lane(j, run,
// field) for int i of vector j, run (16 j + i) / 3, field (16 j + i) % 3), and the ints that are not
// the row.
struct RunLanes {
    alignas(64) int32_t index[3][16];
    uint16_t notRow[3];
};

template <typename Lane> constexpr RunLanes MakeRunLanes(Lane lane)
{
    RunLanes t {};
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 16; ++i) {
            const int at = 16 * j + i;
            const int run = at / 3, field = at % 3;
            t.index[j][i] = lane(j, run, field);
            if (field != 0)
                t.notRow[j] = static_cast<uint16_t>(t.notRow[j] | (1u << i));
        }
    }
    return t;
}

// From pairs (start, end + 1): the first vector from the first eight pairs, the last from the second
// eight, the middle one from both (16 and up).
constexpr RunLanes kPairsToRuns = MakeRunLanes([](int j, int run, int field) {
    const int index = 2 * run + field - 1;
    return field == 0 ? 0 : j == 2 ? index - 16 : index;
});

// Sixteen runs as three vectors of ints from the 32 transitions at pos, through the lanes of
// kPairsToRuns loaded once a row.
struct SixteenRuns {
    __m512i v0, v1, v2;
};

[[gnu::always_inline]] RLC_MASK inline SixteenRuns RunsOf32Transitions(
    const uint16_t* pos, __m512i rowv, __m512i shift, const SixteenRuns& lanes)
{
    const __m512i pairs = _mm512_loadu_si512(pos);
    // The masked forms of the widening and the extraction: the plain ones trip a false warning of
    // this compiler on their undefined merge operand.
    const __m512i a
        = _mm512_add_epi32(_mm512_maskz_cvtepu16_epi32(0xFFFF, _mm512_maskz_extracti64x4_epi64(0xF, pairs, 0)), shift);
    const __m512i b
        = _mm512_add_epi32(_mm512_maskz_cvtepu16_epi32(0xFFFF, _mm512_maskz_extracti64x4_epi64(0xF, pairs, 1)), shift);
    return { _mm512_mask_permutexvar_epi32(rowv, kPairsToRuns.notRow[0], lanes.v0, a),
        _mm512_mask_blend_epi32(kPairsToRuns.notRow[1], rowv, _mm512_permutex2var_epi32(a, lanes.v1, b)),
        _mm512_mask_permutexvar_epi32(rowv, kPairsToRuns.notRow[2], lanes.v2, b) };
}

// The runs of count transitions 16 at a time; the last ones are stored under the mask of the ints they
// hold, so that nothing past the last run is written. Rows that StreamsRuns names are stored past the
// cache from their first whole line to their last: a store through it would first read each line of
// runs that the passes after the scan read from memory anyway.
// Ahead: the lines stored through the cache are asked for kRunLinesAhead bytes ahead.
template <bool Ahead>
RLC_MASK LyxRun* RunsOfTransitionsAvx512(const uint16_t* pos, int count, int y, int x0, LyxRun* out, bool streamed)
{
    static_assert(sizeof(LyxRun) == 12, "runs are three ints");
    const __m512i rowv = _mm512_set1_epi32(y);
    // Starts at x0 + offset, ends one before the next transition.
    const __m512i shift = _mm512_add_epi32(
        _mm512_set1_epi32(x0), _mm512_set_epi32(-1, 0, -1, 0, -1, 0, -1, 0, -1, 0, -1, 0, -1, 0, -1, 0));
    const SixteenRuns lanes { _mm512_load_si512(kPairsToRuns.index[0]), _mm512_load_si512(kPairsToRuns.index[1]),
        _mm512_load_si512(kPairsToRuns.index[2]) };
    int i = 0;
    const int runs = count / 2;
    if (StreamsRuns(runs, streamed)) {
        for (; reinterpret_cast<uintptr_t>(out + i) % 64; ++i)
            out[i] = LyxRun(y, x0 + pos[2 * i], x0 + pos[2 * i + 1] - 1);
        for (; i + 16 <= runs; i += 16) {
            const SixteenRuns r = RunsOf32Transitions(pos + 2 * i, rowv, shift, lanes);
            __m512i* lines = reinterpret_cast<__m512i*>(out + i);
            _mm512_stream_si512(lines, r.v0);
            _mm512_stream_si512(lines + 1, r.v1);
            _mm512_stream_si512(lines + 2, r.v2);
        }
        // Rows streamed on request leave the fence to their caller (FenceStreamedRuns), once for many rows.
        if (!streamed)
            _mm_sfence();
    }
    int32_t* dst = reinterpret_cast<int32_t*>(out + i);
    for (i *= 2; i < count; i += 32, dst += 48) {
        const auto [v0, v1, v2] = RunsOf32Transitions(pos + i, rowv, shift, lanes);
        if constexpr (Ahead) {
            // A prefetch past the runs never faults.
            const char* const at = reinterpret_cast<const char*>(dst) + kRunLinesAhead;
            _mm_prefetch(at, _MM_HINT_T0);
            _mm_prefetch(at + 64, _MM_HINT_T0);
            _mm_prefetch(at + 128, _MM_HINT_T0);
        }
        if (count - i >= 32) {
            _mm512_storeu_si512(dst, v0);
            _mm512_storeu_si512(dst + 16, v1);
            _mm512_storeu_si512(dst + 32, v2);
        } else {
            // Masked stores cost several plain ones here: only the last vector of a row takes one.
            const int ints = 3 * (count - i) / 2;
            const auto part = [](int n) { return static_cast<__mmask16>((1u << n) - 1); };
            if (ints < 16) {
                _mm512_mask_storeu_epi32(dst, part(ints), v0);
            } else if (ints < 32) {
                _mm512_storeu_si512(dst, v0);
                _mm512_mask_storeu_epi32(dst + 16, part(ints - 16), v1);
            } else {
                _mm512_storeu_si512(dst, v0);
                _mm512_storeu_si512(dst + 16, v1);
                _mm512_mask_storeu_epi32(dst + 32, part(ints - 32), v2);
            }
        }
    }
    return out + count / 2;
}

// RunsLoop, eight words at a time: the starts and ends of eight words are found at once, and only the
// words that hold one are visited. Rows of few runs are mostly words of one colour. Words past the
// row are loaded under a mask, as clear words, so nothing past it is read.
RLC_MASK LyxRun* RunsOfMaskBmi(const uint64_t* bits, int words, int y, int x0, LyxRun* out)
{
    // The masked forms throughout: the plain ones trip a false warning of this compiler on their
    // undefined merge operand.
    constexpr __mmask8 all = 0xFF;
    const __m512i zero = _mm512_setzero_si512();
    bool open = false;
    alignas(64) uint64_t st[8], en[8];
    for (int k = 0; k < words; k += 8) {
        const int left = words - k;
        const __mmask8 here = left >= 8 ? all : static_cast<__mmask8>((1u << left) - 1);
        const __mmask8 next = left >= 9 ? all : static_cast<__mmask8>((1u << (left - 1)) - 1);
        const __mmask8 prior = left >= 7 ? all : static_cast<__mmask8>((1u << (left + 1)) - 1);
        const __m512i v = _mm512_maskz_loadu_epi64(here, bits + k);
        const __m512i before
            = k > 0 ? _mm512_maskz_loadu_epi64(prior, bits + k - 1) : _mm512_maskz_alignr_epi64(all, v, zero, 7);
        const __m512i after = _mm512_maskz_loadu_epi64(next, bits + k + 1);
        const __m512i toLeft
            = _mm512_maskz_or_epi64(all, _mm512_maskz_slli_epi64(all, v, 1), _mm512_maskz_srli_epi64(all, before, 63));
        const __m512i toRight
            = _mm512_maskz_or_epi64(all, _mm512_maskz_srli_epi64(all, v, 1), _mm512_maskz_slli_epi64(all, after, 63));
        const __m512i sv = _mm512_maskz_andnot_epi64(all, toLeft, v);
        const __m512i ev = _mm512_maskz_andnot_epi64(all, toRight, v);
        const __m512i any = _mm512_maskz_or_epi64(all, sv, ev);
        unsigned lanes = _mm512_test_epi64_mask(any, any);
        if (!lanes)
            continue;
        _mm512_store_si512(st, sv);
        _mm512_store_si512(en, ev);
        for (; lanes; lanes = _blsr_u32(lanes)) {
            const int j = static_cast<int>(_tzcnt_u32(lanes));
            uint64_t s = st[j], e = en[j];
            const int c = x0 + 64 * (k + j);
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
    }
    return out;
}

// Interleaving of 16 rows, starts and ends into 16 runs of three ints: the lane of the start (0..15)
// or the end (16..31) each int comes from.
constexpr RunLanes kInterleave = MakeRunLanes([](int, int run, int field) { return field == 2 ? 16 + run : run; });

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

// The pairing of RunsLoop, with the starts and ends of a block packed by compress instructions and
// written 16 runs at a time. Ahead, it stores whole vectors and the runs it may close or open
// without asking whether there are any: a block of noise holds a number of runs, and ends on a
// pixel or not, in no pattern a branch could learn. What lands past the runs is scratch. Dense, for
// rows of 16 runs a block or more, it also stores the second 16 runs of a block without asking.
template <bool Ahead, bool Dense = false>
RLC_WIDE LyxRun* WideRuns(const uint64_t* bits, int words, int y, int x0, LyxRun* out)
{
    const __m512i columns = _mm512_load_si512(kColumns);
    const __m512i rowv = _mm512_set1_epi32(y);
    bool open = false;
    uint64_t carry = 0;
    for (int k = 0; k < words; ++k) {
        const uint64_t m = bits[k];
        const uint64_t next = k + 1 < words ? bits[k + 1] : 0;
        const uint64_t s = Starts(m, carry);
        uint64_t e = Ends(m, next);
        carry = m >> 63;
        if (!(s | e))
            continue;
        const int c = x0 + 64 * k;
        if constexpr (Ahead) {
            // An open run is closed by the block's first end, if it has one.
            const bool close = open && e;
            out->colEnd = c + static_cast<int>(_tzcnt_u64(e));
            out += close;
            e = close ? _blsr_u64(e) : e;
            open = open && !close;
            if (!s)
                continue;
        } else {
            if (open && e) {
                out->colEnd = c + static_cast<int>(_tzcnt_u64(e));
                ++out;
                e = _blsr_u64(e);
                open = false;
            }
            if (!s)
                continue;
        }
        const int pairs = static_cast<int>(_mm_popcnt_u64(e));
        if (Ahead || pairs > 0) {
            const __m512i sb = _mm512_maskz_compress_epi8(s, columns);
            const __m512i eb = _mm512_maskz_compress_epi8(e, columns);
            const __m512i base = _mm512_set1_epi32(c);
            PutRuns<Ahead>(_mm512_maskz_extracti32x4_epi32(0xF, sb, 0), _mm512_maskz_extracti32x4_epi32(0xF, eb, 0),
                rowv, base, std::min(pairs, 16), out);
            if ((Ahead && Dense) || pairs > 16) {
                PutRuns<Ahead>(_mm512_maskz_extracti32x4_epi32(0xF, sb, 1), _mm512_maskz_extracti32x4_epi32(0xF, eb, 1),
                    rowv, base, pairs - 16, out + 16);
            }
            out += pairs;
        }
        // The start left over is the block's last one.
        const bool opens = static_cast<int>(_mm_popcnt_u64(s)) > pairs;
        if (Ahead || opens) {
            out->row = y;
            out->colStart = c + 63 - static_cast<int>(_lzcnt_u64(s));
            open = open || opens;
        }
    }
    return out;
}

#undef RLC_MASK
#undef RLC_WIDE
#undef RLC_SPARSE

// Transitions a word above which a row's words are packed whatever their number: below it words of
// more than two come too seldom for the compress to pay.
constexpr int kPackedTransitionsPerWord = 2;
// Transitions a word from which the wide form stores both halves of a packed word's columns whatever
// its count (Whole): around 32 a word the branch on each word's count came out at random (noise of
// 50 % at 20 MP, one thread: 0.75-0.91 of the time a frame; at 5 MP, where the runs' stores bound it,
// and on the checkerboard's 64 as fast), where words of about 12 (noise of 10 %) lost a sixth to the
// store.
constexpr int kWholeTransitionsPerWord = 24;

// Forced form plus one, or 0 for the best one.
std::atomic<int> g_forced { 0 };

// One row through a mask of its own.
LyxRun* RowThroughMask(ScanForm maskForm, LyxRun* (*runs)(const uint64_t*, int, int, int, LyxRun*), const uint8_t* row,
    int y, int x0, int x1, LyxRun* out)
{
    std::vector<uint64_t> bits(static_cast<size_t>(MaskWords(x0, x1)));
    MaskRow(maskForm, row, x0, x1, bits.data());
    return runs(bits.data(), static_cast<int>(bits.size()), y, x0, out);
}

LyxRun* RunsOfMaskWide(const uint64_t* bits, int words, int y, int x0, LyxRun* out)
{
    return WideRuns<false>(bits, words, y, x0, out);
}

} // namespace

bool HasAvx2Scan()
{
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi")
        && __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
    return has;
}

// clang's builtin has no lzcnt bit to ask; every processor with AVX-512 has the instruction.
static bool HasLzcnt()
{
#if defined(__clang__)
    return true;
#else
    return __builtin_cpu_supports("lzcnt");
#endif
}

bool HasMaskScan()
{
    static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")
        && __builtin_cpu_supports("bmi2") && HasLzcnt() && __builtin_cpu_supports("popcnt");
    return has;
}

bool HasWideScan()
{
    static const bool has = HasMaskScan() && __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("avx512cd")
        && __builtin_cpu_supports("avx512vl");
    return has;
}

ScanForm BestScanForm()
{
    return HasWideScan() ? ScanForm::Wide
        : HasMaskScan()  ? ScanForm::Mask
        : HasAvx2Scan()  ? ScanForm::Avx2
                         : ScanForm::Plain;
}

ScanForm ChosenScanForm()
{
    const ScanForm best = BestScanForm();
    const int forced = g_forced.load(std::memory_order_relaxed);
    return forced > 0 ? std::min(best, static_cast<ScanForm>(forced - 1)) : best;
}

void ForceScanForm(ScanForm form)
{
    g_forced.store(static_cast<int>(form) + 1, std::memory_order_relaxed);
}

int MaskRow(ScanForm form, const uint8_t* row, int x0, int x1, uint64_t* bits)
{
    switch (form) {
    case ScanForm::Plain:
        return MaskRowPlain(row, x0, x1, bits);
    case ScanForm::Avx2:
        return MaskRowAvx2(row, x0, x1, bits);
    default:
        return MaskRowAvx512(row, x0, x1, bits);
    }
}

bool SameMask(ScanForm form, const uint8_t* a, const uint8_t* b, int n)
{
    switch (form) {
    case ScanForm::Plain:
        // Rows of the same bytes have the same mask; rows of other bytes are scanned as any row.
        return std::memcmp(a, b, static_cast<size_t>(n)) == 0;
    case ScanForm::Avx2:
        return SameMaskAvx2(a, b, n);
    default:
        return SameMaskAvx512(a, b, n);
    }
}

LyxRun* RunsOfMask(ScanForm form, const uint64_t* bits, int words, int y, int x0, LyxRun* out)
{
    switch (form) {
    case ScanForm::Wide:
        return WideRuns<false>(bits, words, y, x0, out);
    case ScanForm::Mask:
        return RunsOfMaskBmi(bits, words, y, x0, out);
    case ScanForm::Avx2:
        return RunsOfMaskAvx2(bits, words, y, x0, out);
    default:
        return RunsOfMaskPlain(bits, words, y, x0, out);
    }
}

LyxRun* RunsOfMaskAhead(const uint64_t* bits, int words, int y, int x0, LyxRun* out, bool dense)
{
    return dense ? WideRuns<true, true>(bits, words, y, x0, out) : WideRuns<true>(bits, words, y, x0, out);
}

uint16_t* TransitionScratch(int x0, int x1, int slot)
{
    thread_local std::vector<uint16_t> positions;
    const size_t room = static_cast<size_t>(TransitionRoom(x0, x1));
    if (positions.size() < 2 * room)
        positions.resize(2 * room);
    return positions.data() + static_cast<size_t>(slot) * room;
}

int RowTransitions(ScanForm form, const uint8_t* row, int x0, int x1, uint16_t* pos, int expected, LyxRun* ahead,
    int aheadRuns, bool readAhead)
{
    const int words = MaskWords(x0, x1);
    if (form == ScanForm::Avx2) {
        // Rows of half a transition a word or fewer pass over words of one colour with a branch, rows
        // of up to two a word take two passes without one, denser rows pack every word.
        if (2 * expected <= words)
            return TransitionsAvx2(row, x0, x1, pos);
        if (expected <= kPackedTransitionsPerWord * words)
            return TransitionsSparseAvx2(row, x0, x1, pos);
        LinesAhead lines(ahead, aheadRuns, words / 2);
        return PackedChunkBits(expected, words) == kChunkSparse
            ? TransitionsPackedAvx2<kChunkSparse>(row, x0, x1, pos, lines)
            : TransitionsPackedAvx2<kChunkDense>(row, x0, x1, pos, lines);
    }
    // Words of many transitions need the compress, which the mask form lacks: it reads rows as the
    // plain form does.
    if (form != ScanForm::Wide)
        return TransitionsPlain(row, x0, x1, pos);
    // Rows of a run or none pass over words of one colour faster with a branch that seldom misses.
    if (expected > kPackedTransitionsPerWord * words) {
        if (expected >= kWholeTransitionsPerWord * words) {
            return readAhead ? TransitionsDense<Words::Packed, true, true>(row, x0, x1, pos)
                             : TransitionsDense<Words::Packed, false, true>(row, x0, x1, pos);
        }
        return readAhead ? TransitionsDense<Words::Packed, true>(row, x0, x1, pos)
                         : TransitionsDense<Words::Packed, false>(row, x0, x1, pos);
    }
    if (expected > words) {
        return readAhead ? TransitionsDense<Words::Busy, true>(row, x0, x1, pos)
                         : TransitionsDense<Words::Busy, false>(row, x0, x1, pos);
    }
    return expected > 2 ? TransitionsSparse(row, x0, x1, pos) : TransitionsAvx512(row, x0, x1, pos);
}

int MaskTransitions(ScanForm form, const uint64_t* bits, int words, int width, uint16_t* pos, int expected,
    LyxRun* ahead, int aheadRuns)
{
    if (form == ScanForm::Avx2) {
        // As RowTransitions, but for masks of few transitions, whose words of none are passed over by
        // a branch on each.
        if (2 * expected <= words)
            return MaskTransitionsWordsAvx2<Words::Any>(bits, words, width, pos);
        if (expected <= kPackedTransitionsPerWord * words)
            return MaskTransitionsSparseAvx2(bits, words, width, pos);
        const LinesAhead lines { ahead, aheadRuns, words / 2 };
        return PackedChunkBits(expected, words) == kChunkSparse
            ? MaskTransitionsWordsAvx2<Words::Packed, kChunkSparse>(bits, words, width, pos, lines)
            : MaskTransitionsWordsAvx2<Words::Packed, kChunkDense>(bits, words, width, pos, lines);
    }
    return form == ScanForm::Wide ? MaskTransitionsAvx512(bits, words, width, pos,
               expected > kPackedTransitionsPerWord * words, expected >= kWholeTransitionsPerWord * words)
                                  : MaskTransitionsPlain(bits, words, width, pos);
}

LyxRun* RunsOfTransitions(
    ScanForm form, const uint16_t* pos, int count, int y, int x0, LyxRun* out, bool streamed, bool linesAhead)
{
    // A few runs one at a time: the vector load of transitions just stored would wait for the stores.
    if (form == ScanForm::Plain || count <= kFewTransitions)
        return RunsOfTransitionsPlain(pos, count, y, x0, out);
    if (form == ScanForm::Avx2)
        return RunsOfTransitionsAvx2(pos, count, y, x0, out, streamed);
    return linesAhead ? RunsOfTransitionsAvx512<true>(pos, count, y, x0, out, streamed)
                      : RunsOfTransitionsAvx512<false>(pos, count, y, x0, out, streamed);
}

int RowTransitionsAndRuns(ScanForm form, const uint8_t* row, int x0, int x1, uint16_t* pos, int expected,
    const HeldRuns& held, bool readAhead)
{
    const int words = MaskWords(x0, x1);
    if (form == ScanForm::Avx2 && expected > kPackedTransitionsPerWord * words && StreamsAlong(held, words))
        return PackedRowAndRunsAvx2(row, x0, x1, pos, expected, held);
    const int count
        = RowTransitions(form, row, x0, x1, pos, expected, held.out, held.streamed ? 0 : held.count / 2, readAhead);
    RunsOfTransitions(form, held.pos, held.count, held.y, held.x0, held.out, held.streamed, held.linesAhead);
    return count;
}

// Fewest transitions a word of the dense rows whose runs stored past the cache the wide form writes
// along the packing of the next row's mask: noise of 50 % (32) at 20 MP, one and three threads, 0.90 of
// the scan's time, checkerboard (64) 0.85 at 20 MP and 0.93 at 5 MP on one thread; noise of 10 %
// (about 12) gained nothing, and lost 8 % on three threads.
constexpr int kAlongTransitionsPerWordWide = 16;

int MaskTransitionsAndRuns(
    ScanForm form, const uint64_t* bits, int words, int width, uint16_t* pos, int expected, const HeldRuns& held)
{
    if (form == ScanForm::Wide && expected > kPackedTransitionsPerWord * words
        && StreamsRuns(held.count / 2, held.streamed) && held.count >= kAlongTransitionsPerWordWide * words)
        return expected >= kWholeTransitionsPerWord * words
            ? MaskTransitionsAndRunsAvx512<true>(bits, words, width, pos, held)
            : MaskTransitionsAndRunsAvx512<false>(bits, words, width, pos, held);
    const int count
        = MaskTransitions(form, bits, words, width, pos, expected, held.out, held.streamed ? 0 : held.count / 2);
    RunsOfTransitions(form, held.pos, held.count, held.y, held.x0, held.out, held.streamed);
    return count;
}

void FenceStreamedRuns()
{
    _mm_sfence();
}

bool SparseRowsFollow(ScanForm form, int transitions, int words)
{
    return form == ScanForm::Wide ? transitions <= words : form == ScanForm::Avx2 && 2 * transitions <= words;
}

void ScanSparseRows(ScanForm form, SparseRows& s, uint16_t* a, uint16_t* b)
{
    if (s.width <= 0 || s.width > kMaxTransitionWidth)
        return;
    if (form == ScanForm::Wide)
        SparseRowsWide(s, a, b);
    else if (form == ScanForm::Avx2)
        SparseRowsAvx2(s, a, b);
}

LyxRun* ScanRowDirect(ScanForm form, const uint8_t* row, int y, int x0, int x1, LyxRun* out, int expected)
{
    if (x1 - x0 > kMaxTransitionWidth)
        return ScanRow(row, y, x0, x1, out);
    uint16_t* pos = TransitionScratch(x0, x1);
    return RunsOfTransitions(form, pos, RowTransitions(form, row, x0, x1, pos, expected), y, x0, out);
}

int CountRow(const uint8_t* row, int x0, int x1)
{
    std::vector<uint64_t> bits(static_cast<size_t>(MaskWords(x0, x1)));
    return MaskRow(ChosenScanForm(), row, x0, x1, bits.data());
}

LyxRun* ScanRow(const uint8_t* row, int y, int x0, int x1, LyxRun* out)
{
    switch (ChosenScanForm()) {
    case ScanForm::Wide:
        return ScanRowWide(row, y, x0, x1, out);
    case ScanForm::Mask:
        return ScanRowMask(row, y, x0, x1, out);
    case ScanForm::Avx2:
        return ScanRowAvx2(row, y, x0, x1, out);
    default:
        return ScanRowPlain(row, y, x0, x1, out);
    }
}

LyxRun* ScanRowPlain(const uint8_t* row, int y, int x0, int x1, LyxRun* out)
{
    return RowThroughMask(ScanForm::Plain, RunsOfMaskPlain, row, y, x0, x1, out);
}

LyxRun* ScanRowAvx2(const uint8_t* row, int y, int x0, int x1, LyxRun* out)
{
    return RowThroughMask(ScanForm::Avx2, RunsOfMaskAvx2, row, y, x0, x1, out);
}

LyxRun* ScanRowMask(const uint8_t* row, int y, int x0, int x1, LyxRun* out)
{
    return RowThroughMask(ScanForm::Mask, RunsOfMaskBmi, row, y, x0, x1, out);
}

LyxRun* ScanRowWide(const uint8_t* row, int y, int x0, int x1, LyxRun* out)
{
    return RowThroughMask(ScanForm::Wide, RunsOfMaskWide, row, y, x0, x1, out);
}

LyxRun* ScanRowAhead(const uint8_t* row, int y, int x0, int x1, LyxRun* out)
{
    std::vector<uint64_t> bits(static_cast<size_t>(MaskWords(x0, x1)));
    const int n = MaskRow(ScanForm::Wide, row, x0, x1, bits.data());
    return RunsOfMaskAhead(
        bits.data(), static_cast<int>(bits.size()), y, x0, out, n >= 16 * static_cast<int>(bits.size()));
}

} // namespace rlc
