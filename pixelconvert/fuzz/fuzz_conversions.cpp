// Differential fuzz target of every pixel conversion: each entry at every kernel width, store kind and thread count
// against the scalar code or a small model, in exact-size buffers at any alignment; hostile sizes through the public
// calls must be refused.
#include "bayer_simd.h"
#include "lyx/imgtool/CImgTool.h"
#include "lyx/imgtool/bayer.h"
#include "lyx/imgtool/image_tool_ex.h"
#include "lyx/imgtool/pixel_formats.h"
#include "lyx/imgtool/trans_image.h"
#include "lyx/imgtool/unpack.h"
#include "lyx/imgtool/yuv.h"
#include "lyx/pixelconvert/convert.h"
#include "reference_kernels.h"
#include "unpack_simd.h"
#include "yuv_simd.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <immintrin.h>
#include <limits>
#include <new>
#include <optional>
#include <sanitizer/asan_interface.h>
#include <tbb/task_arena.h>
#include <vector>

namespace {

namespace it = lyx::imgtool;
namespace simd = lyx::imgtool::simd;
namespace pc = lyx::pixelconvert;
namespace ref = fuzz_reference;
using Bytes = std::vector<std::uint8_t>;

// Output buffers hold this byte before each call, so a byte still equal to it counts as untouched.
// A kernel that wrote 0xA5 itself looks the same, which is why the checks compare against a model
// and not against this value alone.
constexpr std::uint8_t kFill = 0xA5;

// Ends the process by abort, so the fuzzer keeps the input that led here. What the three numbers
// mean depends on the call: an offset, a size, a format code or a kernel level.
[[noreturn]] void fail(const char* what, unsigned entry, std::uint64_t a, std::uint64_t b, std::uint64_t c)
{
    std::fprintf(stderr, "conversion fault: %s (entry %u, %llu, %llu, %llu)\n", what, entry,
        static_cast<unsigned long long>(a), static_cast<unsigned long long>(b), static_cast<unsigned long long>(c));
    std::abort();
}

// The input read as a little header and then sample bytes; a short input reads as zeros.
struct Reader {
    const std::uint8_t* p;
    std::size_t n;
    // Moves only while bytes remain and so stops at `n`; `samples` compares the two to see whether
    // the input is used up.
    std::size_t at = 0;
    std::uint8_t u8() { return at < n ? p[at++] : 0; }
    std::uint16_t u16() { return static_cast<std::uint16_t>(u8() | (u8() << 8)); }
    std::uint64_t u64()
    {
        // One byte is read per turn, lowest first, so the order is fixed: an input that ends after
        // 01 02 gives 0x0201.
        std::uint64_t v = 0;
        for (int k = 0; k < 8; ++k)
            v |= std::uint64_t { u8() } << (8 * k);
        return v;
    }
};

// `size` bytes at `offset` past a 64-byte boundary in a heap block that ends with them: any access past the end or
// into the poisoned bytes before the start shows under the address sanitizer.
class Exact {
public:
    // Only the offset modulo 64 counts, so 70 places the data 6 bytes past the boundary. The data
    // is filled at once, which gives bytes that `fill` does not reach a known value.
    Exact(std::size_t size, unsigned offset, std::uint8_t fill = kFill)
        : m_offset(offset % 64)
        , m_size(size)
    {
        // The block itself starts on a 64-byte boundary, so the alignment of `m_data` is exactly
        // `m_offset`, whatever the allocator would otherwise hand out.
        m_base = static_cast<std::uint8_t*>(::operator new (m_offset + m_size + 1, std::align_val_t { 64 }));
        m_data = m_base + m_offset;
        if (m_size > 0)
            std::memset(m_data, fill, m_size);
        // The extra byte keeps a zero-size buffer a distinct, poisoned place.
        ASAN_POISON_MEMORY_REGION(m_base, m_offset);
        ASAN_POISON_MEMORY_REGION(m_data + m_size, 1);
    }
    ~Exact()
    {
        // The marks set by hand in the constructor are lifted over the whole block before it goes
        // back to the allocator. The delete must name the same alignment as the new.
        ASAN_UNPOISON_MEMORY_REGION(m_base, m_offset + m_size + 1);
        ::operator delete (m_base, std::align_val_t { 64 });
    }
    // The object owns its block, and a copy would free it a second time.
    Exact(const Exact&) = delete;
    Exact& operator=(const Exact&) = delete;

