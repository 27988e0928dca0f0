// Row kernels of the scan: a row's object pixels as bit masks, the runs of those masks, in a plain, an AVX2 and two
// AVX-512 forms.
#pragma once

#include "visiondata/run.h"

#include <cstddef>
#include <cstdint>

namespace rlc {

// Forms of the kernels: plain (SSE2), AVX2 (masks from 32-byte compares, transitions packed through a
// table of byte positions), mask (AVX-512 masks, runs found one at a time) and wide (AVX-512 masks, runs
// packed by the byte compress). Each later form needs all a processor has for the ones before it, so
// that the lesser of the best form and a forced one is a form the processor has.
enum class ScanForm { Plain = 0, Avx2 = 1, Mask = 2, Wide = 3 };

// The best form this processor has.
ScanForm BestScanForm();
// The form the scan uses: the best one, or a lesser one a test asked for with ForceScanForm.
ScanForm ChosenScanForm();
// Makes the scan use `form`, or the best form there is when the processor lacks it.
void ForceScanForm(ScanForm form);

// 64-bit words of the mask of columns [x0, x1).
constexpr int MaskWords(int x0, int x1)
{
    return x0 < x1 ? (x1 - x0 + 63) / 64 : 0;
}

// Writes the mask of columns [x0, x1) of one row to bits, MaskWords(x0, x1) words (bit i of word k is
// column x0 + 64 k + i, bits past x1 clear), and returns the number of runs in it. Nothing past x1 is read.
int MaskRow(ScanForm form, const uint8_t* row, int x0, int x1, uint64_t* bits);
// Whether the n pixels from a and from b have the same mask, so the same transitions; b is read as the
// row kernels read a row. The plain form compares the bytes.
bool SameMask(ScanForm form, const uint8_t* a, const uint8_t* b, int n);

// Writes the runs of a mask of `words` words for row y, whose bit 0 is column x0, from out on; returns
// the end of what it wrote. Only the runs themselves are written, nothing past them.
LyxRun* RunsOfMask(ScanForm form, const uint64_t* bits, int words, int y, int x0, LyxRun* out);

// Runs of scratch that RunsOfMaskAhead may write past a row's own runs.
constexpr int kScanAhead = 32;

// As RunsOfMask in the wide form, for a row whose runs are followed by room for kScanAhead more that
// are written later: it may leave scratch there. Dense when the row holds 16 runs a word or more.
LyxRun* RunsOfMaskAhead(const uint64_t* bits, int words, int y, int x0, LyxRun* out, bool dense);

// Whether the form finds the transitions of rows and masks by packing many of a word at once (the AVX2
// and the wide form), so that rows of several runs a word take the transitions too; the others find
// them one at a time, as they find runs.
constexpr bool PacksTransitions(ScanForm form)
{
    return form == ScanForm::Avx2 || form == ScanForm::Wide;
}

// Rows with fewer runs than this per word are written a run at a time: packing costs more than it saves.
constexpr int kPackedRunsPerWord = 2;

// Whether the dense rows of a frame whose scanned pixels take `bytes` are read asking for their pixels
// ahead (RowTransitions), and the runs the scan's only band stores through the cache for their lines
// (RunsOfTransitions): a frame beyond this size comes from memory rather than the shared cache, and
// one thread's reads of it waited (noise of 10 %, one thread: 20 MP 0.55-0.91 of the time a frame,
// 9-12 MP 0.68-1.02; on two to four threads, which read as fast as the memory gives, 0.98-1.04), where
// the requests cost a frame in the cache more than they gain (5 MP, one thread: 1.08-1.14).
constexpr std::size_t kPixelsAheadFrom = std::size_t { 8 } << 20;
constexpr bool ReadsPixelsAhead(std::size_t bytes)
{
    return bytes > kPixelsAheadFrom;
}

// Widest row whose transitions RowTransitions and MaskTransitions give: they are 16-bit offsets from
// the row's first column, the row's end among them.
constexpr int kMaxTransitionWidth = 65535;

// Entries of room the transitions of a row of columns [x0, x1) need: every column and the row's end
// may be one, and the kernels write whole vectors of 32 past the last.
constexpr int TransitionRoom(int x0, int x1)
{
    return (x1 > x0 ? x1 - x0 : 0) + 1 + 64;
}

// The scan in one pass, without masks: the offsets from x0 of the columns where the pixels of [x0, x1)
// of one row, at most kMaxTransitionWidth, change from the pixel before (background before x0 and from
// x1 on) into pos, TransitionRoom entries, so that run k starts at x0 + pos[2k] and ends at
// x0 + pos[2k + 1] - 1. Returns their count, which is even. Nothing past x1 is read. `expected` is the
// count the caller expects, such as the row before's: in the wide form rows of more than one run but at
// most one transition a word are read without a branch on their pixels, denser ones word by word, the
// others two words at a time; in the AVX2 form rows of half a transition a word or fewer two words at a
// time, rows of up to two a word without a branch on their pixels, denser ones with every word packed.
// `ahead` and aheadRuns are the room of runs about to be written, such as the row before's: the AVX2
// form asks for their lines along the packing of a dense row, so that their stores find them there.
// `readAhead`: the wide form's dense rows ask for their pixels ahead, as ReadsPixelsAhead tells.
int RowTransitions(ScanForm form, const uint8_t* row, int x0, int x1, uint16_t* pos, int expected = 0,
    LyxRun* ahead = nullptr, int aheadRuns = 0, bool readAhead = false);
// The same from the mask of a row of `width` columns, `words` words (MaskRow); `expected` and `ahead`
// as above.
int MaskTransitions(ScanForm form, const uint64_t* bits, int words, int width, uint16_t* pos, int expected = 0,
    LyxRun* ahead = nullptr, int aheadRuns = 0);
// The count / 2 runs of row y from the transitions RowTransitions found for columns from x0, from out
// on; returns their end. Nothing past them is written. `streamed` asks for the runs of rows of some
// dozens of runs or more to be stored past the cache (the AVX2 and the wide form), for runs far more
// than it holds; they are ordered before later stores only by FenceStreamedRuns. `linesAhead`: the wide
// form asks for the lines of runs it stores through the cache ahead, as for frames ReadsPixelsAhead names.
LyxRun* RunsOfTransitions(ScanForm form, const uint16_t* pos, int count, int y, int x0, LyxRun* out,
    bool streamed = false, bool linesAhead = false);
// The runs of a row's transitions still to be written, as RunsOfTransitions takes them.
struct HeldRuns {
    const uint16_t* pos;
    int count;
    int y;
    int x0;
    LyxRun* out;
    bool streamed;
    bool linesAhead = false; // as RunsOfTransitions takes it
};
// RowTransitions of a row and RunsOfTransitions of `held`, which must not overlap the row's room. In
// the AVX2 form a dense row's packing writes them a few vectors at a time along its words, so that
// their stores drain while the words are packed; stored after the packing, they filled the store
// queue and held up the next row's.
int RowTransitionsAndRuns(ScanForm form, const uint8_t* row, int x0, int x1, uint16_t* pos, int expected,
    const HeldRuns& held, bool readAhead = false);
// MaskTransitions of a row's mask and RunsOfTransitions of `held`, likewise: in the wide form a dense
// row's packing writes them along its words.
int MaskTransitionsAndRuns(
    ScanForm form, const uint64_t* bits, int words, int width, uint16_t* pos, int expected, const HeldRuns& held);
// Orders the runs RunsOfTransitions streamed before the stores that follow, such as the hand-off of
// a band to another thread.
void FenceStreamedRuns();
// The calling thread's room for the transitions of a row of [x0, x1), kept for its next rows: two
// rooms, `slot` 0 and 1, so that one row's transitions can wait while the next row's are found.
uint16_t* TransitionScratch(int x0, int x1, int slot = 0);
// Both steps for one row, through the calling thread's room; a row wider than kMaxTransitionWidth
// through its mask.
LyxRun* ScanRowDirect(ScanForm form, const uint8_t* row, int y, int x0, int x1, LyxRun* out, int expected = 0);

// A band's rows straight to runs in the AVX2 and the wide form, for rows that follow a sparse one
// (SparseRowsFollow): RowTransitions and RunsOfTransitions in one loop, each row's runs written once the
// next row's transitions are found. The fields say where the scan stands and move on past the rows it
// scans.
struct SparseRows {
    const uint8_t* pixels; // column x0 of row `row`
    std::size_t step; // bytes from a row to the next
    int x0;
    int width; // columns from x0: 1 to kMaxTransitionWidth
    int row; // the next row
    int end; // the band's end
    LyxRun* out; // where row `row`'s runs go
    const LyxRun* limit; // the end of the room for runs
    int* counts; // row `row`'s run count goes here, the next row's after it
    int best; // most runs of a row so far
    int transitions; // the transitions of the row before `row`
};
// Whether ScanSparseRows takes the row after one of `transitions` in a row of `words` words: half a
// transition a word or fewer in the AVX2 form, one or fewer in the wide form; never in the others.
bool SparseRowsFollow(ScanForm form, int transitions, int words);
// Scans rows from s.row on while SparseRowsFollow the row before and the row's runs fit before s.limit,
// up to s.end; a row whose runs would not fit is left unscanned. Nothing is written past the runs. `a`
// and `b` are two rooms of TransitionRoom(x0, x0 + width) entries. Only for the AVX2 and the wide form.
void ScanSparseRows(ScanForm form, SparseRows& s, uint16_t* a, uint16_t* b);

// One row from pixels to runs in one call, through its mask (MaskRow, RunsOfMask).
int CountRow(const uint8_t* row, int x0, int x1);
LyxRun* ScanRow(const uint8_t* row, int y, int x0, int x1, LyxRun* out);
LyxRun* ScanRowAhead(const uint8_t* row, int y, int x0, int x1, LyxRun* out);
LyxRun* ScanRowPlain(const uint8_t* row, int y, int x0, int x1, LyxRun* out);
LyxRun* ScanRowAvx2(const uint8_t* row, int y, int x0, int x1, LyxRun* out);
LyxRun* ScanRowWide(const uint8_t* row, int y, int x0, int x1, LyxRun* out);
LyxRun* ScanRowMask(const uint8_t* row, int y, int x0, int x1, LyxRun* out);
bool HasWideScan();
bool HasMaskScan();
bool HasAvx2Scan();

} // namespace rlc
