// SSE4.1 unpackers and the choice of kernel width: a byte shuffle puts each sample's bytes in a 16-bit lane,
// shifts and masks finish it.
#include "unpack_simd.h"

#include "simd_support.h"
#include "unpack_avx2.h"
#include "unpack_avx512.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <immintrin.h>
#include <unistd.h>

namespace lyx::imgtool::simd {
namespace {

std::atomic<Level> g_cap { Level::Avx512 };

// A frame's byte stores bypass the caches from 4 MiB of output on, or from a quarter of the shared cache where that is
// less (the C library's memcpy streams from there), unless the shared cache holds its source and output and it is
// spread over two threads or more. Median ratios to a memcpy at 2448x2048 (13-14 MB of source and output, 32 MiB of
// shared cache), plain against streamed: 1.36-1.63 against 1.55-2.12 on two threads, 1.07-1.25 against 1.17-1.47 on
// four, 1.32-1.51 against 1.34-2.09 on eight, 1.31-1.42 against 1.64-1.99 on fifteen (each pair warm, the plain
// stores landing in the shared cache the source is read from); on one thread streamed (1.05-1.25 against 1.13-1.48).
// At 5472x3648 (45-55 MB) streamed ones won on every thread count (0.72-1.17 against 1.08-1.74).
constexpr std::uint64_t kStreamFrom = std::uint64_t { 4 } << 20;
// The colour conversions' stores stay plain up to this many threads whatever the frame.
constexpr unsigned kPlainThreadsTo = 4;

// The size of the cache the first processor shares with the others, as the kernel reports it (the C library's figure
// is the whole package's on some virtual machines), or the C library's where the kernel gives none.
std::uint64_t machine_shared_cache()
{
    std::uint64_t bytes = 0;
    if (std::FILE* f = std::fopen("/sys/devices/system/cpu/cpu0/cache/index3/size", "r")) {
        unsigned long long size = 0;
        char unit = 0;
        if (std::fscanf(f, "%llu%c", &size, &unit) >= 1 && size < (1ull << 40))
            bytes = size << (unit == 'K' ? 10 : unit == 'M' ? 20 : unit == 'G' ? 30 : 0);
        std::fclose(f);
    }
    if (bytes == 0) {
        const long l3 = sysconf(_SC_LEVEL3_CACHE_SIZE);
        bytes = l3 > 0 ? static_cast<std::uint64_t>(l3) : 0;
    }
    return bytes;
}

std::uint64_t default_stream_threshold()
{
    const std::uint64_t l3 = machine_shared_cache();
    return l3 > 0 ? std::min(l3 / 4, kStreamFrom) : kStreamFrom;
}

std::atomic<std::uint64_t>& stream_threshold_value()
{
    static std::atomic<std::uint64_t> bytes { default_stream_threshold() };
    return bytes;
}

std::atomic<std::uint64_t>& shared_cache_value()
{
    static std::atomic<std::uint64_t> bytes { machine_shared_cache() };
    return bytes;
}

// 6-9 MB of source at 2448x2048 come from the shared cache when the frame is reused, 25-35 MB at 5472x3648 from memory.
constexpr std::uint64_t kMemorySourceFrom = std::uint64_t { 16 } << 20;

std::atomic<std::uint64_t> g_memory_source_from { kMemorySourceFrom };

// Eight sample values (depth bits each) from the bytes at p.
// LSB-first samples left-aligned in their 16-bit lanes (bits above the sample shifted out).
template <unsigned Depth> LYX_SSE41 inline __m128i aligned8(const std::uint8_t* p)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    if constexpr (Depth == 10) {
        // Sample j starts at bit 10j: bytes 10j/8 and the next, shifted by 0, 2, 4, 6.
        const __m128i w = _mm_shuffle_epi8(v, _mm_setr_epi8(0, 1, 1, 2, 2, 3, 3, 4, 5, 6, 6, 7, 7, 8, 8, 9));
        return _mm_mullo_epi16(w, _mm_setr_epi16(64, 16, 4, 1, 64, 16, 4, 1));
    } else if constexpr (Depth == 14) {
        // Sample j ends the 16 bits from bit 14j - 2, which span three bytes: the word at their first byte moved
        // down by where they start in it (6, 4, 2; a start on a byte is taken as 8 into the byte before), joined
        // with the next word moved up by 8 less that.
        const __m128i a = _mm_shuffle_epi8(v, _mm_setr_epi8(-1, 0, 1, 2, 3, 4, 4, 5, 6, 7, 8, 9, 10, 11, 11, 12));
        const __m128i b = _mm_shuffle_epi8(v, _mm_setr_epi8(0, 1, 2, 3, 4, 5, 5, 6, 7, 8, 9, 10, 11, 12, 12, 13));
        return _mm_or_si128(_mm_mulhi_epu16(a, _mm_setr_epi16(1024, 4096, 16384, 256, 1024, 4096, 16384, 256)),
            _mm_mullo_epi16(b, _mm_setr_epi16(4, 16, 64, 1, 4, 16, 64, 1)));
    } else {
        // Sample j starts at bit 12j: shifts 0 and 4.
        const __m128i w = _mm_shuffle_epi8(v, _mm_setr_epi8(0, 1, 1, 2, 3, 4, 4, 5, 6, 7, 7, 8, 9, 10, 10, 11));
        return _mm_mullo_epi16(w, _mm_setr_epi16(16, 1, 16, 1, 16, 1, 16, 1));
    }
}

template <bool GigE, unsigned Depth> LYX_SSE41 inline __m128i samples8(const std::uint8_t* p)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    if constexpr (GigE) {
        // Even lanes (b1, b0), odd lanes (b1, b2) of each 3-byte group.
        const __m128i w = _mm_shuffle_epi8(v, _mm_setr_epi8(1, 0, 1, 2, 4, 3, 4, 5, 7, 6, 7, 8, 10, 9, 10, 11));
        constexpr int k = Depth - 8;
        const __m128i mask = _mm_set1_epi16((1 << k) - 1);
        const __m128i top = _mm_and_si128(_mm_srli_epi16(w, 8 - k), _mm_set1_epi16(static_cast<short>(0xFF << k)));
        const __m128i low = _mm_blend_epi16(_mm_and_si128(w, mask), _mm_and_si128(_mm_srli_epi16(w, 4), mask), 0xAA);
        return _mm_or_si128(top, low);
    } else {
        return _mm_srli_epi16(aligned8<Depth>(p), 16 - Depth);
    }
}

