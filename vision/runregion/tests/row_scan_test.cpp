// Row kernels of the scan: every form the processor has against a pixel-by-pixel reading, and against the plain
// form bit for bit.
#include "engine_fixture.h"
#include "row_scan.h"

#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Runs of columns [x0, x1) read one pixel at a time.
std::vector<LyxRun> ReadRuns(const uint8_t* row, int y, int x0, int x1)
{
    std::vector<LyxRun> runs;
    for (int x = x0; x < x1; ++x) {
        if (!row[x])
            continue;
        int e = x;
        while (e + 1 < x1 && row[e + 1])
            ++e;
        runs.emplace_back(y, x, e);
        x = e;
    }
    return runs;
}

// Every form of the kernels the processor has, the plain one first.
std::vector<rlc::ScanForm> Forms()
{
    std::vector<rlc::ScanForm> forms;
    for (int f = 0; f <= static_cast<int>(rlc::BestScanForm()); ++f)
        forms.push_back(static_cast<rlc::ScanForm>(f));
    return forms;
}

// The scan of a row through its mask in one form.
LyxRun* ScanRowIn(rlc::ScanForm form, const uint8_t* row, int y, int x0, int x1, LyxRun* out)
{
    switch (form) {
    case rlc::ScanForm::Wide:
        return rlc::ScanRowWide(row, y, x0, x1, out);
    case rlc::ScanForm::Mask:
        return rlc::ScanRowMask(row, y, x0, x1, out);
    case rlc::ScanForm::Avx2:
        return rlc::ScanRowAvx2(row, y, x0, x1, out);
    default:
        return rlc::ScanRowPlain(row, y, x0, x1, out);
    }
}

// What a one-pass scan is told to expect of a row: nothing; a transition in every other word (the
// AVX2 form passes over words of one colour with a branch up to there, the wide form reads a row of
// five words or more without branching on its pixels); one a word (the AVX2 form reads the row in two
// passes without a branch); more (the wide form reads word by word); more than two a word (every word
// packed, in the AVX2 form 16 bits at a time); more than eight a word (the AVX2 form packs a byte at
// a time).
enum class Expect { Nothing, Few, Sparse, Dense, Packed, Crowded, Whole };
constexpr Expect kExpects[]
    = { Expect::Nothing, Expect::Few, Expect::Sparse, Expect::Dense, Expect::Packed, Expect::Crowded, Expect::Whole };

int Expected(Expect e, int words)
{
    switch (e) {
    case Expect::Few:
        return words / 2;
    case Expect::Sparse:
        return words;
    case Expect::Dense:
        return words + 1;
    case Expect::Packed:
        return 2 * words + 1;
    case Expect::Crowded:
        return 8 * words + 1;
    case Expect::Whole: // words packed whole, whatever their count
        return 24 * words;
    default:
        return 0;
    }
}

// The one-pass scan of a row in one form, which writes nothing past its runs.
auto Direct(rlc::ScanForm form, Expect e)
{
    return [form, e](const uint8_t* row, int y, int x0, int x1, LyxRun* out) {
        return rlc::ScanRowDirect(form, row, y, x0, x1, out, Expected(e, rlc::MaskWords(x0, x1)));
    };
}

// The scan of a row through its mask, in one form.
auto Masked(rlc::ScanForm form)
{
    return
        [form](const uint8_t* row, int y, int x0, int x1, LyxRun* out) { return ScanRowIn(form, row, y, x0, x1, out); };
}

// The transitions of a row in one form, `expected` and `readAhead` as the scan is told, as a vector:
// the offsets from x0, and the row's end where a run reaches it.
std::vector<uint16_t> TransitionsOf(
    rlc::ScanForm form, const uint8_t* row, int x0, int x1, int expected, bool readAhead = false)
{
    // Exactly the room the kernels are promised, so that the address sanitizer sees a store past it.
    std::vector<uint16_t> room(static_cast<size_t>(rlc::TransitionRoom(x0, x1)));
    const int count = rlc::RowTransitions(form, row, x0, x1, room.data(), expected, nullptr, 0, readAhead);
    room.resize(static_cast<size_t>(count));
    return room;
}

// The same from the mask of a row.
std::vector<uint16_t> MaskTransitionsOf(rlc::ScanForm form, const std::vector<uint64_t>& bits, int width, int expected)
{
    std::vector<uint16_t> room(static_cast<size_t>(rlc::TransitionRoom(0, width)));
    const int count
        = rlc::MaskTransitions(form, bits.data(), static_cast<int>(bits.size()), width, room.data(), expected);
    room.resize(static_cast<size_t>(count));
    return room;
}

// Runs of one form, checked to write nothing past what it returns beyond the scratch it may leave.
template <typename RowForm>
std::vector<LyxRun> FormRuns(RowForm form, const uint8_t* row, int y, int x0, int x1, size_t scratch = 0)
{
    std::vector<LyxRun> space(static_cast<size_t>(x1 - x0) / 2 + 80, LyxRun(-7, -7, -7));
    LyxRun* end = form(row, y, x0, x1, space.data());
    const size_t n = static_cast<size_t>(end - space.data());
    for (size_t k = n + scratch; k < space.size(); ++k)
        EXPECT_EQ(space[k], LyxRun(-7, -7, -7)) << "written past the runs at " << k;
    space.resize(n);
    return space;
}