    std::uint8_t* data() { return m_data; }
    std::size_t size() const { return m_size; }
    // A copy, so that the result outlives the buffer: the runs return it in an `Outcome` while the
    // `Exact` is destroyed.
    Bytes bytes() const { return Bytes(m_data, m_data + m_size); }
    // Copies the shorter of the two lengths. Sample bytes longer than the buffer are cut off, and
    // where they are shorter the rest of the buffer keeps its fill value. Empty vectors are
    // skipped, since their data pointer may be null.
    void fill(const Bytes& b)
    {
        if (!b.empty() && m_size > 0)
            std::memcpy(m_data, b.data(), std::min(b.size(), m_size));
    }

private:
    std::size_t m_offset;
    std::size_t m_size;
    std::uint8_t* m_base;
    std::uint8_t* m_data;
};

// One way of running the kernels: the widest kernels allowed, the threads of the arena, streamed stores or not, and
// whether the unpackers take the source to come from memory.
struct Run {
    // Index into the three tables below, so each of them needs an entry for every level.
    unsigned level; // 0 scalar, 1 SSE4.1, 2 AVX2, 3 AVX-512
    unsigned threads;
    bool stream;
    bool memory_source;
};

constexpr simd::Level kUnpackLevels[]
    = { simd::Level::Scalar, simd::Level::Sse41, simd::Level::Avx2, simd::Level::Avx512 };
// Levels 1 and 2 both cap the YUV kernels at 128 bits; only the unpack and demosaic kernels change
// between those two runs.
constexpr unsigned kYuvBits[] = { 0, 128, 128, 512 };
constexpr unsigned kDemosaicBits[] = { 0, 128, 256, 512 };

// Sets all the kernel switches and then runs `f` in an arena of the wanted size. The switches are
// not put back on return, so every run sets all five again and does not depend on what the last
// one left.
template <class F> void under(const Run& r, F&& f)
{
    simd::cap_unpack_level(kUnpackLevels[r.level]);
    simd::cap_yuv_bits(kYuvBits[r.level]);
    simd::cap_demosaic_bits(kDemosaicBits[r.level]);
    // Each threshold goes to one end of its range, 0 or the maximum, so that the flag decides the
    // path and not the size of the frame, which is small in most cases.
    simd::set_stream_threshold(r.stream ? 0 : std::numeric_limits<std::uint64_t>::max());
    simd::set_memory_source_threshold(r.memory_source ? 0 : std::numeric_limits<std::uint64_t>::max());
    tbb::task_arena arena(static_cast<int>(r.threads));
    arena.execute(f);
    // Streamed stores are weakly ordered; the fence puts those of this thread ahead of any store
    // that follows.
    _mm_sfence();
}

// What one run gives: whether the entry answered success, and every byte of its output buffer.
struct Outcome {
    bool ok = false;
    Bytes out;
    // Compares the answer as well as the bytes, so two runs that wrote the same but disagree on
    // success still count as different.
    bool operator==(const Outcome&) const = default;
};

// One decoded input. What `choice` and `extra` select is up to each entry. Of `flags`, bits 0 to 2
// are options of the entry, bit 3 asks for streamed stores, bit 4 for the memory-source path, and
// bits 5 to 7 give the thread count.
struct Case {
    unsigned entry;
    std::uint8_t choice, extra, flags;
    std::uint64_t w, h;
    unsigned src_offset, dst_offset;
    Bytes data; // at least as long as any source the case needs
    bool flag(int bit) const { return (flags >> bit) & 1; }
    // Gives 1 to 6 threads. The three top bits hold 0 to 7, and 6 and 7 wrap round: 0xE0 gives 7,
    // then 7 % 6 = 1, so 2 threads.
    unsigned threads() const { return 1 + (flags >> 5) % 6; }
};

// Runs the entry once plainly (scalar, one thread, plain stores) and at every kernel width under the case's threads
// and stores; every run must give the plain one's outcome. Returns the plain outcome for the models.
Outcome differential(const Case& c, const std::function<Outcome()>& entry)
{
    // `entry` is called four times in all, so it must build its own output buffer on each call and
    // leave the shared source unchanged; otherwise a later run would start from an earlier one's
    // result.
    Outcome plain;
    under({ 0, 1, false, false }, [&] { plain = entry(); });
    for (unsigned level = 1; level < 4; ++level) {
        Outcome got;
        under({ level, c.threads(), c.flag(3), c.flag(4) }, [&] { got = entry(); });
        if (!(got == plain)) {
            // Finds the first differing byte for the report. If only the answer or the length
            // differs, this ends at the shorter length.
            std::size_t at = 0;
            while (at < std::min(got.out.size(), plain.out.size()) && got.out[at] == plain.out[at])
                ++at;
            // Width and height share one number to fit the three values of `fail`: 300 x 5 is
            // printed as 300000005.
            fail("kernel width differs from the scalar code", c.entry, level, at, c.w * 1000000 + c.h);
        }
    }
    return plain;
}

void expect_equal(const Case& c, const Bytes& got, const Bytes& want, const char* what)
{
    if (got == want)
        return;
    // The offset reported is in bytes, also where the samples are 16 bits wide.
    std::size_t at = 0;
    while (at < std::min(got.size(), want.size()) && got[at] == want[at])
        ++at;
    fail(what, c.entry, at, c.w, c.h);
}

// ----- kernels of the camera layer's library, called directly -----

struct Packing {
    it::Layout layout;
    const char* name;
};
// Indexed by a byte of the input, so a saved input replays the same case only while the order
// stays the same. The same holds for the other selection tables here.
constexpr it::Layout kLayouts[] = { it::Layout::Byte, it::Layout::Cont16, it::Layout::GigE, it::Layout::LsbP,
    it::Layout::Nib4, it::Layout::Yuyv422 };

// Bytes of the whole groups in `n` pixels. The GigE case divides before it multiplies, so an odd
// last pixel gets no bytes: 5 pixels give 5 / 2 * 3 = 6. An unpacker that reads on for that pixel
// runs into the poisoned byte after the source.
std::uint64_t whole_group_bytes(it::Layout layout, unsigned depth, std::uint64_t n)
{
    switch (layout) {
    case it::Layout::Byte:
        return n;
    case it::Layout::Cont16:
        return 2 * n;
    case it::Layout::GigE:
        return n / 2 * 3;
    case it::Layout::LsbP:
        return simd::whole_group_bytes(false, depth, n);
    default:
        return 2 * n;
    }
}

template <class Out> void unpack_case(const Case& c)
{
    const it::Layout layout = kLayouts[c.choice % std::size(kLayouts)];
    // Runs from 0 to 17, so many pairs of layout and depth have no unpacker and the refusal is
    // tested along with the conversion.
    const unsigned depth = c.extra % 18;
    const std::uint64_t n = c.w * c.h;
    const bool valid = it::can_unpack(layout, depth);
    // A packing without an unpacker gets an empty source, so even one byte read before the refusal
    // hits poison.
    const std::uint64_t src_bytes = valid ? whole_group_bytes(layout, depth, n) : 0;
    const it::Bits bits = c.flag(0) ? it::Bits::High : it::Bits::Low;
    const bool be = c.flag(1);
    Exact src(src_bytes, c.src_offset);
    src.fill(c.data);
    const Outcome plain = differential(c, [&] {
        // The offset is rounded down to a multiple of the sample size, because the buffer is used
        // as an array of `Out`: with 16-bit samples 5 becomes 4. The source is plain bytes and
        // keeps any offset.
        Exact dst(n * sizeof(Out), c.dst_offset & ~unsigned { sizeof(Out) - 1 });
        const bool ok = it::unpack(layout, depth, src.data(), n, reinterpret_cast<Out*>(dst.data()), bits, be);
        return Outcome { ok, dst.bytes() };
    });
    // Checked in both directions: `can_unpack` and `unpack` must agree on which packings exist.
    if (plain.ok != valid)
        fail("unpack answered for a packing it has no unpacker for, or refused one it has", c.entry, depth, 0, 0);
    // The expected output starts with the same fill as the real one. Pixels that neither side
    // writes then compare equal, and a refused call is expected to leave every byte as it was.
    std::vector<Out> want(n);
    if (n > 0)
        std::memset(want.data(), kFill, n * sizeof(Out));
    if (valid)
        ref::unpack(layout, depth, src.data(), n, want.data(), bits, be);
    // The samples are compared as raw bytes, so one comparison serves both output widths.
    const auto* w = reinterpret_cast<const std::uint8_t*>(want.data());
    expect_equal(c, plain.out, Bytes(w, w + n * sizeof(Out)), "unpack differs from the packing rule");
}

constexpr it::Layout kYuvPacks[]
    = { it::Layout::Uyv444, it::Layout::Yuyv422, it::Layout::Uyvy422, it::Layout::Uyyvyy411 };
const it::YuvTable* const kTables[]
    = { &it::g_yuvTab, &it::g_ycbcrTab, &it::g_ycbcrTab601, &it::g_ycbcrTab709, &it::g_ycbcrTab2020 };

void yuv_case(const Case& c)
{
    const it::Layout pack = kYuvPacks[c.choice % 4];
    const it::YuvTable& table = *kTables[c.extra % 5];
    const bool yuv_green = c.flag(0);
    const it::Order order = c.flag(1) ? it::Order::Rgb : it::Order::Bgr;
    const std::uint64_t n = c.w * c.h;
    const ref::YuvPack p = ref::yuv_pack(pack);
    // Whole groups only: with 2 pixels in 4 bytes, 7 pixels give 7 / 2 * 4 = 12 bytes. The last
    // pixel has no source, and reading for it would pass the end.
    Exact src(n / p.pixels * p.bytes, c.src_offset);
    src.fill(c.data);
    const Outcome plain = differential(c, [&] {
        Exact dst(3 * n, c.dst_offset);
        const bool ok = it::yuv_to_colour8(
            pack, table, yuv_green ? it::GreenIndex::Yuv : it::GreenIndex::YCbCr, src.data(), n, dst.data(), order);
        return Outcome { ok, dst.bytes() };
    });
    // Filled like the real output, so pixels after the last whole group must stay untouched in
    // both.
    Bytes want(3 * n, kFill);
    ref::yuv(pack, table, yuv_green, src.data(), n, want.data(), order == it::Order::Bgr);
    // All four packings have a converter, so a refusal is a failure at any size, an empty frame
    // included.
    if (!plain.ok)
        fail("a YUV packing was refused", c.entry, 0, 0, 0);
    expect_equal(c, plain.out, want, "YUV differs from the pixel equations");
}

// The position in this array is also the order number given to the reference demosaic, and it
// equals the pattern's code minus 0x01080008 where codes are used. The order here must therefore
// match that numbering.
constexpr it::Colour kBayers[] = { it::Colour::BayerGR, it::Colour::BayerRG, it::Colour::BayerGB, it::Colour::BayerBG };

template <class T> void demosaic_case(const Case& c)
{
    const int order = c.choice % 4;
    const int variant = c.extra % 4; // 3: no variant, which goes bilinear
    const bool bgr = c.flag(1);
    const std::size_t w = c.w, h = c.h;
    // Both buffers are used as arrays of `T`, so their offsets are rounded down to the alignment
    // of a sample.
    Exact src(w * h * sizeof(T), c.src_offset & ~std::size_t { sizeof(T) - 1 });
    src.fill(c.data);
    const auto* s = reinterpret_cast<const T*>(src.data());
    const Outcome plain = differential(c, [&] {
        Exact dst(3 * w * h * sizeof(T), c.dst_offset & ~std::size_t { sizeof(T) - 1 });
        const bool ok = it::demosaic(kBayers[order], s, w, h, reinterpret_cast<T*>(dst.data()),
            bgr ? it::Order::Bgr : it::Order::Rgb, static_cast<it::Demosaic>(variant));
        return Outcome { ok, dst.bytes() };
    });
    // The size rule: both sides even and at least 4. So 6 x 4 is converted, while 5 x 4 and 2 x 8
    // are refused.
    const bool valid = w >= 4 && h >= 4 && w % 2 == 0 && h % 2 == 0;
    if (plain.ok != valid)
        fail("demosaic answer does not follow its size rule", c.entry, w, h, 0);
    // Starts as fill, so a refused size is expected to leave the whole output untouched.
    std::vector<T> want(3 * w * h);
    if (!want.empty())
        std::memset(want.data(), kFill, want.size() * sizeof(T));
    // The reference knows variants 0 to 2; value 3 is mapped to 0 to match what the library does
    // with it.
    if (valid)
        ref::demosaic(order, s, w, h, want.data(), variant == 3 ? 0 : variant, bgr);
    const auto* b = reinterpret_cast<const std::uint8_t*>(want.data());
    expect_equal(c, plain.out, Bytes(b, b + want.size() * sizeof(T)), "demosaic differs from the model");
}

// One row of the 8-bit row kernels: pixels from x0 while the right neighbour is short of x_end, by the rule.
void row_rule(const std::uint8_t* up, const std::uint8_t* cur, const std::uint8_t* dn, std::size_t x0,
    std::size_t x_end, bool colour_first, bool colour_is_red, int variant, bool rgb, std::uint8_t* out)
{
    // Both neighbours of each column are read, so `x0` must be at least 1 and `x_end` at most the
    // row length less one.
    for (std::size_t x = x0; x < x_end; ++x) {
        // Parity is counted from `x0`, not from column 0: with `colour_first` set, x0, x0 + 2 and
        // so on hold a red or blue sample and the columns between them hold green.
        const bool colour_site = ((x - x0) % 2 == 0) == colour_first;
        const int l = cur[x - 1], r = cur[x + 1], u = up[x], d = dn[x];
        int row_colour, g, other;
        // At a green site the sample itself is the green. The row's colour lies left and right,
        // the other colour above and below, and each average drops its half: (10 + 13) >> 1 is 11.
        if (!colour_site) {
            row_colour = (l + r) >> 1;
            other = (u + d) >> 1;
            g = cur[x];
        } else {
            row_colour = cur[x];
            // Variant 0 averages all four neighbours. The others take the direction that changes
            // less, and a tie goes to the vertical pair. With l = 10, r = 12, u = 50, d = 90 the
            // differences are 2 and 40, so green is (10 + 12) >> 1 = 11.
            g = variant == 0 ? (l + r + u + d) >> 2 : std::abs(l - r) < std::abs(u - d) ? (l + r) >> 1 : (u + d) >> 1;
            const int ul = up[x - 1], ur = up[x + 1], dl = dn[x - 1], dr = dn[x + 1];
            // Variant 2 picks the diagonal that changes less, and a tie takes the one from upper
            // right to lower left. Variants 0 and 1 average the four corners.
            other = variant == 2 ? (std::abs(ul - dr) < std::abs(ur - dl) ? (ul + dr) >> 1 : (ur + dl) >> 1)
                                 : (ul + ur + dl + dr) >> 2;
        }
        // The row holds one of red and blue besides green, and the rows above and below hold the
        // other, so this flag settles both channels.
        const int red = colour_is_red ? row_colour : other, blue = colour_is_red ? other : row_colour;
        out[3 * x] = static_cast<std::uint8_t>(rgb ? red : blue);
        out[3 * x + 1] = static_cast<std::uint8_t>(g);
        out[3 * x + 2] = static_cast<std::uint8_t>(rgb ? blue : red);
    }
}

void demosaic_row_case(const Case& c)
{
    // A row of 3 to 1202 pixels. The same expression sizes the sample bytes in
    // `LLVMFuzzerTestOneInput`, and the two must change together.
    const std::size_t len = 3 + c.w % 1200;
    const std::size_t x0 = 1 + c.choice % 2;
    // Ends one or two columns before the row does, so the right neighbour of the last pixel still
    // exists and both parities of the span occur.
    const std::size_t x_end = len - 1 - c.h % 2;
    // The shortest rows can leave nothing to do: length 3 with x0 = 2 gives x_end = 2 at most.
    if (x_end <= x0)
        return;
    // Each row has a block of its own, so a read past any row hits poison instead of the next
    // row's pixels. The added 7 and 13 give the three rows different alignments.
    Exact up(len, c.src_offset), cur(len, c.src_offset + 7), dn(len, c.src_offset + 13);
    const Bytes& d = c.data;
    up.fill(d);
    // The rows take consecutive slices of the sample bytes. This start is within the vector only
    // because the data holds at least three rows.
    cur.fill(Bytes(d.begin() + static_cast<long>(len), d.end()));
    dn.fill(Bytes(d.begin() + static_cast<long>(2 * len), d.end()));
    const bool colour_first = c.flag(0), colour_is_red = c.flag(1), rgb = c.flag(2), stream = c.flag(3);
    const int variant = c.extra % 3;
    // Columns outside x0 to x_end keep the fill, so the comparison below also demands that the
    // kernel leaves them alone.
    Bytes rule(3 * len, kFill);
    row_rule(up.data(), cur.data(), dn.data(), x0, x_end, colour_first, colour_is_red, variant, rgb, rule.data());
    for (unsigned level = 1; level < 4; ++level) {
        simd::cap_demosaic_bits(kDemosaicBits[level]);
        Exact out(3 * len, c.dst_offset);
        const std::size_t end = simd::demosaic_row8(
            up.data(), cur.data(), dn.data(), out.data(), x0, x_end, colour_first, colour_is_red, variant, rgb, stream);
        _mm_sfence();
        // A kernel may stop early and leave the rest of the row to its caller. It must stop an
        // even number of columns after `x0`, so that the pixel there has the same kind of site as
        // the first one.
        if (end < x0 || end > x_end || (end - x0) % 2 != 0)
            fail("row kernel returned a column off its site parity or outside the row", c.entry, level, end, len);
        const Bytes got = out.bytes();
        // Up to the column returned the rule; past it, pixels of the rule or untouched ones.
        for (std::size_t x = 0; x < len; ++x) {
            const bool same = std::equal(got.begin() + static_cast<long>(3 * x),
                got.begin() + static_cast<long>(3 * x + 3), rule.begin() + static_cast<long>(3 * x));
            const bool untouched = got[3 * x] == kFill && got[3 * x + 1] == kFill && got[3 * x + 2] == kFill;
            // Before the returned column only the rule's pixel will do. From there on a vector may
            // have stored ahead, which is accepted if the pixel is right. Outside x0 to x_end the
            // rule holds fill, so both tests then mean untouched.
            if (x >= x0 && x < end ? !same : !(same || untouched))
                fail("row kernel pixel differs from the rule", c.entry, level, x, len);
        }
    }
    // Puts the cap back to the widest, since the loop sets it directly and not through `under`.
    simd::cap_demosaic_bits(512);
}

void yuv_bulk_case(const Case& c)
{
    // A group is two pixels: 4 bytes in and 6 bytes out. The count can be 0, where both buffers
    // are empty.
    const std::uint64_t groups = c.w % 3000;
    const bool uyvy = c.flag(0), rgb = c.flag(1), stream = c.flag(3);
    const it::YuvTable& table = *kTables[c.extra % 5];
    const bool yuv_green = c.flag(2);
    Exact src(4 * groups, c.src_offset);
    src.fill(c.data);
    Bytes want(6 * groups, kFill);
    ref::yuv(
        uyvy ? it::Layout::Uyvy422 : it::Layout::Yuyv422, table, yuv_green, src.data(), 2 * groups, want.data(), !rgb);
    // The two distinct nonzero widths of `kYuvBits`; the scalar setting is left out because the
    // reference takes its place here.
    for (const unsigned bits : { 128u, 512u }) {
        simd::cap_yuv_bits(bits);
        Exact dst(6 * groups, c.dst_offset);
        const std::uint64_t done = simd::yuv422_bulk(table, yuv_green ? it::GreenIndex::Yuv : it::GreenIndex::YCbCr,
            uyvy, src.data(), groups, dst.data(), rgb, stream);
        _mm_sfence();
        // Fewer groups than given is a proper answer, as the rest is left to the caller; more
        // would mean it went past its input.
        if (done > groups)
            fail("YUV bulk claims more groups than it was given", c.entry, bits, done, groups);
        const Bytes got = dst.bytes();
        for (std::uint64_t g = 0; g < groups; ++g) {
            const auto at = static_cast<long>(6 * g);
            const bool same = std::equal(got.begin() + at, got.begin() + at + 6, want.begin() + at);
            const bool untouched
                = std::all_of(got.begin() + at, got.begin() + at + 6, [](std::uint8_t v) { return v == kFill; });
            // Groups reported as done must match the reference. Later ones may hold the right
            // pixels or the fill, but not a partly written group.
            if (g < done ? !same : !(same || untouched))
                fail("YUV bulk group differs from the pixel equations", c.entry, bits, g, groups);
        }
    }
    simd::cap_yuv_bits(512);
}

// The camera layer's cell-border demosaic: its interior is the bilinear model's, all of it the scalar code's.
void cell_border_case(const Case& c)
{
    // The first four are the accepted patterns; the last two must be refused without a write.
    const std::uint64_t codes[] = { 0x01080008, 0x01080009, 0x0108000A, 0x0108000B, 0x01080001, 0x0110000C };
    const std::uint64_t code = codes[c.choice % std::size(codes)];
    const it::Order order = c.flag(1) ? it::Order::Rgb : it::Order::Bgr;
    const std::size_t w = c.w, h = c.h;
    Exact src(w * h, c.src_offset);
    src.fill(c.data);
    const Outcome plain = differential(c, [&] {
        Exact dst(3 * w * h, c.dst_offset);
        const bool ok = ImageToolEx::TransBayer(code, src.data(), dst.data(), w, h, order);
        return Outcome { ok, dst.bytes() };
    });
    // Unlike `demosaic_case`, this entry takes odd sizes, and sizes down to 2.
    const bool valid = code >= 0x01080008 && code <= 0x0108000B && w >= 2 && h >= 2;
    if (plain.ok != valid)
        fail("cell-border demosaic answer does not follow its rule", c.entry, w, h, code);
    if (!valid) {
        expect_equal(c, plain.out, Bytes(3 * w * h, kFill), "a refused demosaic wrote");
        return;
    }
    // The model is computed for the whole frame, but only its interior is compared. The border is
    // checked solely by the wider runs matching the scalar one in `differential`.
    std::vector<std::uint8_t> model(3 * w * h);
    ref::demosaic(static_cast<int>(code - 0x01080008), src.data(), w, h, model.data(), 0, order == it::Order::Bgr);
    // An odd last row or column is dropped before the border is taken off. A 7 x 5 frame gives wr
    // = 6 and hr = 4, so columns 1 to 4 and rows 1 to 2 are compared.
    const std::size_t wr = w - w % 2, hr = h - h % 2;
    for (std::size_t y = 1; y + 1 < hr; ++y) {
        for (std::size_t x = 1; x + 1 < wr; ++x) {
            // The row stride stays the full width, not the rounded one.
            const std::size_t i = 3 * (y * w + x);
            if (!std::equal(&model[i], &model[i] + 3, &plain.out[i]))
                fail("cell-border interior differs from the bilinear model", c.entry, x, y, w);
        }
    }
}

// The camera layer's argument-checking kernels.
void camera_kernel_case(const Case& c)
{
    const std::uint64_t w = c.w, h = c.h, n = w * h;
    const it::Order order = c.flag(1) ? it::Order::Rgb : it::Order::Bgr;
    // Runs from -1 to 18, so negative, zero and too large depths reach the kernels as well.
    const int depth = static_cast<int>(c.extra % 20) - 1;
    const unsigned kernel = c.choice % 7;
    std::uint64_t src_bytes = 0, dst_bytes = 3 * n;
    // The lambdas capture the locals of this function by reference; they are called only below,
    // while those locals still exist.
    std::function<bool(const std::uint8_t*, std::uint8_t*)> call;
    switch (kernel) {
    case 0:
        src_bytes = 2 * n, dst_bytes = n;
        call = [&](const std::uint8_t* s, std::uint8_t* d) {
            return ImageToolEx::TransDual(s, d, w, h, depth, c.flag(2));
        };
        break;
    case 1:
        // A depth outside 10, 12 and 14 gets an empty source, so it must be refused before any
        // read.
        src_bytes = depth == 10 || depth == 12 || depth == 14 ? simd::whole_group_bytes(false, depth, n) : 0,
        dst_bytes = n;
        call = [&](const std::uint8_t* s, std::uint8_t* d) { return ImageToolEx::TransMonoP(s, d, w, h, depth); };
        break;
    case 2:
        // An odd last pixel has no bytes in the source: 7 pixels give 9 bytes.
        src_bytes = n / 2 * 3, dst_bytes = n;
        call = [&](const std::uint8_t* s, std::uint8_t* d) { return ImageToolEx::TransPacked(s, d, w, h); };
        break;
    case 3:
        src_bytes = 3 * n;
        call = [&](const std::uint8_t* s, std::uint8_t* d) { return ImageToolEx::TransRGB(s, d, w, h, order); };
        break;
    case 4:
        src_bytes = 2 * n;
        call = [&](const std::uint8_t* s, std::uint8_t* d) { return ImageToolEx::TransRGB565p(s, d, w, h, order); };
        break;
    case 5:
        src_bytes = 2 * n;
        call = [&](const std::uint8_t* s, std::uint8_t* d) { return ImageToolEx::TransBGR565p(s, d, w, h, order); };
        break;
    default: {
        static const std::uint64_t codes[] = { 0x02180020, 0x02100032, 0x0210001F, 0x020C001E, 0x0210003B, 0x02100041,
            0x02180040, 0x02100044, 0x01080001, 0 };
        const std::uint64_t code = codes[c.extra % std::size(codes)];
        const it::FormatInfo* f = it::find_format(code);
        // A code that `find_format` does not know leaves the source empty, so looking at any pixel
        // before the refusal shows up.
        src_bytes = f != nullptr ? it::raw_size(*f, w, h) : 0;
        // `code` is captured by value because it belongs to this block and is gone by the time
        // `call` runs.
        call = [&, code](const std::uint8_t* s, std::uint8_t* d) {
            return ImageToolEx::TransYuvFormat(code, s, d, w, h, order);
        };
        break;
    }
    }
    Exact src(src_bytes, c.src_offset);
    src.fill(c.data);
    const Outcome plain = differential(c, [&] {
        Exact dst(dst_bytes, c.dst_offset);
        const bool ok = call(src.data(), dst.data());
        return Outcome { ok, dst.bytes() };
    });
    if (kernel == 0 && plain.ok) {
        Bytes want(n, kFill);
        // The kernel's last argument has the opposite sense to the reference's, hence the
        // negation. The depth can be converted to unsigned here because the kernel has already
        // accepted it.
        ref::unpack(
            it::Layout::Cont16, static_cast<unsigned>(depth), src.data(), n, want.data(), it::Bits::High, !c.flag(2));
        expect_equal(c, plain.out, want, "TransDual differs from the container rule");
    }
    // These kernels have to check their arguments before the first store, so a refusal leaves the
    // whole output as fill.
    if (!plain.ok)
        expect_equal(c, plain.out, Bytes(dst_bytes, kFill), "a refused kernel wrote");
}

// ----- whole-frame entries that allocate their results -----

std::optional<std::uint64_t> result_bytes(const it::FormatInfo& f, std::uint64_t w, std::uint64_t h)
{
    std::uint64_t n = 0;
    // The multiplication by 3 is checked for mono frames too, so a mono frame whose tripled size
    // overflows also has no result size.
    if (__builtin_mul_overflow(w, h, &n) || __builtin_mul_overflow(n, 3, &n))
        return std::nullopt;
    // `n` already holds three bytes a pixel here: 4 x 2 gives 8 for mono and 24 for the rest.
    return f.colour == it::Colour::Mono ? w * h : n;
}

std::vector<std::uint32_t> all_codes()
{
    std::vector<std::uint32_t> codes;
// Expands once for each row of the format table and uses only the code, so a format added to the
// table is picked up without a change here.
#define LYX_PF_CODE(name, code, layout, colour, depth, users) codes.push_back(code);
    LYX_PIXEL_FORMATS(LYX_PF_CODE)
#undef LYX_PF_CODE
    return codes;
}

std::uint64_t pick_code(const Case& c)
{
    static const std::vector<std::uint32_t> codes = all_codes();
    // The value 255 is kept for codes made from the geometry: w = 2 and extra = 3 give 0x20005.
    if (c.choice == 255)
        return c.w * 0x10001 + c.extra; // a code nobody knows, most likely
    return codes[c.choice % codes.size()];
}

// There is no model for this entry. The check is that all kernel widths agree, that no access
// leaves the source, and that the tool's buffers are released properly.
void cimgtool_case(const Case& c)
{
    const std::uint64_t code = pick_code(c);
    const it::FormatInfo* f = it::find_format(code);
    const std::uint64_t w = c.w, h = c.h;
    const std::uint64_t src_bytes = f != nullptr ? it::raw_size(*f, w, h) : w * h;
    const bool fresh = c.flag(0);
    const it::Order order = c.flag(1) ? it::Order::Rgb : it::Order::Bgr;
    Exact src(src_bytes, c.src_offset);
    src.fill(c.data);
    // The plain outcome is dropped because the comparison inside is the whole test.
    differential(c, [&] {
        // A new tool for every run, so buffers cached under one kernel width cannot carry over to
        // the next.
        RODIDEZORI::CImgTool tool(fresh, order);
        // Twice through the cached buffers, the second time over the first's result.
        Outcome o;
        for (int round = 0; round < (fresh ? 1 : 2); ++round) {
            std::uint8_t* out = tool.TransImage(src.data(), src_bytes, w, h, code, false, c.flag(2));
            o.ok = out != nullptr;
            o.out.clear();
            // The tool may hand back the source itself. That is recorded as the single byte 1,
            // which keeps it apart from a refusal, whose output is empty.
            if (out == src.data()) {
                o.out = { 1 };
            } else if (out != nullptr) {
                const auto size = result_bytes(*f, w, h);
                if (!size)
                    fail("a frame no buffer can hold was converted", c.entry, w, h, code);
                // Copied now, because the buffer is released a few lines down or written again in
                // the next round.
                o.out.assign(out, out + *size);
            }
            // The caller's own frame given back: a tool frees only what it handed out.
            if (fresh)
                tool.ReleaseBuf(out);
        }
        return o;
    });
}

void stateless_image_case(const Case& c)
{
    const std::uint64_t code = pick_code(c);
    const it::FormatInfo* f = it::find_format(code);
    const std::uint64_t w = c.w, h = c.h;
    const std::uint64_t src_bytes = f != nullptr ? it::raw_size(*f, w, h) : w * h;
    Exact src(src_bytes, c.src_offset);
    src.fill(c.data);
    differential(c, [&] {
        Outcome o;
        std::uint8_t* out = RODIDEZORI::TransImage(src.data(), w, h, code, c.flag(2));
        o.ok = out != nullptr;
        if (out == src.data()) {
            o.out = { 1 };
        } else if (out != nullptr) {
            // The frames of `size_of` are far too small for the size to overflow, so the result
            // can be taken without a check.
            o.out.assign(out, out + *result_bytes(*f, w, h));
            // The result belongs to the caller and is freed here. The branch above must not do
            // this, since there the pointer is the source buffer.
            delete[] out;
        }
        return o;
    });
}

// The exported stateless functions by name, with any depth, pattern and format argument.
void stateless_kernel_case(const Case& c)
{
    const std::uint64_t w = c.w, h = c.h, n = w * h;
    const auto depth = static_cast<std::uint16_t>(c.extra % 20);
    static const std::uint64_t patterns[] = { 0x01080008, 0x01080009, 0x0108000A, 0x0108000B, 0x0108000C, 0 };
    // Taken from the whole flag byte, so the pattern is tied to the other flags: changing the
    // thread bits can change the pattern too.
    const std::uint64_t pattern = patterns[c.flags % std::size(patterns)];
    const bool lsb_depth = depth == 10 || depth == 12 || depth == 14;
    const unsigned kernel = c.choice % 9;
    // The bytes each reads when its arguments are good; a bad argument must be refused before any read.
    const std::uint64_t bytes[] = { 2 * n, n / 2 * 3, lsb_depth ? simd::whole_group_bytes(false, depth, n) : 0, n,
        2 * n, n / 2 * 3, lsb_depth ? simd::whole_group_bytes(false, depth, n) : 0, n, 0 };
    // Indexed by kernel like the byte counts above. Kernels 1 and 5 take a depth argument but
    // accept any value of it.
    const bool depth_ok[]
        = { depth >= 8 && depth <= 16, true, lsb_depth, true, depth >= 8 && depth <= 16, true, lsb_depth, true, true };
    const bool mono = kernel < 3;
    // An empty frame passes with a known pattern whatever its sides are; otherwise both must be
    // even and at least 2.
    const bool bayer_ok
        = pattern != 0 && pattern != 0x0108000C && (n == 0 || (w % 2 == 0 && h % 2 == 0 && w >= 2 && h >= 2));
    // Kernel 8 works in place and needs room for three planes, so it gets 3 bytes a pixel in place
    // of its table entry.
    Exact src(kernel == 8 ? 3 * n : bytes[kernel], c.src_offset);
    src.fill(c.data);
    const Outcome plain = differential(c, [&] {
        Outcome o;
        std::uint8_t* s = src.data();
        std::uint8_t* out = nullptr;
        switch (kernel) {
        case 0:
            out = RODIDEZORI::TransDualMono(s, w, h, depth, c.flag(1));
            break;
        case 1:
            out = RODIDEZORI::TransPackedMono(s, w, h, depth);
            break;
        case 2:
            out = RODIDEZORI::TransMonoP(s, w, h, depth);
            break;
        case 3:
            out = RODIDEZORI::TransBayer8(s, w, h, pattern);
            break;
        case 4:
            out = RODIDEZORI::TransDualBayer(s, w, h, pattern, depth);
            break;
        case 5:
            out = RODIDEZORI::TransPackedBayer(s, w, h, pattern, depth);
            break;
        case 6:
            out = RODIDEZORI::TransBayerP(s, w, h, pattern, depth);
            break;
        case 7: {
            Exact dst(3 * n, c.dst_offset);
            RODIDEZORI::TransBayerToGRB(pattern, s, dst.data(), w, h);
            return Outcome { true, dst.bytes() };
        }
        default: {
            // In place: the source holds a mosaic in its first w x h bytes.
            Bytes copy = src.bytes();
            // Works on a copy, because overwriting the source would give the next run a different
            // input.
            RODIDEZORI::TransBayerToGRB(pattern, copy.data(), copy.data(), w, h);
            return Outcome { true, copy };
        }
        }
        o.ok = out != nullptr;
        if (out != nullptr) {
            o.out.assign(out, out + (mono ? n : 3 * n));
            delete[] out;
        }
        return o;
    });
    // Looks only for answers that should have been refusals. Kernels 7 and 8 return nothing, so
    // they have no answer to judge and are left out.
    if (kernel < 7 && plain.ok && (!depth_ok[kernel] || (!mono && !bayer_ok)))
        fail("a stateless conversion answered a frame for an argument it cannot convert", c.entry, kernel, depth,
            pattern);
    if (kernel == 0 && plain.ok) {
        Bytes want(n);
        ref::unpack(it::Layout::Cont16, depth, src.data(), n, want.data(), it::Bits::High, !c.flag(1));
        expect_equal(c, plain.out, want, "TransDualMono differs from the container rule");
    }
}

// ----- the converter library -----

constexpr std::uint64_t kDestinations[]
    = { pc::kMono8, pc::kMono8s, pc::kMono16, pc::kRGB8, pc::kBGR8, pc::kRGB16, pc::kBGR16, 0x02200016, 0 };

void convert_case(const Case& c)
{
    const std::uint64_t code = pick_code(c);
    const std::uint64_t dst_type = kDestinations[c.extra % std::size(kDestinations)];
    const std::uint64_t w = c.w, h = c.h;
    const bool high = c.flag(0);
    // Taken as signed and divided with truncation toward zero, giving -14 to 14: -8 to 8 become
    // mode 0, 9 to 17 mode 1, 18 to 26 mode 2. Values outside the known modes thus occur often.
    const int mode = static_cast<int>(static_cast<std::int8_t>(c.extra)) / 9;
    const auto need_src = pc::source_bytes(code, w, h);
    const auto need_dst = pc::destination_bytes(dst_type, w, h);
    // Exactly the sizes needed, or one byte short of one of them.
    const bool short_src = c.flag(1) && c.flag(2), short_dst = c.flag(1) && !c.flag(2);
    // A needed size of 0 cannot be made shorter and stays 0. Where no size exists for the code,
    // any buffer will do, because the answer should be a refusal.
    const std::uint64_t src_bytes = need_src ? *need_src - (short_src && *need_src > 0 ? 1 : 0) : w * h;
    const std::uint64_t dst_bytes = need_dst ? *need_dst - (short_dst && *need_dst > 0 ? 1 : 0) : 3 * w * h;
    Exact src(src_bytes, c.src_offset);
    src.fill(c.data);
    const Outcome plain = differential(c, [&] {
        Exact dst(dst_bytes, c.dst_offset);
        const bool ok = pc::convert_ex(code, src.data(), src_bytes, w, h, dst_type, dst.data(), dst_bytes, high, mode);
        return Outcome { ok, dst.bytes() };
    });
    if (!plain.ok) {
        expect_equal(c, plain.out, Bytes(dst_bytes, kFill), "a refused conversion wrote");
        return;
    }
    // At most one of the two buffers is short in a case, so each size check is tested without the
    // other one hiding it.
    if ((short_src && *need_src > 0) || (short_dst && *need_dst > 0))
        fail("a conversion into or from a short buffer answered success", c.entry, w, h, code);
    // The models of the mono and Bayer sources.
    const it::FormatInfo* f = it::find_format(code);
    const it::Bits bits = high ? it::Bits::High : it::Bits::Low;
    const bool wide = dst_type == pc::kMono16 || dst_type == pc::kRGB16 || dst_type == pc::kBGR16;
    const std::uint64_t n = w * h;
    if (f->colour == it::Colour::Mono) {
        // Starts as fill, so a last pixel without source bytes is expected to stay untouched.
        Bytes want(dst_bytes, kFill);
        if (wide)
            ref::unpack(f->layout, f->depth, src.data(), n, reinterpret_cast<std::uint16_t*>(want.data()), bits, false);
        else
            ref::unpack(f->layout, f->depth, src.data(), n, want.data(), bits, false);
        expect_equal(c, plain.out, want, "mono conversion differs from the packing rule");
    } else if (it::is_bayer(f->colour)) {
        const int order = static_cast<int>(it::bayer_order_code(f->colour) - 0x01080008);
        // Modes 1 and 2 choose a variant of that number; every other mode, negative ones included,
        // means variant 0.
        const int variant = mode == 1 || mode == 2 ? mode : 0;
        const bool bgr = dst_type == pc::kBGR8 || dst_type == pc::kBGR16;
        Bytes want(dst_bytes);
        // The samples are brought to the width of the output first and interpolated after that.
        // The other order would round differently.
        if (wide) {
            std::vector<std::uint16_t> mosaic(n);
            ref::unpack(f->layout, f->depth, src.data(), n, mosaic.data(), bits, false);
            ref::demosaic(order, mosaic.data(), w, h, reinterpret_cast<std::uint16_t*>(want.data()), variant, bgr);
        } else {
            Bytes mosaic(n);
            ref::unpack(f->layout, f->depth, src.data(), n, mosaic.data(), bits, false);
            ref::demosaic(order, mosaic.data(), w, h, want.data(), variant, bgr);
        }
        expect_equal(c, plain.out, want, "Bayer conversion differs from the model");
    } else if (const it::YuvTable* table = it::table_for(f->colour)) {
        Bytes want(dst_bytes, kFill);
        // The colour order is RGB unless the destination is `kBGR8`.
        ref::yuv(f->layout, *table, f->colour == it::Colour::Yuv, src.data(), n, want.data(), dst_type == pc::kBGR8);
        expect_equal(c, plain.out, want, "YUV conversion differs from the pixel equations");
    } else if (f->colour == it::Colour::Rgb || f->colour == it::Colour::Bgr) {
        // Three samples a pixel, unpacked or 5-6-5 fields; blue and red exchanged where the orders differ.
        const bool swap = (f->colour == it::Colour::Bgr) != (dst_type == pc::kBGR8 || dst_type == pc::kBGR16);
        std::vector<std::uint32_t> samples(3 * n);
        for (std::uint64_t i = 0; i < n; ++i) {
            for (unsigned k = 0; k < 3; ++k) {
                std::uint32_t v = 0;
                if (f->layout == it::Layout::Rgb565) {
                    const std::uint32_t word = src.data()[2 * i] | (std::uint32_t { src.data()[2 * i + 1] } << 8);
                    // The lowest five bits are sample 0, the next six sample 1, the top five
                    // sample 2: the word 0xF800 gives 0, 0 and 31.
                    const unsigned bits = k == 1 ? 6 : 5, at = k == 0 ? 0 : k == 1 ? 5 : 11;
                    v = (word >> at) & ((1u << bits) - 1);
                    // With `high` set the field moves to the top of the output sample and the low
                    // bits stay zero. In 8 bits, 31 becomes 31 << 3 = 248 and a six-bit 63 becomes
                    // 63 << 2 = 252.
                    v = high ? v << ((wide ? 16 : 8) - bits) : v;
                } else {
                    const std::uint32_t raw = ref::raw_sample(f->layout, f->depth, src.data(), 3 * i + k, false);
                    v = wide ? ref::change_width<std::uint16_t>(raw, f->depth, bits)
                             : ref::change_width<std::uint8_t>(raw, f->depth, bits);
                }
                // The swap exchanges positions 0 and 2 and leaves 1, the green, in place.
                samples[3 * i + (swap ? 2 - k : k)] = v;
            }
        }
        Bytes want(dst_bytes);
        for (std::uint64_t i = 0; i < 3 * n; ++i) {
            if (wide) {
                // The low byte goes first, which is how a 16-bit sample lies in memory on x86.
                want[2 * i] = static_cast<std::uint8_t>(samples[i]);
                want[2 * i + 1] = static_cast<std::uint8_t>(samples[i] >> 8);
            } else {
                want[i] = static_cast<std::uint8_t>(samples[i]);
            }
        }
        expect_equal(c, plain.out, want, "colour conversion differs from the sample rules");
    }
}

// Sizes past any buffer: every size-checked entry refuses them, and every unchecked one whose size cannot exist.
void hostile_case(const Case& c, Reader& in)
{
    // Many of these wrap to something small when multiplied: 0x5555555555555556 times 3 and
    // 0x2AAAAAAAAAAAAAAB times 6 both give 2 in 64 bits, and 0x100000000 squared gives 0. A size
    // check that multiplies without testing for overflow would let such a frame through.
    static const std::uint64_t edges[] = { 0, 1, 2, 3, 4, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0x100000000, 0x100000001,
        0x5555555555555556, 0x2AAAAAAAAAAAAAAB, 1ull << 62, 1ull << 63, ~0ull, ~0ull - 1 };
    // The lower half of the byte's range picks an edge value; the upper half reads eight raw bytes
    // from the input, or zeros once it has ended.
    const auto pick = [&](std::uint8_t k) { return k < 128 ? edges[k % std::size(edges)] : in.u64(); };
    const std::uint64_t w = pick(c.choice), h = pick(c.extra);
    // The flag byte stands in for `choice` here, because `choice` and `extra` already went into
    // the two sizes.
    const std::uint64_t code = pick_code(Case { c.entry, c.flags, 0, 0, w, h, 0, 0, {} });
    // Just 64 bytes each, so a size that slips past a check leaves its buffer almost at once.
    Exact src(64, c.src_offset), dst(64, c.dst_offset);
    src.fill(c.data);
    const auto need_src = pc::source_bytes(code, w, h);
    for (const std::uint64_t dst_type : kDestinations) {
        const auto need_dst = pc::destination_bytes(dst_type, w, h);
        const bool fits = need_src && need_dst && *need_src <= 64 && *need_dst <= 64;
        const bool ok = pc::convert_ex(code, src.data(), 64, w, h, dst_type, dst.data(), 64, true, 0);
        // Only success beyond the buffers is a failure. A frame that fits may still be refused,
        // since the pair of formats may have no conversion.
        if (ok && !fits)
            fail("convert_ex answered a frame past its buffers", c.entry, w, h, code);
    }
    {
        RODIDEZORI::CImgTool tool(c.flag(0));
        std::uint8_t* out = tool.TransImage(src.data(), 64, w, h, code, false, true);
        const it::FormatInfo* f = it::find_format(code);
        if (out != nullptr && out != src.data() && (f == nullptr || it::raw_size(*f, w, h) > 64))
            fail("CImgTool converted a frame past its data", c.entry, w, h, code);
        if (c.flag(0))
            tool.ReleaseBuf(out);
    }
    // Sizes whose bytes no object can have: two bytes a pixel past PTRDIFF_MAX (each entry below takes two or more).
    std::uint64_t n = 0;
    const bool impossible = __builtin_mul_overflow(w, h, &n)
        || n > static_cast<std::uint64_t>(std::numeric_limits<std::ptrdiff_t>::max()) / 2;
    // The calls below are told no buffer size, so a frame that could exist would rightly be
    // converted and run past the 64 bytes. Only sizes they can refuse by themselves may go on.
    if (!impossible)
        return;
    const std::uint8_t* s = src.data();
    std::uint8_t* d = dst.data();
    // Each of these has to answer false or null from the sizes alone, before it touches either
    // buffer.
    const bool answers[] = {
        ImageToolEx::TransDual(s, d, w, h, 12, true),
        ImageToolEx::TransMonoP(s, d, w, h, 10),
        ImageToolEx::TransPacked(s, d, w, h),
        ImageToolEx::TransRGB(s, d, w, h),
        ImageToolEx::TransRGB565p(s, d, w, h),
        ImageToolEx::TransBGR565p(s, d, w, h),
        ImageToolEx::TransBayer(0x01080009, s, d, w, h),
        ImageToolEx::TransYuvFormat(0x02100032, s, d, w, h),
        pc::convert_unchecked(code, s, w, h, pc::kRGB16, d, true, 0),
        RODIDEZORI::TransImage(dst.data(), w, h, 0x02180014, true) != nullptr,
        RODIDEZORI::TransDualMono(dst.data(), w, h, 12, true) != nullptr,
        RODIDEZORI::TransBayer8(dst.data(), w, h, 0x01080008) != nullptr,
    };
    for (std::size_t k = 0; k < std::size(answers); ++k) {
        if (answers[k])
            fail("a kernel answered a frame whose size cannot exist", c.entry, k, w, h);
    }
    // The plane demosaic's three planes of an even size.
    const std::uint64_t ew = w & ~std::uint64_t { 1 }, eh = h & ~std::uint64_t { 1 };
    // Tested again because rounding to even can make the product small: with w = ~0 and h = 1 the
    // height becomes 0 and the frame is empty, so there is nothing to refuse.
    if (__builtin_mul_overflow(ew, eh, &n)
        || n > static_cast<std::uint64_t>(std::numeric_limits<std::ptrdiff_t>::max()) / 3) {
        // The function returns nothing, so the only sign of a refusal is that the output has not
        // changed.
        const Bytes before = dst.bytes();
        RODIDEZORI::TransBayerToGRB(0x0108000B, s, d, ew, eh);
        if (dst.bytes() != before)
            fail("the plane demosaic wrote a frame whose size cannot exist", c.entry, 0, w, h);
    }
}

// Geometry: small frames of every shape, tiny ones, and frames large enough to be cut into bands for the threads.
void size_of(Reader& in, std::uint8_t kind, Case& c)
{
    // All three bytes are read whatever the kind, so the fields after them stay at the same place
    // in the input.
    const std::uint16_t a = in.u16();
    const std::uint8_t b = in.u8();
    switch (kind % 8) {
    case 0:
    case 1:
    case 2:
    case 3:
        // Widths 0 to 299 and heights 1 to 8; half of the kinds lead here, which keeps most runs
        // fast.
        c.w = a % 300, c.h = 1 + b % 8;
        break;
    case 4:
        // Both sides run from 0 to 8, so empty frames and those below the demosaic minimum occur.
        c.w = a % 9, c.h = b % 9;
        break;
    case 5:
        // Even sides from 4 up, to 302 x 14 at most, so each of these frames passes the size rule
        // of `demosaic`.
        c.w = 2 * (a % 150) + 4, c.h = 2 * (b % 6) + 4;
        break;
    case 6:
        c.w = 512 + a % 1024, c.h = 256 + b;
        // From 512 x 256 to 1535 x 511.
        break;
    default:
        c.w = 1 + a % 4096, c.h = 1 + b % 3;
        break;
    }
}

// Sample bytes: the input's own, then a generator seeded by it; `mask` narrows them so that ties and runs occur.
Bytes samples(Reader& in, std::size_t size, std::uint8_t mask)
{
    Bytes out(size);
    // Eight bytes of the input go into the seed before any sample is read. With none left the
    // state is still not zero, and the same input always gives the same samples, so a failure can
    // be replayed.
    std::uint64_t state = 0x9E3779B97F4A7C15ull ^ in.u64();
    for (std::size_t k = 0; k < size; ++k) {
        // Bytes taken from the input are used as they are; the mask applies only to the generated
        // ones below.
        if (in.at < in.n) {
            out[k] = in.u8();
            continue;
        }
        state += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        out[k] = static_cast<std::uint8_t>(z ^ (z >> 31)) & mask;
    }
    return out;
}

// Entries 0 to 12 are handled by the switch and 13 before it. A new entry needs this count raised
// and a case of its own, and the higher count changes what existing inputs select.
constexpr unsigned kEntries = 14;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A static initialiser runs once in the process, before the first input uses a kernel.
    static const bool once = [] {
        // One byte of shared cache holds no frame: a streamed run then streams whatever its threads.
        simd::set_shared_cache_bytes(1);
        return true;
    }();
    (void)once;
    Reader in { data, size };
    Case c;
    // The order of these reads is the input format; moving one makes saved inputs mean something
    // else.
    c.entry = in.u8() % kEntries;
    c.choice = in.u8();
    c.extra = in.u8();
    c.flags = in.u8();
    const std::uint8_t offsets = in.u8();
    // Both offsets cover 0 to 63. For the byte 0x35 with 3 in the low flag bits, the source gets 5
    // * 4 + 0 = 20 and the destination 3 * 16 + 3 * 2 + 1 = 55.
    c.src_offset = offsets % 16 * 4 + (offsets >> 6);
    c.dst_offset = (offsets >> 4) % 4 * 16 + (c.flags & 7) * 2 + (offsets & 1);
    const std::uint8_t kind = in.u8();
    size_of(in, kind, c);
    // One value in eight narrows the generated samples to 0 to 3, which makes equal differences
    // common and so exercises the tie rules of the demosaic variants.
    const std::uint8_t mask = static_cast<std::uint8_t>(0xFF >> (in.u8() % 8 == 0 ? 6 : 0));
    if (c.entry == 13) {
        // Drawn before the call, because `hostile_case` goes on reading its raw sizes from the
        // same input.
        c.data = samples(in, 64, 0xFF);
        hostile_case(c, in);
        return 0;
    }
    // Sources are at most 3 bytes a pixel (the row entry: three rows; the YUV bulk: 4 bytes a group).
    const std::size_t need = std::max<std::size_t>({ 3 * c.w * c.h, 3 * (3 + c.w % 1200), 4 * (c.w % 3000) }) + 8;
    c.data = samples(in, need, mask);
    switch (c.entry) {
    case 0:
        unpack_case<std::uint8_t>(c);
        break;
    case 1:
        unpack_case<std::uint16_t>(c);
        break;
    case 2:
        yuv_case(c);
        break;
    case 3:
        demosaic_case<std::uint8_t>(c);
        break;
    case 4:
        demosaic_case<std::uint16_t>(c);
        break;
    case 5:
        demosaic_row_case(c);
        break;
    case 6:
        yuv_bulk_case(c);
        break;
    case 7:
        cell_border_case(c);
        break;
    case 8:
        camera_kernel_case(c);
        break;
    case 9:
        cimgtool_case(c);
        break;
    case 10:
        stateless_image_case(c);
        break;
    case 11:
        stateless_kernel_case(c);
        break;
    // Entry 12 is the only value that gets here, since 13 has already returned.
    default:
        convert_case(c);
        break;
    }
    return 0;
}