// Eight 8-bit results, each in the low byte of a 16-bit lane with a zero high byte. The LSB-first packings take each
// result as the high half of a product, masked: a multiply and a logic instruction, where a low product and its shift
// would both take a shuffle pipe's shift.
template <bool GigE, unsigned Depth, bool High> LYX_SSE41 inline __m128i low_bytes8(const std::uint8_t* p)
{
    const __m128i byte = _mm_set1_epi16(0xFF);
    if constexpr (Depth == 14) {
        // The 8 bits wanted start at bit 14j (+6 for the top bits): the word holding them, moved down to them. Top
        // bits that start a byte are the high byte of the word ending in it; low bits that start one are that byte,
        // put in a high byte.
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i w = High
            ? _mm_shuffle_epi8(v, _mm_setr_epi8(0, 1, 2, 3, 4, 5, 5, 6, 7, 8, 9, 10, 11, 12, 12, 13))
            : _mm_shuffle_epi8(v, _mm_setr_epi8(-1, 0, 1, 2, 3, 4, 5, 6, -1, 7, 8, 9, 10, 11, 12, 13));
        const __m128i down = High ? _mm_setr_epi16(1024, 4096, 16384, 256, 1024, 4096, 16384, 256)
                                  : _mm_setr_epi16(256, 1024, 4096, 16384, 256, 1024, 4096, 16384);
        return _mm_and_si128(_mm_mulhi_epu16(w, down), byte);
    } else if constexpr (!GigE && High) {
        // The top 8 bits of sample j start 2j + 2 (10 bits) or 4j % 8 + 4 (12 bits) bits into its word.
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        if constexpr (Depth == 10) {
            const __m128i w = _mm_shuffle_epi8(v, _mm_setr_epi8(0, 1, 1, 2, 2, 3, 3, 4, 5, 6, 6, 7, 7, 8, 8, 9));
            return _mm_and_si128(
                _mm_mulhi_epu16(w, _mm_setr_epi16(16384, 4096, 1024, 256, 16384, 4096, 1024, 256)), byte);
        } else {
            const __m128i w = _mm_shuffle_epi8(v, _mm_setr_epi8(0, 1, 1, 2, 3, 4, 4, 5, 6, 7, 7, 8, 9, 10, 10, 11));
            return _mm_and_si128(_mm_mulhi_epu16(w, _mm_setr_epi16(4096, 256, 4096, 256, 4096, 256, 4096, 256)), byte);
        }
    } else {
        const __m128i s = samples8<GigE, Depth>(p);
        return High ? _mm_srli_epi16(s, Depth - 8) : _mm_and_si128(s, byte);
    }
}