// Rows of every kind the scan meets: empty, full, alternating, noise of three densities, runs of
// every length from 1 to 70 starting at every column of a block.
std::vector<std::vector<uint8_t>> SampleRows(int width)
{
    std::vector<std::vector<uint8_t>> rows;
    rows.emplace_back(width, 0);
    rows.emplace_back(width, 255);
    for (int phase : { 0, 1 }) {
        std::vector<uint8_t> r(width, 0);
        for (int x = phase; x < width; x += 2)
            r[x] = 255;
        rows.push_back(r);
    }
    cv::RNG rng(static_cast<uint64_t>(width) + 11);
    for (double density : { 0.1, 0.5, 0.9 }) {
        std::vector<uint8_t> r(width);
        for (auto& p : r)
            p = rng.uniform(0.0, 1.0) < density ? 7 : 0; // any non-zero byte is object
        rows.push_back(r);
    }
    // n single pixels at even columns: a word of 2 n transitions up to 32 pixels, and rows of runs
    // around the counts the kernels store at once.
    for (int n : { 1, 2, 15, 16, 17, 31, 32, 33, 47, 48, 49, 64, 65 }) {
        if (2 * n > width)
            break;
        std::vector<uint8_t> r(width, 0);
        for (int i = 0; i < n; ++i)
            r[2 * i] = 255;
        rows.push_back(r);
    }
    for (int length = 1; length <= 70 && width > 0; length += 3) {
        std::vector<uint8_t> r(width, 0);
        for (int x = length % 64; x < width; x += length + 1 + length % 5)
            std::fill(r.begin() + x, r.begin() + std::min(width, x + length), 255);
        rows.push_back(r);
    }
    return rows;
}

// Every kernel of every form over rows of every kind, widths around the 32 and 64 columns of the
// vectors and words and the eight words of a step, and first columns that shift them: the runs a
// pixel-by-pixel reading gives, and the masks, counts and transitions of the plain form bit for bit,
// the transitions also with the pixels asked for ahead, as large frames read them.
TEST(RowScan, EveryFormGivesTheRunsOfThePixels)
{
    const std::vector<rlc::ScanForm> forms = Forms();
    for (int width : { 0, 1, 2, 31, 32, 33, 63, 64, 65, 95, 96, 97, 127, 128, 129, 159, 160, 161, 192, 200, 256, 257,
             333, 575, 576, 1100, 2448 }) {
        for (const auto& row : SampleRows(width)) {
            for (int x0 : { 0, 1, 5, 31, 32, 63 }) {
                if (x0 > width)
                    continue;
                SCOPED_TRACE(::testing::Message() << "width " << width << " from " << x0);
                const uint8_t* px = row.data();
                const std::vector<LyxRun> want = ReadRuns(px, 3, x0, width);
                const int words = rlc::MaskWords(x0, width);
                EXPECT_EQ(rlc::CountRow(px, x0, width), static_cast<int>(want.size()));
                std::vector<uint64_t> plainBits(static_cast<size_t>(words));
                EXPECT_EQ(
                    rlc::MaskRow(rlc::ScanForm::Plain, px, x0, width, plainBits.data()), static_cast<int>(want.size()));
                const std::vector<uint16_t> plainTransitions = TransitionsOf(rlc::ScanForm::Plain, px, x0, width, 0);
                for (rlc::ScanForm form : forms) {
                    SCOPED_TRACE(::testing::Message() << "form " << static_cast<int>(form));
                    std::vector<uint64_t> bits(static_cast<size_t>(words), 0x5A5A5A5A5A5A5A5Aull);
                    EXPECT_EQ(rlc::MaskRow(form, px, x0, width, bits.data()), static_cast<int>(want.size()));
                    EXPECT_EQ(bits, plainBits);
                    EXPECT_EQ(FormRuns(Masked(form), px, 3, x0, width), want);
                    std::vector<LyxRun> space(want.size() + 1, LyxRun(-7, -7, -7));
                    EXPECT_EQ(rlc::RunsOfMask(form, bits.data(), words, 3, x0, space.data()) - space.data(),
                        static_cast<ptrdiff_t>(want.size()));
                    EXPECT_EQ(
                        std::vector<LyxRun>(space.begin(), space.begin() + static_cast<ptrdiff_t>(want.size())), want);
                    for (Expect e : kExpects) {
                        SCOPED_TRACE(::testing::Message() << "expecting " << Expected(e, words));
                        EXPECT_EQ(FormRuns(Direct(form, e), px, 3, x0, width), want);
                        EXPECT_EQ(TransitionsOf(form, px, x0, width, Expected(e, words)), plainTransitions);
                        EXPECT_EQ(TransitionsOf(form, px, x0, width, Expected(e, words), true), plainTransitions);
                        EXPECT_EQ(MaskTransitionsOf(form, plainBits, width - x0, Expected(e, words)), plainTransitions);
                    }
                    if (form == rlc::ScanForm::Wide) {
                        EXPECT_EQ(FormRuns(rlc::ScanRowAhead, px, 3, x0, width, rlc::kScanAhead), want);
                    }
                }
            }
        }
    }
}

// Transition words whose 16-bit pieces take every value in every place, from the masks and from the
// pixels of rows of 64000 columns, packed 16 bits and a byte at a time: the transitions the plain form
// finds. A wrong entry of either table shows here, where sample rows reach few of them.
TEST(RowScan, PackedWordsGiveEveryPieceOfTransitions)
{
    constexpr int kWords = 1000;
    constexpr int kWidth = 64 * kWords;
    uint64_t next = 0;
    for (int from = 0; from < 65536; from += kWords) {
        // Word k's transitions: piece j is (k + 16411 j) mod 65536; the mask is their running xor.
        std::vector<uint64_t> bits(kWords);
        std::vector<uint8_t> pixels(kWidth);
        uint64_t carry = 0;
        for (int k = 0; k < kWords; ++k, ++next) {
            uint64_t t = 0;
            for (int j = 0; j < 4; ++j)
                t |= ((next + 16411u * static_cast<uint64_t>(j)) & 0xFFFF) << (16 * j);
            uint64_t m = 0;
            for (int i = 0; i < 64; ++i) {
                carry ^= t >> i & 1;
                m |= carry << i;
                pixels[static_cast<size_t>(64 * k + i)] = carry ? 200 : 0;
            }
            bits[static_cast<size_t>(k)] = m;
        }
        const std::vector<uint16_t> want = MaskTransitionsOf(rlc::ScanForm::Plain, bits, kWidth, 0);
        for (rlc::ScanForm form : Forms()) {
            for (int expected : { 2 * kWords + 1, 8 * kWords + 1, 40 * kWords }) {
                SCOPED_TRACE(::testing::Message()
                    << "words from " << from << ", form " << static_cast<int>(form) << ", " << expected << " expected");
                ASSERT_EQ(MaskTransitionsOf(form, bits, kWidth, expected), want);
                ASSERT_EQ(TransitionsOf(form, pixels.data(), 0, kWidth, expected), want);
            }
        }
    }
}