// Sixteen results for bytes from the bytes of 16 samples at p; reads 16 bytes from bytes8 on.
template <bool GigE, unsigned Depth, bool High> LYX_SSE41 inline __m128i step16(const std::uint8_t* p)
{
    constexpr unsigned bytes8 = GigE ? 12 : Depth;
    if constexpr (GigE && High) {
        // The top bits of GigE samples are whole bytes 0 and 2 of each group: each half's picks land in their own
        // half of the result, a word blend (any vector pipe) joins them.
        const __m128i a = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)),
            _mm_setr_epi8(0, 2, 3, 5, 6, 8, 9, 11, -1, -1, -1, -1, -1, -1, -1, -1));
        const __m128i b = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + bytes8)),
            _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, 0, 2, 3, 5, 6, 8, 9, 11));
        return _mm_blend_epi16(a, b, 0xF0);
    } else {
        return _mm_packus_epi16(low_bytes8<GigE, Depth, High>(p), low_bytes8<GigE, Depth, High>(p + bytes8));
    }
}

// `steps` steps of 16 samples from p into out (16-byte aligned), two a turn with one request for the source 4 KiB
// ahead (a turn's source is about a cache line); Stream: stores that bypass the caches.
template <bool GigE, unsigned Depth, bool High, bool Stream>
LYX_SSE41 void aligned_steps(const std::uint8_t* p, std::uint64_t steps, std::uint8_t* out)
{
    constexpr unsigned bytes8 = GigE ? 12 : Depth;
    for (std::uint64_t k = 0; k < steps; k += 2) {
        const std::uint8_t* q = p + 2 * k * bytes8;
        prefetch_ahead(q);
        const __m128i r0 = step16<GigE, Depth, High>(q);
        if constexpr (Stream)
            _mm_stream_si128(reinterpret_cast<__m128i*>(out + 16 * k), r0);
        else
            _mm_store_si128(reinterpret_cast<__m128i*>(out + 16 * k), r0);
        if (k + 1 < steps) {
            const __m128i r1 = step16<GigE, Depth, High>(q + 2 * bytes8);
            if constexpr (Stream)
                _mm_stream_si128(reinterpret_cast<__m128i*>(out + 16 * k + 16), r1);
            else
                _mm_store_si128(reinterpret_cast<__m128i*>(out + 16 * k + 16), r1);
        }
    }
}

// A cached frame on one thread, as the 256-bit loop splits it: its first three quarters of output lines streamed, the
// last quarter plain, three lines of the one and one of the other a turn, each stream asking for its source 1 KiB
// ahead. Forced on Zen 3 at 2448x2048, that measured 5-20 % faster than all of them streamed, the GigE packings most.
template <bool GigE, unsigned Depth, bool High, bool Stream>
LYX_SSE41 inline void line64(const std::uint8_t* p, std::uint8_t* out)
{
    constexpr unsigned bytes8 = GigE ? 12 : Depth;
    _mm_prefetch(reinterpret_cast<const char*>(p) + 1024, _MM_HINT_T0);
    _mm_prefetch(reinterpret_cast<const char*>(p) + 1024 + 64, _MM_HINT_T0);
    for (unsigned j = 0; j < 4; ++j) {
        const __m128i r = step16<GigE, Depth, High>(p + 2 * j * bytes8);
        if constexpr (Stream)
            _mm_stream_si128(reinterpret_cast<__m128i*>(out + 16 * j), r);
        else
            _mm_store_si128(reinterpret_cast<__m128i*>(out + 16 * j), r);
    }
}

// `steps` steps of 16 samples from p into out (64-byte aligned), the lines split as above; the steps past the last
// whole turn plain.
template <bool GigE, unsigned Depth, bool High>
LYX_SSE41 void split_steps(const std::uint8_t* p, std::uint64_t steps, std::uint8_t* out)
{
    constexpr unsigned bytes8 = GigE ? 12 : Depth;
    constexpr std::uint64_t line_bytes = 8 * bytes8; // source of one output line
    const std::uint64_t turns = steps / 4 / 4;
    const std::uint8_t* a = p;
    const std::uint8_t* b = p + 3 * turns * line_bytes;
    for (std::uint64_t t = 0; t < turns; ++t) {
        std::uint8_t* o = out + 3 * 64 * t;
        line64<GigE, Depth, High, true>(a, o);
        line64<GigE, Depth, High, true>(a + line_bytes, o + 64);
        line64<GigE, Depth, High, true>(a + 2 * line_bytes, o + 128);
        line64<GigE, Depth, High, false>(b, out + 64 * (3 * turns + t));
        a += 3 * line_bytes;
        b += line_bytes;
    }
    for (std::uint64_t k = 16 * turns; k < steps; ++k)
        _mm_store_si128(reinterpret_cast<__m128i*>(out + 16 * k), step16<GigE, Depth, High>(p + 2 * k * bytes8));
}

// Unpacks from sample `start` (a multiple of 8) on; returns the samples written. stream: byte stores that bypass the
// caches where the output is 8-byte aligned, fenced before the return; split: only some of them, as split_steps does.
template <bool GigE, unsigned Depth, bool High, class Out>
LYX_SSE41 std::uint64_t run(
    const std::uint8_t* src, std::uint64_t samples, Out* dst, std::uint64_t start, bool stream, bool split)
{
    constexpr unsigned bytes8 = GigE ? 12 : Depth; // bytes of 8 samples
    const std::uint64_t total = whole_group_bytes(GigE, Depth, samples);
    std::uint64_t i = start;
    if constexpr (sizeof(Out) == 1) {
        // Sixteen samples per store for bytes; the last load of a step reads bytes8 + 16 bytes from its start.
        const std::uint64_t steps
            = total >= bytes8 + 16 ? std::min((total - bytes8 - 16) / (2 * bytes8) + 1, samples / 16) : 0;
        std::uint64_t k = start / 16;
        // The stores line up with the output's 16-byte boundaries (streamed ones need it, plain ones then never
        // split a cache line): one unaligned step first unless the step at k starts on one. Where the output is
        // not 8-byte aligned no step does, and all the stores stay unaligned.
        const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(dst + 16 * k);
        if (at % 8 == 0 && k < steps) {
            std::uint64_t from = 16 * k;
            if (at % 16 != 0) {
                _mm_storeu_si128(
                    reinterpret_cast<__m128i*>(dst + from), step16<GigE, Depth, High>(src + from / 8 * bytes8));
                from += 8;
            }
            // Steps of 16 from `from` (a multiple of 8) while the last load stays in the data.
            const std::uint64_t at_src = from / 8 * bytes8;
            std::uint64_t left = total >= at_src + bytes8 + 16 && samples >= from + 16
                ? std::min((total - at_src - bytes8 - 16) / (2 * bytes8) + 1, (samples - from) / 16)
                : 0;
            if (stream && split) {
                // Plain steps up to the output's first whole line.
                for (; reinterpret_cast<std::uintptr_t>(dst + from) % 64 != 0 && left > 0; from += 16, --left)
                    _mm_store_si128(
                        reinterpret_cast<__m128i*>(dst + from), step16<GigE, Depth, High>(src + from / 8 * bytes8));
                split_steps<GigE, Depth, High>(src + from / 8 * bytes8, left, dst + from);
                _mm_sfence();
            } else if (stream) {
                aligned_steps<GigE, Depth, High, true>(src + at_src, left, dst + from);
                _mm_sfence();
            } else {
                aligned_steps<GigE, Depth, High, false>(src + at_src, left, dst + from);
            }
            i = std::max(i, std::max(from + 16 * left, 16 * k + 16));
        } else {
            for (; k < steps; ++k) {
                const std::uint8_t* p = src + k * 2 * bytes8;
                prefetch_ahead(p);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 16 * k), step16<GigE, Depth, High>(p));
            }
            i = std::max(i, 16 * steps);
        }
    }
    // Eight samples per step from i on; a step reads 16 bytes from its start.
    const std::uint64_t last = total >= 16 ? std::min((total - 16) / bytes8 + 1, samples / 8) : 0;
    for (std::uint64_t k = i / 8; k < last; ++k) {
        prefetch_ahead(src + k * bytes8);
        if constexpr (sizeof(Out) == 2) {
            __m128i s = samples8<GigE, Depth>(src + k * bytes8);
            if constexpr (High)
                s = _mm_slli_epi16(s, 16 - Depth);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 8 * k), s);
        } else {
            const __m128i s = low_bytes8<GigE, Depth, High>(src + k * bytes8);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + 8 * k), _mm_packus_epi16(s, s));
        }
    }
    return std::max(i, 8 * last);
}