// Rows told of runs about to be written (the row before's, whose lines the dense kernels ask for)
// find the transitions they find without, and leave those runs as they are: none, one, and many
// runs, from a line's start and from within one, before and after the row's own room.
TEST(RowScan, RunsAheadChangeNeitherTheTransitionsNorThemselves)
{
    const LyxRun mark(-7, -7, -7);
    for (int width : { 1, 64, 127, 128, 129, 640, 2448 }) {
        const int words = rlc::MaskWords(0, width);
        for (const auto& row : SampleRows(width)) {
            const std::vector<uint16_t> want = TransitionsOf(rlc::ScanForm::Plain, row.data(), 0, width, 0);
            std::vector<uint64_t> bits(static_cast<size_t>(words));
            rlc::MaskRow(rlc::ScanForm::Plain, row.data(), 0, width, bits.data());
            for (rlc::ScanForm form : Forms()) {
                for (int runs : { 0, 1, 9, 700 }) {
                    for (int at : { 0, 1, 5 }) {
                        SCOPED_TRACE(::testing::Message() << "form " << static_cast<int>(form) << ", width " << width
                                                          << ", " << runs << " runs ahead at " << at);
                        std::vector<LyxRun> room(static_cast<size_t>(runs) + 8, mark);
                        LyxRun* const ahead = room.data() + at;
                        for (Expect e : kExpects) {
                            const int expected = Expected(e, words);
                            uint16_t* pos = rlc::TransitionScratch(0, width);
                            int count = rlc::RowTransitions(form, row.data(), 0, width, pos, expected, ahead, runs);
                            EXPECT_EQ(std::vector<uint16_t>(pos, pos + count), want);
                            count = rlc::MaskTransitions(form, bits.data(), words, width, pos, expected, ahead, runs);
                            EXPECT_EQ(std::vector<uint16_t>(pos, pos + count), want);
                        }
                        EXPECT_EQ(room, std::vector<LyxRun>(room.size(), mark));
                    }
                }
            }
        }
    }
}

// Rows at the widest the one-pass kernels take, whose end is their largest offset, and past it,
// where the scan takes the masks: every form and every expectation, from two first columns.
TEST(RowScan, EveryFormScansTheWidestRows)
{
    const rlc::ScanForm best = rlc::BestScanForm();
    for (int width : { 4096, rlc::kMaxTransitionWidth - 1, rlc::kMaxTransitionWidth, rlc::kMaxTransitionWidth + 1,
             rlc::kMaxTransitionWidth + 70, 70000 }) {
        std::vector<std::vector<uint8_t>> rows = SampleRows(width);
        // A few rows of each kind: empty, full, alternating, noise, single pixels, short runs.
        rows.resize(std::min<size_t>(rows.size(), 12));
        rows.emplace_back(static_cast<size_t>(width), 0);
        rows.back()[static_cast<size_t>(width) - 1] = 255; // a run of the last column alone
        for (const auto& row : rows) {
            for (int x0 : { 0, 37 }) {
                SCOPED_TRACE(::testing::Message() << "width " << width << " from " << x0);
                const uint8_t* px = row.data();
                const std::vector<LyxRun> want = ReadRuns(px, 9, x0, width);
                const int words = rlc::MaskWords(x0, width);
                const bool narrow = width - x0 <= rlc::kMaxTransitionWidth;
                const std::vector<uint16_t> plainTransitions
                    = narrow ? TransitionsOf(rlc::ScanForm::Plain, px, x0, width, 0) : std::vector<uint16_t> {};
                for (rlc::ScanForm form : Forms()) {
                    SCOPED_TRACE(::testing::Message() << "form " << static_cast<int>(form));
                    // Rows too wide for the transitions go through the mask of the form the scan uses.
                    rlc::ForceScanForm(form);
                    EXPECT_EQ(FormRuns(Masked(form), px, 9, x0, width), want);
                    for (Expect e : kExpects) {
                        SCOPED_TRACE(::testing::Message() << "expecting " << Expected(e, words));
                        EXPECT_EQ(FormRuns(Direct(form, e), px, 9, x0, width), want);
                        if (narrow) {
                            EXPECT_EQ(TransitionsOf(form, px, x0, width, Expected(e, words)), plainTransitions);
                        }
                    }
                }
                rlc::ForceScanForm(best);
            }
        }
    }
}

// The runs of every number of transitions, 0 to 80, in every form: a row's last runs are stored
// apart, and nothing is written past them. Columns from 32768 on and a large first column, so that
// the offsets are read as unsigned 16-bit numbers and added to it as ints.
TEST(RowScan, RunsOfEveryNumberOfTransitions)
{
    for (int x0 : { 0, 3, 100000 }) {
        for (int count = 0; count <= 80; count += 2) {
            std::vector<uint16_t> pos(static_cast<size_t>(count) + 64, 0xFFFF);
            std::vector<LyxRun> want;
            for (int i = 0; i < count; i += 2) {
                const int start = 32700 + 13 * i + (i % 4), end = start + 1 + i % 3;
                pos[static_cast<size_t>(i)] = static_cast<uint16_t>(start);
                pos[static_cast<size_t>(i) + 1] = static_cast<uint16_t>(end);
                want.emplace_back(11, x0 + start, x0 + end - 1);
            }
            for (rlc::ScanForm form : Forms()) {
                SCOPED_TRACE(::testing::Message()
                    << "form " << static_cast<int>(form) << ", " << count << " transitions from " << x0);
                std::vector<LyxRun> out(want.size() + 40, LyxRun(-7, -7, -7));
                LyxRun* end = rlc::RunsOfTransitions(form, pos.data(), count, 11, x0, out.data());
                ASSERT_EQ(end - out.data(), static_cast<ptrdiff_t>(want.size()));
                EXPECT_EQ(std::vector<LyxRun>(out.data(), end), want);
                for (size_t k = want.size(); k < out.size(); ++k)
                    EXPECT_EQ(out[k], LyxRun(-7, -7, -7)) << "written past the runs at " << k;
            }
        }
    }
}