template <class Out>
std::uint64_t pick(
    bool gige, unsigned depth, const std::uint8_t* src, std::uint64_t n, Out* dst, bool high, Frame frame)
{
    const std::uint64_t samples = std::max(frame.samples, n);
    const Level level = unpack_level();
    if (level == Level::Scalar)
        return 0;
    // The 512-bit kernels do the whole of their packings (to bytes) at every size; the 256-bit loop leaves its tail to
    // the 128-bit one.
    std::uint64_t start = 0;
    bool stream = false, split = false;
    if constexpr (sizeof(Out) == 1) {
        const std::uint64_t source_bytes = whole_group_bytes(gige, depth, samples);
        stream = stream_stores(source_bytes, samples, frame.threads);
        const bool memory_source = source_bytes >= memory_source_threshold();
        split = !memory_source && frame.threads == 1 && amd_cores();
        if (level >= Level::Avx512)
            return avx512::unpack_wide(gige, depth, src, n, dst, high, stream, split);
        if (level >= Level::Avx2)
            start = avx2::unpack_wide(gige, depth, src, n, dst, high, stream, memory_source, frame.threads == 1);
    } else if (level >= Level::Avx2) {
        start = avx2::unpack_wide(gige, depth, src, n, dst, high);
    }
    return select_kernel(gige, depth, high, [&]<bool GigE, unsigned Depth, bool High>() {
        return run<GigE, Depth, High>(src, n, dst, start, stream, split);
    });
}

} // namespace

std::uint64_t unpack_bulk(bool gige, unsigned depth, const std::uint8_t* src, std::uint64_t samples, std::uint8_t* dst,
    bool high, Frame frame)
{
    return pick(gige, depth, src, samples, dst, high, frame);
}

std::uint64_t unpack_bulk(bool gige, unsigned depth, const std::uint8_t* src, std::uint64_t samples, std::uint16_t* dst,
    bool high, Frame frame)
{
    return pick(gige, depth, src, samples, dst, high, frame);
}

Level unpack_level()
{
    const Level best = !have_sse41() ? Level::Scalar
        : !have_avx2()               ? Level::Sse41
        : have_avx512()              ? Level::Avx512
                                     : Level::Avx2;
    return std::min(best, g_cap.load(std::memory_order_relaxed));
}

void cap_unpack_level(Level cap)
{
    g_cap.store(cap, std::memory_order_relaxed);
}

std::uint64_t stream_threshold()
{
    return stream_threshold_value().load(std::memory_order_relaxed);
}

void set_stream_threshold(std::uint64_t bytes)
{
    stream_threshold_value().store(bytes, std::memory_order_relaxed);
}

void reset_stream_threshold()
{
    set_stream_threshold(default_stream_threshold());
}

bool streams(std::uint64_t source_bytes, std::uint64_t out_bytes, unsigned threads, std::uint64_t from,
    std::uint64_t shared_cache)
{
    if (out_bytes < from)
        return false;
    const bool cached = shared_cache > 0 && source_bytes + out_bytes <= shared_cache;
    return !cached || threads < 2;
}

bool stream_stores(std::uint64_t source_bytes, std::uint64_t out_bytes, unsigned threads)
{
    return streams(
        source_bytes, out_bytes, threads, stream_threshold(), shared_cache_value().load(std::memory_order_relaxed));
}

bool stream_past_cache(std::uint64_t source_bytes, std::uint64_t out_bytes, unsigned threads)
{
    if (out_bytes < stream_threshold() || threads <= kPlainThreadsTo)
        return false;
    const std::uint64_t shared_cache = shared_cache_value().load(std::memory_order_relaxed);
    return shared_cache == 0 || source_bytes + out_bytes > shared_cache;
}

void set_shared_cache_bytes(std::uint64_t bytes)
{
    shared_cache_value().store(bytes > 0 ? bytes : machine_shared_cache(), std::memory_order_relaxed);
}

std::uint64_t memory_source_threshold()
{
    return g_memory_source_from.load(std::memory_order_relaxed);
}

void set_memory_source_threshold(std::uint64_t bytes)
{
    g_memory_source_from.store(bytes, std::memory_order_relaxed);
}

void reset_memory_source_threshold()
{
    set_memory_source_threshold(kMemorySourceFrom);
}

} // namespace lyx::imgtool::simd