// Rows of runs stored past the cache, on request from 64 runs on and always from 2048 on: at every
// place of the first run within a line, and at the counts where the runs of a row end inside or just
// past the streamed lines, the runs are those of the transitions, and nothing before or after them is
// written; also with the lines of runs stored through the cache asked for ahead.
TEST(RowScan, StreamedRunsAreThoseOfTheTransitions)
{
    const LyxRun mark(-7, -7, -7);
    for (int runs : { 63, 64, 65, 79, 80, 81, 88, 95, 96, 97, 300, 2047, 2048, 2049, 2071, 2072, 2100 }) {
        std::vector<uint16_t> pos(2 * static_cast<size_t>(runs) + 64, 0xFFFF);
        std::vector<LyxRun> want;
        for (int k = 0; k < runs; ++k) {
            const int start = 7 * k + k % 3, end = start + 1 + k % 3;
            pos[2 * static_cast<size_t>(k)] = static_cast<uint16_t>(start);
            pos[2 * static_cast<size_t>(k) + 1] = static_cast<uint16_t>(end);
            want.emplace_back(4, 9 + start, 9 + end - 1);
        }
        for (rlc::ScanForm form : Forms()) {
            for (const auto& [streamed, ahead] : { std::pair { false, false }, { false, true }, { true, false } }) {
                // Sixteen runs of 12 bytes take the first one to every place in a line.
                for (int at = 0; at < 16; ++at) {
                    SCOPED_TRACE(::testing::Message()
                        << "form " << static_cast<int>(form) << ", " << runs << " runs at " << at
                        << (streamed ? ", streamed" : "") << (ahead ? ", lines asked for ahead" : ""));
                    std::vector<LyxRun> out(want.size() + 64, mark);
                    LyxRun* const first = out.data() + at;
                    LyxRun* end = rlc::RunsOfTransitions(form, pos.data(), 2 * runs, 4, 9, first, streamed, ahead);
                    rlc::FenceStreamedRuns();
                    ASSERT_EQ(end - first, static_cast<ptrdiff_t>(want.size()));
                    EXPECT_EQ(std::vector<LyxRun>(first, end), want);
                    for (LyxRun* k = out.data(); k < first; ++k)
                        EXPECT_EQ(*k, mark) << "written before the runs at " << k - out.data();
                    for (LyxRun* k = end; k < out.data() + out.size(); ++k)
                        EXPECT_EQ(*k, mark) << "written past the runs at " << k - out.data();
                }
            }
        }
    }
}

// A row's transitions found together with the runs of the row before, in every form, from its pixels
// and from its mask: rows of every kind after rows of every pixel a run, of nearly as many (which the
// AVX2 form writes along the row's packing, and the wide form along its mask's, when they are stored
// past the cache) and of fewer, stored through the cache and past it, their first
// run at several places in a line. The transitions must be those of the row alone, the runs those of the
// row before's transitions, and nothing may be written before or past them.
TEST(RowScan, TransitionsWithTheRunsHeldAreThoseOfEachApart)
{
    const LyxRun mark(-7, -7, -7);
    // 4100 columns of every pixel a run are 2050 runs, stored past the cache unasked.
    for (int width : { 130, 640, 1000, 4100 }) {
        const int words = rlc::MaskWords(0, width);
        std::vector<std::vector<uint8_t>> rows = SampleRows(width);
        rows.resize(std::min<size_t>(rows.size(), 16));
        // Rows before: every other pixel, the same with a pixel in twenty cleared (some 58 transitions a
        // word), noise of 50 % (some 32).
        std::vector<std::vector<uint8_t>> before { rows[2], rows[3], rows[5] };
        cv::RNG rng(static_cast<uint64_t>(width));
        for (int phase : { 0, 1 }) {
            std::vector<uint8_t> r = rows[static_cast<size_t>(2 + phase)];
            for (auto& p : r)
                p = rng.uniform(0, 20) == 0 ? 0 : p;
            before.push_back(r);
        }
        for (size_t h = 0; h < before.size(); ++h) {
            std::vector<uint16_t> held(static_cast<size_t>(rlc::TransitionRoom(0, width)));
            const int heldCount = rlc::RowTransitions(rlc::ScanForm::Plain, before[h].data(), 0, width, held.data());
            std::vector<LyxRun> want;
            for (int i = 0; i < heldCount; i += 2)
                want.emplace_back(6, 3 + held[static_cast<size_t>(i)], 3 + held[static_cast<size_t>(i) + 1] - 1);
            for (size_t kind = 0; kind < rows.size(); ++kind) {
                const std::vector<uint8_t>& row = rows[kind];
                for (rlc::ScanForm form : Forms()) {
                    for (int expected : { words, 2 * words + 1, 8 * words + 1, 24 * words }) {
                        const std::vector<uint16_t> transitions = TransitionsOf(form, row.data(), 0, width, expected);
                        for (bool streamed : { false, true }) {
                            for (int at : { 0, 5, 11, 15 }) {
                                SCOPED_TRACE(::testing::Message()
                                    << "width " << width << ", row before " << h << ", kind " << kind << ", form "
                                    << static_cast<int>(form) << ", " << expected << " expected"
                                    << (streamed ? ", streamed" : "") << ", first run at " << at);
                                for (bool fromMask : { false, true }) {
                                    SCOPED_TRACE(fromMask ? "from the mask" : "from the pixels");
                                    std::vector<LyxRun> out(want.size() + 48, mark);
                                    LyxRun* const first = out.data() + at;
                                    std::vector<uint16_t> pos(static_cast<size_t>(rlc::TransitionRoom(0, width)));
                                    const rlc::HeldRuns runs { held.data(), heldCount, 6, 3, first, streamed };
                                    std::vector<uint64_t> bits(static_cast<size_t>(words));
                                    if (fromMask)
                                        rlc::MaskRow(form, row.data(), 0, width, bits.data());
                                    const int count = fromMask ? rlc::MaskTransitionsAndRuns(
                                                          form, bits.data(), words, width, pos.data(), expected, runs)
                                                               : rlc::RowTransitionsAndRuns(form, row.data(), 0, width,
                                                                   pos.data(), expected, runs);
                                    rlc::FenceStreamedRuns();
                                    ASSERT_EQ(std::vector<uint16_t>(pos.data(), pos.data() + count), transitions);
                                    EXPECT_EQ(std::vector<LyxRun>(first, first + want.size()), want);
                                    for (LyxRun* k = out.data(); k < first; ++k)
                                        ASSERT_EQ(*k, mark) << "written before the runs at " << k - out.data();
                                    for (LyxRun* k = first + want.size(); k < out.data() + out.size(); ++k)
                                        ASSERT_EQ(*k, mark) << "written past the runs at " << k - out.data();
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}

// Rows that end where readable memory ends, and rows that start where it starts: any read past
// either end of the row would fault. Full rows and rows of every kind, through every kernel.
TEST(RowScan, EveryFormReadsNothingOutsideTheRow)
{
    const long page = sysconf(_SC_PAGESIZE);
    void* map = mmap(nullptr, 3 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(map, MAP_FAILED);
    uint8_t* const inside = static_cast<uint8_t*>(map) + page;
    ASSERT_EQ(mprotect(map, page, PROT_NONE), 0);
    ASSERT_EQ(mprotect(inside + page, page, PROT_NONE), 0);
    for (int width : { 1, 31, 32, 33, 40, 63, 64, 65, 100, 127, 128, 129, 192, 200, 600, 1000, 4000 }) {
        std::vector<std::vector<uint8_t>> kinds = SampleRows(width);
        kinds.resize(std::min<size_t>(kinds.size(), 10));
        for (size_t kind = 0; kind < kinds.size(); ++kind) {
            for (bool atEnd : { true, false }) {
                for (int x0 : { 0, 1, 33 }) {
                    if (x0 >= width || (!atEnd && x0 > 0))
                        continue;
                    SCOPED_TRACE(::testing::Message() << "width " << width << " from " << x0 << ", kind " << kind
                                                      << (atEnd ? " at the end" : " at the start"));
                    uint8_t* row = atEnd ? inside + page - width : inside;
                    std::memcpy(row, kinds[kind].data(), static_cast<size_t>(width));
                    const std::vector<LyxRun> want = ReadRuns(row, 0, x0, width);
                    for (rlc::ScanForm form : Forms()) {
                        SCOPED_TRACE(::testing::Message() << "form " << static_cast<int>(form));
                        EXPECT_EQ(FormRuns(Masked(form), row, 0, x0, width), want);
                        for (Expect e : kExpects)
                            EXPECT_EQ(FormRuns(Direct(form, e), row, 0, x0, width), want);
                        if (form == rlc::ScanForm::Wide) {
                            EXPECT_EQ(FormRuns(rlc::ScanRowAhead, row, 0, x0, width, rlc::kScanAhead), want);
                        }
                    }
                    EXPECT_EQ(rlc::CountRow(row, x0, width), static_cast<int>(want.size()));
                }
            }
        }
    }
    munmap(map, 3 * page);
}

// The runs of a mask whose last word ends where readable memory ends, in every form: any read past
// the mask would fault. Masks of one word to three vectors' worth, full or with a run at each end.
TEST(RowScan, RunsOfAMaskReadNothingPastIt)
{
    const long page = sysconf(_SC_PAGESIZE);
    void* map = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(map, MAP_FAILED);
    ASSERT_EQ(mprotect(static_cast<uint8_t*>(map) + page, page, PROT_NONE), 0);
    for (int words = 1; words <= 24; ++words) {
        auto* bits = reinterpret_cast<uint64_t*>(static_cast<uint8_t*>(map) + page) - words;
        for (bool full : { false, true }) {
            SCOPED_TRACE(::testing::Message() << words << " words, " << (full ? "full" : "ends"));
            std::vector<uint8_t> row(static_cast<size_t>(64 * words), 0);
            for (int k = 0; k < words; ++k)
                bits[k] = full ? ~0ull : k == 0 ? 1 : k == words - 1 ? 1ull << 63 : 0;
            for (int x = 0; x < 64 * words; ++x)
                row[static_cast<size_t>(x)] = (bits[x / 64] >> (x % 64)) & 1 ? 255 : 0;
            const std::vector<LyxRun> want = ReadRuns(row.data(), 2, 0, 64 * words);
            for (int f = 0; f <= static_cast<int>(rlc::BestScanForm()); ++f) {
                const auto form = static_cast<rlc::ScanForm>(f);
                std::vector<LyxRun> out(want.size() + rlc::kScanAhead);
                LyxRun* end = rlc::RunsOfMask(form, bits, words, 2, 0, out.data());
                EXPECT_EQ(std::vector<LyxRun>(out.data(), end), want) << "form " << f;
                // The same runs through the transitions of the mask, from a first column of 5, with
                // nothing expected, a transition a word and every word expected to be packed.
                std::vector<LyxRun> moved = want;
                for (LyxRun& run : moved) {
                    run.colStart += 5;
                    run.colEnd += 5;
                }
                for (int expected : { 0, words, 128 * words }) {
                    uint16_t* pos = rlc::TransitionScratch(0, 64 * words);
                    const int count = rlc::MaskTransitions(form, bits, words, 64 * words, pos, expected);
                    end = rlc::RunsOfTransitions(form, pos, count, 2, 5, out.data());
                    EXPECT_EQ(std::vector<LyxRun>(out.data(), end), moved)
                        << "form " << f << " through transitions, " << expected << " expected";
                }
            }
        }
    }
    munmap(map, 2 * page);
}

// Rows may leave scratch past their runs for the rows after them, never past the frame's last run:
// storage kept from a larger frame keeps its bytes beyond the new runs.
TEST(RowScan, NothingIsWrittenPastTheLastRun)
{
    cv::Mat image = rlctest::RandomPicture(40, 300, 0.5, 9);
    image.rowRange(36, 40).setTo(0);
    image.at<uint8_t>(37, 5) = 255; // the last rows hold one run between them
    const LyxRun mark(-7, -7, -7);
    for (int workers : { 1, 3 }) {
        SCOPED_TRACE(workers);
        std::vector<LyxRun> runs(20000, mark);
        const LyxRun* storage = runs.data();
        std::vector<int> rowIndex;
        int maxRuns = -1;
        RLC::GetRuns(image, runs, cv::Rect(0, 0, image.cols, image.rows), rowIndex, maxRuns, workers);
        ASSERT_EQ(runs.data(), storage);
        ASSERT_LT(runs.size(), size_t { 19000 });
        // The bytes of the old runs behind the new ones, read as bytes of the storage.
        const auto* bytes = reinterpret_cast<const unsigned char*>(storage);
        for (size_t k = runs.size(); k < runs.size() + 64; ++k)
            EXPECT_EQ(std::memcmp(bytes + k * sizeof(LyxRun), &mark, sizeof(LyxRun)), 0) << k;
    }
}

cv::Mat Stripes(int rows, int cols)
{
    cv::Mat m = cv::Mat::zeros(rows, cols, CV_8UC1);
    for (int x = 0; x < cols; x += 16)
        m.colRange(x, std::min(x + 8, cols)).setTo(255);
    return m;
}

// Whole images through every worker count: the benchmark's kinds and the edge shapes.
TEST(RowScan, ImagesScanAsTheirPixelsRead)
{
    const std::pair<const char*, cv::Mat> images[] = {
        { "checkerboard", rlctest::Checkerboard(67, 301) },
        { "stripes", Stripes(40, 300) },
        { "noise 10 %", rlctest::RandomPicture(50, 257, 0.1, 3) },
        { "noise 50 %", rlctest::RandomPicture(50, 257, 0.5, 4) },
        { "empty", cv::Mat::zeros(9, 130, CV_8UC1) },
        { "one row", rlctest::RandomPicture(1, 500, 0.5, 5) },
        { "one column", rlctest::RandomPicture(300, 1, 0.5, 6) },
        { "full", cv::Mat(20, 129, CV_8UC1, cv::Scalar(255)) },
        { "alternating columns", rlctest::Checkerboard(1, 260) },
        { "no pixels", cv::Mat() },
    };
    for (const auto& [what, image] : images) {
        std::vector<LyxRun> want;
        std::vector<int> index { 0 };
        for (int y = 0; y < image.rows; ++y) {
            const std::vector<LyxRun> row = ReadRuns(image.ptr<uint8_t>(y), y, 0, image.cols);
            want.insert(want.end(), row.begin(), row.end());
            index.push_back(static_cast<int>(want.size()));
        }
        for (int workers : { 1, 3, 4 }) {
            SCOPED_TRACE(::testing::Message() << what << ", " << workers << " workers");
            std::vector<LyxRun> runs;
            std::vector<int> rowIndex;
            int maxRuns = -1;
            RLC::GetRuns(image, runs, cv::Rect(0, 0, image.cols, image.rows), rowIndex, maxRuns, workers);
            EXPECT_EQ(runs, want);
            EXPECT_EQ(rowIndex, index);
        }
    }
}

// Rows whose runs are single pixels spread evenly: `runs` of them in a row of `width`.
cv::Mat SpreadPixels(int width, const std::vector<int>& runsPerRow)
{
    cv::Mat m = cv::Mat::zeros(static_cast<int>(runsPerRow.size()), width, CV_8UC1);
    for (int y = 0; y < m.rows; ++y) {
        const int n = runsPerRow[static_cast<size_t>(y)];
        for (int i = 0; i < n; ++i)
            m.at<uint8_t>(y, static_cast<int>(static_cast<long long>(i) * width / n))
                = static_cast<uint8_t>(1 + i % 255);
    }
    return m;
}

// Pixels at the given columns of every row, each row its own list.
cv::Mat PixelsAt(int width, const std::vector<std::vector<int>>& columns)
{
    cv::Mat m = cv::Mat::zeros(static_cast<int>(columns.size()), width, CV_8UC1);
    for (int y = 0; y < m.rows; ++y) {
        for (int x : columns[static_cast<size_t>(y)])
            m.at<uint8_t>(y, x) = 255;
    }
    return m;
}

// Rows of `runs` single pixels two columns apart from column `at`: many transitions in one word.
cv::Mat ClusteredPixels(int width, int at, const std::vector<int>& runsPerRow)
{
    cv::Mat m = cv::Mat::zeros(static_cast<int>(runsPerRow.size()), width, CV_8UC1);
    for (int y = 0; y < m.rows; ++y) {
        for (int i = 0; i < runsPerRow[static_cast<size_t>(y)]; ++i)
            m.at<uint8_t>(y, at + 2 * i) = 255;
    }
    return m;
}

// The band loop of rows of few runs, on its own, in each form that has it: rows of up to nine runs in
// a row of 39 words (the AVX2 form's most), up to 19 in the wide form, spread or packed into a word or
// two, whose runs may be stored as a whole vector of eight where the row after holds the rest, before
// and after rows of each count, and room for the runs ending at every row's end and inside its runs.
// The scanned rows must hold the runs of their pixels, and nothing may be written past the last row
// scanned.
TEST(RowScan, SparseBandsWriteTheRunsOfTheirRowsAndNothingPast)
{
    const std::vector<int> few { 1, 8, 0, 8, 8, 7, 1, 9, 0, 5, 3, 8, 2, 6, 4, 4, 8, 1, 9, 9, 7, 0, 0, 8, 3, 1 };
    struct Case {
        rlc::ScanForm form;
        const char* what;
        cv::Mat image;
    };
    std::vector<Case> cases;
    if (rlc::HasAvx2Scan()) {
        cases.push_back({ rlc::ScanForm::Avx2, "AVX2, spread", SpreadPixels(2448, few) });
        cases.push_back({ rlc::ScanForm::Avx2, "AVX2, packed", ClusteredPixels(2448, 60, few) });
    }
    if (rlc::HasWideScan()) {
        cases.push_back({ rlc::ScanForm::Wide, "wide, spread", SpreadPixels(2448, few) });
        cases.push_back({ rlc::ScanForm::Wide, "wide, packed at a word's end", ClusteredPixels(2448, 60, few) });
        cases.push_back({ rlc::ScanForm::Wide, "wide, up to a transition a word",
            SpreadPixels(2448, { 19, 3, 19, 18, 0, 19, 12, 1, 2, 19, 17, 19, 9, 0, 19 }) });
        cases.push_back({ rlc::ScanForm::Wide, "wide, up to a transition a word, packed",
            ClusteredPixels(2448, 1000, { 19, 3, 19, 18, 0, 19, 12, 1, 2, 19, 17, 19, 9, 0, 19 }) });
    }
    if (cases.empty())
        GTEST_SKIP() << "neither the AVX2 nor the wide form on this processor";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const cv::Mat& image = c.image;
        std::vector<LyxRun> want;
        std::vector<int> ends;
        for (int y = 0; y < image.rows; ++y) {
            const std::vector<LyxRun> row = ReadRuns(image.ptr<uint8_t>(y), y, 0, image.cols);
            want.insert(want.end(), row.begin(), row.end());
            ends.push_back(static_cast<int>(want.size()));
        }
        const LyxRun mark(-7, -7, -7);
        std::vector<uint16_t> a(static_cast<size_t>(rlc::TransitionRoom(0, image.cols)));
        std::vector<uint16_t> b(a.size());
        for (size_t room = 0; room <= want.size(); ++room) {
            SCOPED_TRACE(::testing::Message() << "room for " << room << " runs");
            std::vector<LyxRun> out(want.size() + 64, mark);
            std::vector<int> counts(static_cast<size_t>(image.rows) + 1, -1);
            rlc::SparseRows s { image.ptr<uint8_t>(0), image.step.p[0], 0, image.cols, 0, image.rows, out.data(),
                out.data() + room, counts.data(), 0, 0 };
            rlc::ScanSparseRows(c.form, s, a.data(), b.data());
            // Rows up to the first whose runs do not fit.
            const int rows
                = static_cast<int>(std::upper_bound(ends.begin(), ends.end(), static_cast<int>(room)) - ends.begin());
            ASSERT_EQ(s.row, rows);
            const size_t written = rows > 0 ? static_cast<size_t>(ends[static_cast<size_t>(rows) - 1]) : 0;
            ASSERT_EQ(s.out, out.data() + written);
            EXPECT_TRUE(std::equal(want.begin(), want.begin() + static_cast<long>(written), out.begin()));
            for (size_t k = written; k < out.size(); ++k)
                EXPECT_EQ(out[k], mark) << "written past the runs at " << k;
            for (int y = 0; y < rows; ++y)
                EXPECT_EQ(counts[static_cast<size_t>(y)],
                    ends[static_cast<size_t>(y)] - (y > 0 ? ends[static_cast<size_t>(y) - 1] : 0))
                    << y;
        }
    }
}

// Discs of object pixels in a clear frame, as the benchmark's blobs: rows of a few runs whose edges move
// little from row to row.
cv::Mat Discs(int rows, int cols, int count)
{
    cv::Mat m = cv::Mat::zeros(rows, cols, CV_8UC1);
    cv::RNG rng(static_cast<uint64_t>(rows) * cols + count);
    rlctest::DrawDiscs(m, count, 3, 40, rng, 255);
    return m;
}

// Stretches of rows of the given lengths, alternately of one pixel a row, at a column that moves from
// row to row, and of noise of 50 %: a band written straight to runs that turns to masks part way.
cv::Mat SparseThenDense(int width, const std::vector<int>& cuts)
{
    std::vector<int> at { 0 };
    for (int c : cuts)
        at.push_back(at.back() + c);
    cv::Mat m = cv::Mat::zeros(at.back(), width, CV_8UC1);
    for (int y = 0; y < m.rows; ++y)
        m.at<uint8_t>(y, (37 * y) % width) = 255;
    for (size_t i = 1; i + 1 < at.size(); i += 2) {
        if (at[i + 1] > at[i])
            rlctest::RandomPicture(at[i + 1] - at[i], width, 0.5, static_cast<int>(i))
                .copyTo(m.rowRange(at[i], at[i + 1]));
    }
    return m;
}

// Rows of runs two pixels long (dense enough to be compared with the row before) that repeat: the same
// mask in other bytes (1, 0x80, every value), and the mask with one pixel flipped at the row's start, at
// either side of a word's edge, in its middle and at its last column, each such row repeated once.
cv::Mat DenseRepeats(int width)
{
    std::vector<uint8_t> base(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x)
        base[static_cast<size_t>(x)] = (x / 2) % 2 == 0 ? 255 : 0;
    std::vector<std::vector<uint8_t>> rows { base };
    for (int value : { 1, 0x80, -1 }) {
        std::vector<uint8_t> r = base;
        for (int x = 0; x < width; ++x) {
            if (r[static_cast<size_t>(x)] != 0)
                r[static_cast<size_t>(x)] = static_cast<uint8_t>(value < 0 ? 1 + x % 255 : value);
        }
        rows.push_back(r);
    }
    for (int at : { 0, 1, 7, 8, 63, 64, width / 2, width - 1 }) {
        if (at >= width)
            continue;
        std::vector<uint8_t> r = base;
        r[static_cast<size_t>(at)] = r[static_cast<size_t>(at)] != 0 ? 0 : 7;
        rows.push_back(r);
        rows.push_back(r);
        rows.push_back(base);
    }
    cv::Mat m(static_cast<int>(rows.size()), width, CV_8UC1);
    for (int y = 0; y < m.rows; ++y)
        std::copy(rows[static_cast<size_t>(y)].begin(), rows[static_cast<size_t>(y)].end(), m.ptr<uint8_t>(y));
    return m;
}

// Noise denser row by row: a first frame's runs outgrow each estimate of their storage in turn.
cv::Mat RisingNoise(int rows, int width)
{
    cv::Mat m(rows, width, CV_8UC1);
    for (int y = 0; y < rows; ++y)
        rlctest::RandomPicture(1, width, 0.02 + 0.3 * y / rows, static_cast<unsigned>(y)).copyTo(m.row(y));
    return m;
}

// Every form of the scan the processor has, forced in turn, over frames at each bound the scan
// chooses by: widths around the word and the eight words the sparse rows are read by, runs per row
// around the counts where rows are packed and where whole vectors are stored, pixels at row and
// word edges. Each must give the runs a pixel-by-pixel reading gives.
TEST(RowScan, EveryFormScansEveryFrameAsItsPixelsRead)
{
    // A 640-column row is ten words: packed from 20 runs, whole vectors from 160, read again for its
    // transitions up to 80; the only band of a frame written in place from the transitions of its
    // pixels up to 80 runs a row in the AVX2 and the wide form, 20 in the others. The AVX2 form reads
    // a row after one of up to two runs with a branch on its words of one colour, after one of up to
    // ten in two passes, and packs every word after a denser one.
    std::vector<std::pair<std::string, cv::Mat>> frames = {
        { "empty", cv::Mat::zeros(9, 130, CV_8UC1) },
        { "full", cv::Mat(20, 129, CV_8UC1, cv::Scalar(255)) },
        { "single pixels at row starts and ends",
            PixelsAt(200, { { 0 }, { 199 }, { 0, 199 }, {}, { 0, 1, 198, 199 } }) },
        { "pixels at word edges",
            PixelsAt(700,
                { { 63 }, { 64 }, { 63, 64 }, { 511, 512 }, { 575, 576 }, { 576 }, { 639, 640 }, { 699 },
                    { 0, 127, 128, 255, 256, 383, 384, 511, 512, 639, 640 } }) },
        { "pixels at the ends of rows of whole words",
            PixelsAt(512, { { 511 }, { 0 }, { 511 }, { 0, 511 }, { 448, 511 }, { 0 } }) },
        { "runs per row around the bounds",
            SpreadPixels(640, { 1, 19, 20, 21, 159, 160, 161, 319, 320, 0, 20, 160, 80, 81 }) },
        { "runs per row around the AVX2 form's bounds",
            SpreadPixels(640, { 2, 3, 2, 10, 11, 3, 11, 2, 10, 2, 0, 11 }) },
        { "runs per row around the AVX2 form's bound of packing by bytes",
            SpreadPixels(640, { 40, 41, 40, 39, 41, 41, 60, 40, 11, 41 }) },
        { "discs", Discs(120, 1000, 12) },
        { "discs in a frame of whole words", Discs(100, 512, 9) },
        { "long runs across words", Stripes(30, 700) },
        { "rows of few runs, then many, then few again", SparseThenDense(700, { 4, 0, 6, 8, 7, 3 }) },
        { "rows of many runs, then few", SparseThenDense(700, { 0, 9, 10, 11 }) },
        { "runs per row rising down the frame", RisingNoise(40, 1000) },
        { "dense rows repeated, in other bytes and with a pixel changed, whole words", DenseRepeats(640) },
        { "dense rows repeated, in other bytes and with a pixel changed", DenseRepeats(700) },
        { "dense rows repeated, in other bytes and with a pixel changed, two words", DenseRepeats(130) },
    };
    // Rows at the widest the one-pass scan takes, whose end is its largest offset, and past it.
    for (int width : { rlc::kMaxTransitionWidth, rlc::kMaxTransitionWidth + 1, rlc::kMaxTransitionWidth + 70 }) {
        cv::Mat m = rlctest::RandomPicture(4, width, 0.1, width);
        m.row(1).setTo(255);
        m.at<uint8_t>(2, width - 1) = 255;
        frames.emplace_back("noise 10 % and a full row, width " + std::to_string(width), m);
    }
    for (int width :
        { 1, 2, 31, 32, 33, 63, 64, 65, 95, 96, 97, 127, 129, 511, 512, 575, 576, 577, 640, 641, 1000, 1024, 2448 }) {
        frames.emplace_back(
            "noise 50 %, width " + std::to_string(width), rlctest::RandomPicture(12, width, 0.5, width));
        frames.emplace_back(
            "noise 3 %, width " + std::to_string(width), rlctest::RandomPicture(12, width, 0.03, width));
    }
    const rlc::ScanForm best = rlc::BestScanForm();
    for (int f = 0; f <= static_cast<int>(best); ++f) {
        const auto form = static_cast<rlc::ScanForm>(f);
        rlc::ForceScanForm(form);
        ASSERT_EQ(rlc::ChosenScanForm(), form);
        for (const auto& [what, image] : frames) {
            std::vector<LyxRun> want;
            std::vector<int> index { 0 };
            int most = 0;
            for (int y = 0; y < image.rows; ++y) {
                const std::vector<LyxRun> row = ReadRuns(image.ptr<uint8_t>(y), y, 0, image.cols);
                want.insert(want.end(), row.begin(), row.end());
                index.push_back(static_cast<int>(want.size()));
                most = std::max(most, static_cast<int>(row.size()));
            }
            const cv::Mat other = rlctest::RandomPicture(image.rows, image.cols, 0.5, 99);
            for (int workers : { 1, 3 }) {
                SCOPED_TRACE(::testing::Message() << "form " << f << ", " << what << ", " << workers << " workers");
                // Storage kept from a larger frame, as a record keeps it: its old bytes must not show.
                std::vector<LyxRun> runs(want.size() + 100, LyxRun(-7, -7, -7));
                std::vector<int> rowIndex;
                int maxRuns = -1;
                // The scan's own buffers kept from another frame of that size, whose masks differ.
                RLC::GetRuns(other, runs, cv::Rect(0, 0, image.cols, image.rows), rowIndex, maxRuns, workers);
                runs.assign(want.size() + 100, LyxRun(-7, -7, -7));
                RLC::GetRuns(image, runs, cv::Rect(0, 0, image.cols, image.rows), rowIndex, maxRuns, workers);
                EXPECT_EQ(runs, want);
                EXPECT_EQ(rowIndex, index);
                EXPECT_EQ(maxRuns, most);
                // A first frame, whose runs outgrow the storage while they are written.
                std::vector<LyxRun> fresh;
                RLC::GetRuns(image, fresh, cv::Rect(0, 0, image.cols, image.rows), rowIndex, maxRuns, workers);
                EXPECT_EQ(fresh, want);
            }
        }
    }
    rlc::ForceScanForm(best);
}

} // namespace
