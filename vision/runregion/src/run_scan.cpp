// Image to runs in parallel row bands, and the ordering of run lists supplied by callers.
#include "parallel_bands.h"
#include "rlc.h"
#include "row_scan.h"
#include "two_steps.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

// Runs that one thread's bands of a scan on several threads write before they are placed, kept with the
// thread from call to call: a band's buffer of the calling thread was last written by whichever core
// took that band in the call before, and every line of it then had to come from there (blobs at 5 MP on
// 8 threads, 21 calls a process: 1.73 -> 1.55 of the read plus store, 52 -> 38-42 us a call once warm).
// One call at a time holds them; a band of another call meanwhile takes that call's own buffer. They
// outlive their thread while a call still reads them.
struct ThreadRuns {
    ThreadRuns() = default;
    ThreadRuns(const ThreadRuns&) = delete;
    ThreadRuns& operator=(const ThreadRuns&) = delete;
    ~ThreadRuns() { ::operator delete(runs); }

    // Room for n runs, with nothing kept, written once: a page touched for the first time inside a call
    // costs more than a band's own runs.
    void Room(size_t n)
    {
        if (n <= room)
            return;
        ::operator delete(runs);
        runs = nullptr;
        room = 0;
        runs = static_cast<LyxRun*>(::operator new(n * sizeof(LyxRun)));
        std::memset(static_cast<void*>(runs), 0, n * sizeof(LyxRun));
        room = n;
    }

    LyxRun* runs = nullptr; // the runs of the holding call's bands on this thread, one after the other
    size_t room = 0;
    size_t used = 0; // by the holding call, or the last one that held them
    // The holding call's number, 0 when none holds it, plus kEnded once its thread is gone.
    std::atomic<uint64_t> claim { 0 };
    static constexpr uint64_t kEnded = 1;
};

// The calling thread's runs, made at its first band.
ThreadRuns& OwnRuns()
{
    struct Holder {
        ThreadRuns* runs = new ThreadRuns;
        ~Holder()
        {
            if ((runs->claim.fetch_or(ThreadRuns::kEnded, std::memory_order_acq_rel) & ~ThreadRuns::kEnded) == 0)
                delete runs;
        }
    };
    thread_local Holder held;
    return *held.runs;
}

// Gives up a call's hold on runs; the last one of the call and the thread to let go deletes them.
void Release(ThreadRuns* runs)
{
    if (runs->claim.fetch_and(ThreadRuns::kEnded, std::memory_order_acq_rel) & ThreadRuns::kEnded)
        delete runs;
}

// A number of its own for every call that writes to threads' runs: even, never 0.
uint64_t NextCall()
{
    static std::atomic<uint64_t> calls { 0 };
    return 2 * (calls.fetch_add(1, std::memory_order_relaxed) + 1);
}

} // namespace

// Scan record of one call. Each band writes the runs of its rows straight from their pixels, in one
// pass, while they stay few: the only band of a frame into the run vector itself, the bands of several
// into the runs of the thread that scans them (ThreadRuns), or into buffers of their own. The merge sizes the run
// vector, and every band then turns its rows' run counts into the row index and copies its buffer in place. A band
// whose runs grow many, as on noise, keeps the masks of its remaining rows and counts their runs instead, and writes
// those runs in place from the masks, or, for rows of at most one run in kInPlacePixelsPerRun pixels, from their pixels
// read again: copying a buffer as large as the frame would cost more than a second pass.
struct RUN_PAR {
    int bandCount;
    const std::vector<int>* bounds;
    const cv::Mat* image;
    std::vector<LyxRun>* runs;
    int* maxRunsPerRow;
    const cv::Rect* roi;
    std::vector<int>* rowIndex;
    std::vector<int> bandMaxRuns;
    rlc::ScanForm form;
    int words;
    uint64_t* masks; // `words` per row of the rectangle
    std::vector<std::vector<LyxRun>>* direct; // a buffer for every band, kept from call to call
    std::vector<int> directEnd; // the first row of each band written through its mask
    std::vector<int> bandRuns; // the runs of each band
    std::vector<int> bandFirst; // the first run of each band, and the run count (count_band)
    // With threadRuns set by the caller (nonzero: the call's number), bands write their runs to the
    // executing thread's runs where this call can hold them: bandHeld[b] tells where band b's are, from
    // bandAt[b] on, and bandClaims[b] that band b took the hold, which the record gives up at its end.
    uint64_t threadRuns = 0;
    std::vector<ThreadRuns*> bandHeld;
    std::vector<size_t> bandAt;
    std::vector<ThreadRuns*> bandClaims;
    // The run vector's storage and size as the call found them, where bands that fit are placed before
    // the merge sizes it (fits_now), and whether some band was.
    LyxRun* foundRuns = nullptr;
    size_t foundSize = 0;
    std::atomic<bool> placedAhead { false };

    RUN_PAR(const std::vector<int>& b, const cv::Mat& img, const cv::Rect& r, std::vector<LyxRun>& out,
        std::vector<int>& index, int& maxRuns, std::vector<uint64_t>& maskStore,
        std::vector<std::vector<LyxRun>>& buffers)
        : bandCount(static_cast<int>(b.size()) - 1)
        , bounds(&b)
        , image(&img)
        , runs(&out)
        , maxRunsPerRow(&maxRuns)
        , roi(&r)
        , rowIndex(&index)
        , bandMaxRuns(std::max(bandCount, 0), 0)
        , form(rlc::ChosenScanForm())
        , words(rlc::MaskWords(r.x, r.x + r.width))
        , direct(&buffers)
        , directEnd(std::max(bandCount, 0), 0)
        , bandRuns(std::max(bandCount, 0), 0)
        , bandFirst(std::max(bandCount, 0) + 1, 0)
        , bandHeld(std::max(bandCount, 0), nullptr)
        , bandAt(std::max(bandCount, 0), 0)
        , bandClaims(std::max(bandCount, 0), nullptr)
    {
        rlc::ResizeBulk(maskStore, static_cast<size_t>(words) * static_cast<size_t>(std::max(r.height, 0)));
        masks = maskStore.data();
        if (buffers.size() < directEnd.size())
            buffers.resize(directEnd.size());
    }

    RUN_PAR(const RUN_PAR&) = delete;
    RUN_PAR& operator=(const RUN_PAR&) = delete;
    ~RUN_PAR()
    {
        for (ThreadRuns* claimed : bandClaims) {
            if (claimed)
                Release(claimed);
        }
    }

    uint64_t* MaskOf(int r) const { return masks + static_cast<size_t>(r - roi->y) * static_cast<size_t>(words); }

    // First pass: rowIndex[r] holds the run count of row r until the merge, copied there at the band's
    // end from the thread's own scratch: the row index's lines were last written by other threads, and
    // a store to one as each row was done held up the stores after it (blobs on 8 threads: 4.3-4.6
    // against 4.6-5.0 us a band). Rows go straight to runs
    // until the band holds more than one run for every kDirectPixelsPerRun of its pixels; the only band
    // of a frame writes them in place, in the wide form up to one for every kInPlacePixelsPerRun, in the
    // AVX2 form whatever their number.
    void operator()(int b)
    {
        const int x0 = roi->x, x1 = roi->x + roi->width;
        const bool inPlace = bandCount == 1;
        const long long pixelsPerRun = !inPlace || !rlc::PacksTransitions(form) ? kDirectPixelsPerRun
            : form == rlc::ScanForm::Avx2                                       ? kInPlaceAvx2PixelsPerRun
                                                                                : kInPlacePixelsPerRun;
        // Rows too wide for the transitions of one pass take the masks.
        const bool narrow = roi->width <= rlc::kMaxTransitionWidth;
        const bool readAhead
            = rlc::ReadsPixelsAhead(static_cast<size_t>(roi->width) * static_cast<size_t>(roi->height));
        // The only band writes the call's run vector, whose lines the call before left in memory on
        // such frames; the bands of several write their threads' own runs, kept in their caches.
        const bool linesAhead = readAhead && inPlace;
        // The runs of a row are written once the next row's transitions are found: its transitions
        // are read back long after they were stored, not while the stores are still on their way.
        uint16_t* pos = narrow ? rlc::TransitionScratch(x0, x1, 0) : nullptr;
        uint16_t* held = narrow ? rlc::TransitionScratch(x0, x1, 1) : nullptr;
        int heldCount = 0;
        size_t heldAt = 0;
        // Whether a row's runs wait in `held`, and whether `held` has the transitions of the row before.
        bool holding = false, heldRow = false;
        const size_t room = static_cast<size_t>(roi->width + 1) / 2; // most runs of a row
        // The band's runs go to the thread's own runs, whose room the call set when it took them, or
        // else to a buffer that grows as they come.
        const size_t keptRoom = BandRoom(b, pixelsPerRun);
        ThreadRuns* kept = inPlace || !narrow ? nullptr : HoldOwnRuns(b, keptRoom);
        std::vector<LyxRun>& buffer = inPlace ? *runs : (*direct)[static_cast<size_t>(b)];
        LyxRun* const keptAt = kept ? kept->runs + kept->used : nullptr;
        size_t used = 0;
        long long pixels = 0;
        int best = 0;
        int expected = 0;
        const int first = (*bounds)[b];
        const int last = (*bounds)[b + 1];
        int* counts = RowCountScratch(last - first);
        // Whether runs of the band were stored past the cache, to be fenced at its end.
        bool streamedAny = false;
        // The runs of the row before r, held in `held`; the only band's runs bound for far more than
        // the cache holds are stored past it.
        // Whether the runs held at row r are stored past the cache: the band's runs so far, projected
        // over all its rows, without a division a row.
        const size_t streamedFrom = StreamedFrom();
        const auto streams = [&](int r) {
            return inPlace
                && used * static_cast<size_t>(last - first) * sizeof(LyxRun)
                > streamedFrom * static_cast<size_t>(r - first);
        };
        const auto heldOut = [&] { return (kept ? keptAt : buffer.data()) + heldAt; };
        const auto writeHeld = [&](int r) {
            const bool streamed = streams(r);
            rlc::RunsOfTransitions(form, held, heldCount, r - 1, x0, heldOut(), streamed, linesAhead);
            streamedAny = streamedAny || streamed;
        };
        // Rows of few runs in the AVX2 and the wide form take one loop over them all (ScanSparseRows).
        const bool sparseRows
            = (form == rlc::ScanForm::Avx2 || form == rlc::ScanForm::Wide) && narrow && roi->width > 0;
        int r = first;
        for (; r < last; ++r) {
            if (static_cast<long long>(used) * pixelsPerRun > pixels || !narrow)
                break;
            if (sparseRows && rlc::SparseRowsFollow(form, expected, words)) {
                LyxRun* const base = kept ? keptAt : buffer.data();
                if (holding) {
                    rlc::RunsOfTransitions(form, held, heldCount, r - 1, x0, base + heldAt, false, linesAhead);
                    holding = false;
                }
                rlc::SparseRows rows { image->ptr<uint8_t>(r) + x0, image->step.p[0], x0, roi->width, r, last,
                    base + used, kept ? keptAt + keptRoom : base + buffer.size(), counts + (r - first), best,
                    expected };
                rlc::ScanSparseRows(form, rows, pos, held);
                if (rows.row > r) {
                    used = static_cast<size_t>(rows.out - base);
                    pixels += static_cast<long long>(rows.row - r) * roi->width;
                    best = rows.best;
                    expected = rows.transitions;
                    heldRow = false;
                    r = rows.row - 1;
                    continue;
                }
                // A row whose runs outgrow the buffer takes the way of other rows, which grows it.
            }
            // A dense row whose pixels are those of the row before has its transitions: the compare
            // costs a fraction of finding them again.
            const bool again = heldRow && Repeats(expected) && SamePixels(r - 1, r);
            // The row before's count tells how dense this one is likely to be; the runs held are written
            // along with the row's transitions. Whatever storage grows after keeps them.
            const bool heldNow = holding && !again;
            int count = heldCount;
            if (heldNow) {
                const bool streamed = streams(r);
                count = rlc::RowTransitionsAndRuns(form, image->ptr<uint8_t>(r), x0, x1, pos, expected,
                    { held, heldCount, r - 1, x0, heldOut(), streamed, linesAhead }, readAhead);
                streamedAny = streamedAny || streamed;
                holding = false;
            } else if (!again) {
                count = rlc::RowTransitions(form, image->ptr<uint8_t>(r), x0, x1, pos, expected, nullptr, 0, readAhead);
            }
            expected = count;
            const int n = count / 2;
            const size_t need = used + static_cast<size_t>(n);
            if (!kept && buffer.capacity() < need) {
                // Room for the band at the density of its rows so far: one move of what is written, not
                // one at every doubling, and fresh storage advised at once when there is none. A band's
                // own buffer never holds more than its rows give before they turn to masks: on a dense
                // frame its first row alone would otherwise reserve the band at that density, kept
                // with the thread (120 MB over the bands of a checkerboard at 20 MP).
                const size_t done = static_cast<size_t>(r - (*bounds)[b] + 1);
                const size_t rows = static_cast<size_t>((*bounds)[b + 1] - (*bounds)[b]);
                // An eighth above the rows so far and growth by half: doubling on noise, whose rows vary
                // a little around the first ones, kept 1.7 times the frame's runs.
                const size_t projected = need * rows / done;
                size_t want = std::max(projected + projected / 8 + room, buffer.capacity() + buffer.capacity() / 2);
                if (!inPlace)
                    want = std::min(want, BandRoom(b, pixelsPerRun));
                rlc::ReserveBulk(buffer, want);
            }
            // The rows of ScanSparseRows write up to the buffer's size: it grows to its capacity.
            if (!kept && buffer.size() < need)
                buffer.resize(sparseRows ? buffer.capacity() : need);
            if (holding)
                writeHeld(r);
            if (!again)
                std::swap(pos, held);
            holding = heldRow = true;
            heldCount = count;
            heldAt = used;
            counts[r - first] = n;
            best = std::max(best, n);
            used += static_cast<size_t>(n);
            pixels += roi->width;
        }
        if (holding)
            writeHeld(r);
        if (streamedAny)
            rlc::FenceStreamedRuns();
        directEnd[b] = r;
        if (kept) {
            bandAt[static_cast<size_t>(b)] = kept->used;
            kept->used += used;
        }
        size_t total = used;
        for (; r < (*bounds)[b + 1]; ++r) {
            const int n = rlc::MaskRow(form, image->ptr<uint8_t>(r), x0, x1, MaskOf(r));
            counts[r - first] = n;
            best = std::max(best, n);
            total += static_cast<size_t>(n);
        }
        std::copy(counts, counts + ((*bounds)[b + 1] - first), rowIndex->data() + first);
        bandMaxRuns[b] = best;
        bandRuns[static_cast<size_t>(b)] = static_cast<int>(total);
    }

    // The executing thread's runs if this call holds them or can take the hold, and they have room for
    // `need` more, for band b. Their room is what the thread wrote in the last call it took part in,
    // twice, and at least two bands: a thread that takes more bands than that writes the others to
    // their own buffers, and the room grows at its next call.
    ThreadRuns* HoldOwnRuns(int b, size_t need)
    {
        if (threadRuns == 0)
            return nullptr;
        ThreadRuns& own = OwnRuns();
        const uint64_t claim = own.claim.load(std::memory_order_acquire);
        if (claim == 0) {
            own.Room(std::max(2 * own.used, 2 * BandRoom(0, kDirectPixelsPerRun)));
            own.claim.store(threadRuns, std::memory_order_relaxed);
            own.used = 0;
            bandClaims[static_cast<size_t>(b)] = &own;
        } else if (claim != threadRuns) {
            return nullptr;
        }
        if (own.used + need > own.room)
            return nullptr;
        bandHeld[static_cast<size_t>(b)] = &own;
        return &own;
    }

    // Most runs band b writes before it turns to masks: at most one for every pixelsPerRun of the rows
    // before its last, then the runs of one row.
    size_t BandRoom(int b, long long pixelsPerRun) const
    {
        const size_t rows = static_cast<size_t>((*bounds)[b + 1] - (*bounds)[b]);
        return static_cast<size_t>(static_cast<long long>(rows) * roi->width / pixelsPerRun)
            + static_cast<size_t>(roi->width + 1) / 2;
    }

    // The calling thread's room for the run counts of n rows, kept for its next bands.
    static int* RowCountScratch(int n)
    {
        thread_local std::vector<int> counts;
        if (counts.size() < static_cast<size_t>(n))
            counts.resize(static_cast<size_t>(n));
        return counts.data();
    }

    void merge_runs()
    {
        int offset = 0;
        for (int r = bounds->front(); r < bounds->back(); ++r) {
            const int n = (*rowIndex)[r];
            (*rowIndex)[r] = offset;
            offset += n;
        }
        (*rowIndex)[bounds->back()] = offset;
        *maxRunsPerRow = bandMaxRuns.empty() ? 0 : *std::max_element(bandMaxRuns.begin(), bandMaxRuns.end());
        if (bandCount == 1) {
            // The only band's runs so far are in the vector already: storage that grows keeps them.
            rlc::ReserveBulk(*runs, static_cast<size_t>(offset));
            runs->resize(static_cast<size_t>(offset));
        } else {
            rlc::ResizeBulk(*runs, static_cast<size_t>(offset));
        }
    }

    // Whether band b keeps masks of rows whose runs place_band writes.
    bool masked(int b) const { return directEnd[b] < (*bounds)[b + 1]; }

    // Band b and all before it counted: the first run of the band after it.
    void count_band(int b)
    {
        bandFirst[static_cast<size_t>(b) + 1] = bandFirst[static_cast<size_t>(b)] + bandRuns[static_cast<size_t>(b)];
    }

    // Whether counted band b can be placed before the merge sizes the run vector: when its runs lie
    // within what the vector held when the call began, as the last frame's runs, which the merge keeps.
    bool fits_now(int b)
    {
        if (static_cast<size_t>(bandFirst[static_cast<size_t>(b) + 1]) > foundSize)
            return false;
        placedAhead.store(true, std::memory_order_relaxed);
        return true;
    }

    // Band b placed before the merge, into the storage the call found; the merge may meanwhile size
    // the vector, without moving it.
    void place_early(int b) { place_band(b, foundRuns, foundSize); }

    // The merge by band, for bands that turn their own rows' counts into offsets (place_band), once
    // every band is counted: the run count, the most runs of a row, and room for the runs. Bands
    // placed before it may still be writing: only storage too small for the runs waits for them,
    // and then keeps what they wrote. Tells whether placing the bands is to be balanced band by band:
    // only when some band writes runs from its masks, not when every band only copies its buffer.
    template <typename D> bool merge_bands(const D& drain)
    {
        const int offset = bandFirst[static_cast<size_t>(bandCount)];
        (*rowIndex)[bounds->back()] = offset;
        *maxRunsPerRow = bandMaxRuns.empty() ? 0 : *std::max_element(bandMaxRuns.begin(), bandMaxRuns.end());
        if (runs->capacity() >= static_cast<size_t>(offset)) {
            runs->resize(static_cast<size_t>(offset));
        } else {
            drain();
            if (placedAhead.load(std::memory_order_relaxed)) {
                rlc::ReserveBulk(*runs, static_cast<size_t>(offset));
                runs->resize(static_cast<size_t>(offset));
            } else {
                rlc::ResizeBulk(*runs, static_cast<size_t>(offset));
            }
        }
        bool masks = false;
        for (int b = 0; b < bandCount; ++b)
            masks = masks || masked(b);
        return masks;
    }

    // Band b's rows' run counts into offsets from the band's first run, then its runs in place.
    void place_band(int b) { place_band(b, runs->data(), runs->size()); }
    void place_band(int b, LyxRun* all, size_t size)
    {
        int offset = bandFirst[static_cast<size_t>(b)];
        for (int r = (*bounds)[b]; r < (*bounds)[b + 1]; ++r) {
            const int n = (*rowIndex)[r];
            (*rowIndex)[r] = offset;
            offset += n;
        }
        write_band(b, bandFirst[static_cast<size_t>(b) + 1], all, size);
    }

    // Second pass: every row's runs land at its row-index entry. A row with room enough after it
    // in its band may leave scratch there, which the band's later rows overwrite.
    void write_runs(int b) { write_band(b, (*rowIndex)[(*bounds)[b + 1]], runs->data(), runs->size()); }

    // The same for a band whose runs end at bandEnd, into `all`, of `size` runs; of the row index only
    // the band's own entries are read.
    void write_band(int b, int bandEnd, LyxRun* all, size_t size)
    {
        const int* index = rowIndex->data();
        const int first = (*bounds)[b], last = (*bounds)[b + 1];
        const auto start = [&](int r) { return r < last ? index[r] : bandEnd; };
        const int written = start(directEnd[b]) - index[first];
        if (written > 0 && bandCount > 1) {
            const ThreadRuns* from = bandHeld[static_cast<size_t>(b)];
            std::memcpy(static_cast<void*>(all + index[first]),
                from ? from->runs + bandAt[static_cast<size_t>(b)] : (*direct)[static_cast<size_t>(b)].data(),
                static_cast<size_t>(written) * sizeof(LyxRun));
        }
        const bool transitions = rlc::PacksTransitions(form) && roi->width <= rlc::kMaxTransitionWidth;
        // As in the first pass, a row's runs wait until the next such row's transitions are found.
        uint16_t* pos = transitions ? rlc::TransitionScratch(roi->x, roi->x + roi->width, 0) : nullptr;
        uint16_t* held = transitions ? rlc::TransitionScratch(roi->x, roi->x + roi->width, 1) : nullptr;
        int heldCount = 0, heldRow = -1;
        LyxRun* heldOut = nullptr;
        const bool streamed = Outgrows(size);
        for (int r = directEnd[b]; r < last; ++r) {
            const int end = start(r + 1);
            const int n = end - index[r];
            if (n == 0)
                continue;
            LyxRun* out = all + index[r];
            if (pos
                && (form == rlc::ScanForm::Avx2 || streamed
                    || static_cast<long long>(n) * kInPlacePixelsPerRun <= roi->width)) {
                // Rows of a band that outgrew its buffer but not one run in eight pixels take the
                // transitions of their masks, written in place: faster than the runs of the masks
                // found one word at a time, and than reading their pixels again. In the AVX2 form,
                // which packs no runs of masks, denser rows too (the kernels alone on 5 MP, one
                // thread: noise of 50 % 1.0 against 2.4 ms, checkerboard 2.2 against 3.3), and in the
                // wide form the denser rows of runs stored past the cache, which the runs of masks store
                // through it (checkerboard at 20 MP, one thread: 1.42-1.70 -> 1.08-1.20 of the read
                // plus store, on 15 threads 1.60-2.45 -> 1.15-1.38).
                // As in the first pass, a dense row with the mask of the row before takes its transitions.
                const bool again = heldRow == r - 1 && Repeats(2 * n) && SameMask(r - 1, r);
                // The lines of the runs held, stored through the cache, are asked for meanwhile; dense
                // runs stored past it are written along the packing (MaskTransitionsAndRuns).
                int count = heldCount;
                if (heldOut && !again) {
                    count = rlc::MaskTransitionsAndRuns(form, MaskOf(r), words, roi->width, pos, 2 * n,
                        { held, heldCount, heldRow, roi->x, heldOut, streamed });
                } else {
                    if (!again)
                        count = rlc::MaskTransitions(form, MaskOf(r), words, roi->width, pos, 2 * n);
                    if (heldOut)
                        rlc::RunsOfTransitions(form, held, heldCount, heldRow, roi->x, heldOut, streamed);
                }
                if (!again)
                    std::swap(pos, held);
                heldCount = count;
                heldRow = r;
                heldOut = out;
            } else if (form != rlc::ScanForm::Wide || n < rlc::kPackedRunsPerWord * words) {
                rlc::RunsOfMask(std::min(form, rlc::ScanForm::Mask), MaskOf(r), words, r, roi->x, out);
            } else if (bandEnd - end >= rlc::kScanAhead) {
                // Its scratch lands on later rows only, so never on the runs of a row still held.
                rlc::RunsOfMaskAhead(MaskOf(r), words, r, roi->x, out, n >= 16 * words);
            } else {
                rlc::RunsOfMask(form, MaskOf(r), words, r, roi->x, out);
            }
        }
        if (heldOut)
            rlc::RunsOfTransitions(form, held, heldCount, heldRow, roi->x, heldOut, streamed);
        if (streamed)
            rlc::FenceStreamedRuns();
    }

    void release_redundance() { bandMaxRuns.clear(); }

    // Whether rows of about `transitions` are dense enough to be compared with the row before: on
    // sparse rows the compare would cost as much as the scan, read up to the first edge that moved.
    bool Repeats(int transitions) const { return transitions > kRepeatTransitionsPerWord * words; }
    // Rows of noise differ in their first pixels: those are compared without a call, by the bytes'
    // high bits, set where a byte is not zero.
    bool SamePixels(int a, int b) const
    {
        const uint8_t* p = image->ptr<uint8_t>(a) + roi->x;
        const uint8_t* q = image->ptr<uint8_t>(b) + roi->x;
        uint64_t u = 0, v = 0;
        if (roi->width >= static_cast<int>(sizeof u)) {
            std::memcpy(&u, p, sizeof u);
            std::memcpy(&v, q, sizeof v);
        }
        constexpr uint64_t low = 0x7F7F7F7F7F7F7F7Full;
        const auto set = [](uint64_t x) { return (x | ((x & low) + low)) & ~low; };
        return set(u) == set(v) && rlc::SameMask(form, p, q, roi->width);
    }
    bool SameMask(int a, int b) const
    {
        return MaskOf(a)[0] == MaskOf(b)[0]
            && std::memcmp(MaskOf(a), MaskOf(b), static_cast<size_t>(words) * sizeof(uint64_t)) == 0;
    }

    // Pixels a run at least while a band's rows are written straight to runs: above this share the
    // copy of its buffer costs more than the mask pass it saves.
    static constexpr int kDirectPixelsPerRun = 32;
    // The same for the only band in the AVX2 and the wide form, which copies nothing: on frames denser
    // than this, noise of 50 % or a checkerboard, the runs of the masks are written faster than those of
    // the transitions once the frame outgrows the cache. In the AVX2 form, up to here rather than up to
    // kDirectPixelsPerRun: one thread, 20 MP, noise of 10 % 1.87 -> 1.64 of the read plus store,
    // stripes 2.04 -> 1.71, 5 MP alike.
    static constexpr int kInPlacePixelsPerRun = 8;
    // The same for the only band in the AVX2 form: a run a pixel, more than any row holds, so that every
    // row goes straight to runs. The pass over the masks costs more there than it saves, whose runs come
    // from their transitions as the pixels' do (one thread, in one process call by call: checkerboard
    // 5 MP 2.05 -> 1.88 ms, 20 MP 9.7 -> 9.0, noise of 50 % 20 MP 8.3 -> 7.5).
    static constexpr int kInPlaceAvx2PixelsPerRun = 1;
    // Whether bands are placed as soon as the bands before them are counted (InTwoStepsAhead): where
    // the last frame held a run for every kAheadPixelsPerRun pixels or fewer.
    static bool PlacesAhead(size_t lastRuns, int pixels)
    {
        return lastRuns * kAheadPixelsPerRun >= static_cast<size_t>(std::max(pixels, 1));
    }
    static constexpr size_t kAheadPixelsPerRun = 32;
    // Whether a call's `runs` take more than StreamedFrom: far more than a cache keeps beside the frame,
    // so that the passes after the scan read them from memory anyway, and they are stored past the
    // cache rather than having every line they land on read first.
    bool Outgrows(size_t runs) const { return runs * sizeof(LyxRun) > StreamedFrom(); }
    // Bytes of runs from which they are stored past the cache: kStreamedRunBytes, or less where they and
    // the frame together take more than kStreamedTotalBytes (stripes of 8 at 20 MP, one thread: 15 MB of
    // runs beside the 20 MB frame, 1.24-1.60 -> 1.07-1.21 of the read plus their store; the region pass
    // after it the same, 25.2-27.7 against 25.7-25.9 ms).
    size_t StreamedFrom() const
    {
        const size_t frame
            = static_cast<size_t>(std::max(roi->width, 0)) * static_cast<size_t>(std::max(roi->height, 0));
        return frame + kStreamedFewestBytes >= kStreamedTotalBytes
            ? kStreamedFewestBytes
            : std::min(kStreamedRunBytes, kStreamedTotalBytes - frame);
    }
    static constexpr size_t kStreamedRunBytes = size_t { 16 } << 20;
    static constexpr size_t kStreamedTotalBytes = size_t { 24 } << 20;
    static constexpr size_t kStreamedFewestBytes = size_t { 1 } << 20;
    // Transitions a word above which a row is compared with the row before (Repeats).
    static constexpr int kRepeatTransitionsPerWord = 2;
};

namespace {

// Row masks of the calling thread's scans, kept from one call to the next: the workers of a call
// write and read them, and calls on other threads have their own.
std::vector<uint64_t>& ScanMasks()
{
    thread_local std::vector<uint64_t> masks;
    return masks;
}

// Run buffers of the bands of the calling thread's scans, kept as the masks are.
std::vector<std::vector<LyxRun>>& ScanBuffers()
{
    thread_local std::vector<std::vector<LyxRun>> buffers;
    return buffers;
}

} // namespace

std::vector<int> RLC::ScanLimits(const cv::Rect& r, int t)
{
    const int step = (r.height - 1) / t + 1;
    std::vector<int> limits { r.y };
    while (static_cast<int>(limits.size()) - 1 < t && limits.back() < r.y + r.height) {
        limits.push_back(std::min(limits.back() + step, r.y + r.height));
    }
    return limits;
}

void RLC::GetRuns(const cv::Mat& image, std::vector<LyxRun>& runs, const cv::Rect& rect, std::vector<int>& rowIndex,
    int& maxRunsPerRow, int workers)
{
    // Only single-channel bytes can be scanned; anything else leaves the outputs alone.
    if (image.channels() != 1 || image.depth() != CV_8U)
        return;
    const cv::Rect r = rect & cv::Rect(0, 0, image.cols, image.rows);
    rowIndex.resize(static_cast<size_t>(image.rows) + 1);
    const std::vector<int> limits = ScanLimits(r, rlc::PiecesFor(workers));
    RUN_PAR scan(limits, image, r, runs, rowIndex, maxRunsPerRow, ScanMasks(), ScanBuffers());
    if (scan.bandCount > 1 && workers > 1) {
        scan.threadRuns = NextCall();
        // One hand-off: a thread places each band of its own, whose buffers and row counts are in its
        // cache, once the bands before it are counted, where the runs vector holds it already; the band
        // that finishes last merges, and the rest is placed after it.
        struct Ahead {
            RUN_PAR& scan;
            void counted(int b) const { scan.count_band(b); }
            bool fits(int b) const { return scan.fits_now(b); }
            void early(int b) const { scan.place_early(b); }
        };
        scan.foundRuns = runs.data();
        scan.foundSize = runs.size();
        const int threads = rlc::ThreadsThatCanRun(workers);
        const auto first = [&](int b) { scan(b); };
        const auto second = [&](int b) { scan.place_band(b); };
        // Only where the last frame's runs were many: the counting in order costs more than it saves
        // where bands take microseconds (blobs at 5 MP on 15 threads: 0.067-0.076 -> 0.081-0.108 ms).
        if (RUN_PAR::PlacesAhead(runs.size(), r.area())) {
            rlc::InTwoStepsAhead(
                scan.bandCount, threads, first, [&](const auto& drain) { return scan.merge_bands(drain); }, second,
                Ahead { scan });
        } else {
            rlc::InTwoSteps(
                scan.bandCount, threads, first,
                [&] {
                    for (int b = 0; b < scan.bandCount; ++b)
                        scan.count_band(b);
                    return scan.merge_bands([] {});
                },
                second);
        }
    } else {
        for (int b = 0; b < scan.bandCount; ++b)
            scan(b);
        scan.merge_runs();
        for (int b = 0; b < scan.bandCount; ++b)
            scan.write_runs(b);
    }
    scan.release_redundance();
}

namespace {

// Frames up to this many pixels hand their row bands to the workers once, for the run writing and
// the linking together: at this size a second hand-off and runs written on one core and linked on
// another cost as much as the work itself.
constexpr long long kLinkedScanPixels = 1 << 19;

// Fewest row bands of such a frame with two threads or more. With two threads on cores that other
// processes share, one of them often runs at half speed; of four bands the fast thread then waits
// for the slow one's second band, of six it takes a fourth band itself. With more threads each more
// band costs a seam on the calling thread and gains less.
constexpr int kFewestLinkedBands = 6;

} // namespace

bool RLC::ScansWithLinking(const cv::Rect& rect, int workers)
{
    return workers > 1 && static_cast<long long>(rect.width) * rect.height <= kLinkedScanPixels;
}

void RLC::ScanAndLink(const cv::Mat& image)
{
    const cv::Rect r = scan.roi & cv::Rect(0, 0, image.cols, image.rows);
    scan.rowIndex.resize(static_cast<size_t>(image.rows) + 1);
    // Two bands for every thread that can take one, and no fewer than kFewestLinkedBands: on a busy
    // machine a band held up on a core that another process has then delays the frame by half a
    // thread's share, not a whole one.
    const int threads = rlc::ThreadsThatCanRun(Workers());
    const std::vector<int> limits = ScanLimits(r, threads < 2 ? 1 : std::max(2 * threads, kFewestLinkedBands));
    RUN_PAR par(limits, image, r, scan.runs, scan.rowIndex, scan.maxRunsPerRow, ScanMasks(), ScanBuffers());
    // Counting the runs of a small frame takes less than handing it to the workers.
    for (int b = 0; b < par.bandCount; ++b)
        par(b);
    par.merge_runs();
    scan.runCount = static_cast<int>(scan.runs.size());
    chosen.bucketStride = 2 * scan.maxRunsPerRow;
    if (scan.runCount < 1)
        return;
    // The linking bands are the row bands that hold runs; each writes its runs before linking them.
    std::vector<int> bands { 0 }, rowBand;
    for (int b = 0; b < par.bandCount; ++b) {
        const int end = scan.rowIndex[static_cast<size_t>(limits[b + 1])];
        if (end > bands.back()) {
            bands.push_back(end);
            rowBand.push_back(b);
        }
    }
    LinkInBands(bands, [&](int k) { par.write_runs(rowBand[static_cast<size_t>(k)]); });
}

namespace {

// Runs the engine cannot take: without pixels, or with coordinates below 0 or beyond its largest.
bool Invalid(const LyxRun& r)
{
    return r.row < 0 || r.colStart < 0 || r.colStart > r.colEnd || r.row > rlc::kMaxListCoordinate
        || r.colEnd > rlc::kMaxListCoordinate;
}

// True when the list is already what linking needs: valid runs by row and column, apart within a row.
bool IsEngineOrder(const std::vector<LyxRun>& list)
{
    int prevRow = -1;
    int prevEnd = -1;
    for (const LyxRun& r : list) {
        if (Invalid(r))
            return false;
        if (r.row < prevRow || (r.row == prevRow && r.colStart <= prevEnd + 1))
            return false;
        prevRow = r.row;
        prevEnd = r.colEnd;
    }
    return true;
}

// Drops the runs the engine cannot take, sorts by (row, first column) and merges runs of one row that
// overlap or touch, since linking needs background between the runs of a row.
void Normalise(std::vector<LyxRun>& list)
{
    std::erase_if(list, Invalid);
    std::sort(list.begin(), list.end(),
        [](const LyxRun& a, const LyxRun& b) { return a.row != b.row ? a.row < b.row : a.colStart < b.colStart; });
    size_t kept = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        if (kept > 0 && list[kept - 1].row == list[i].row && list[i].colStart <= list[kept - 1].colEnd + 1) {
            list[kept - 1].colEnd = std::max(list[kept - 1].colEnd, list[i].colEnd);
        } else {
            list[kept++] = list[i];
        }
    }
    list.resize(kept);
}

} // namespace

void RLC::GetOrderRun(std::vector<LyxRun>& list, std::vector<int>& rowIndexOut, int& maxRuns, int& maxColEnd)
{
    if (!IsEngineOrder(list)) {
        Normalise(list);
        if (&list != &scan.runs)
            scan.runs = list;
    }
    if (list.empty())
        return;
    const int lastRow = list.back().row;
    maxRuns = 0;
    maxColEnd = 0;
    rowIndexOut.assign(static_cast<size_t>(lastRow) + 2, 0);
    for (const LyxRun& r : list) {
        ++rowIndexOut[static_cast<size_t>(r.row) + 1];
        maxColEnd = std::max(maxColEnd, r.colEnd);
    }
    for (int r = 0; r <= lastRow; ++r) {
        maxRuns = std::max(maxRuns, rowIndexOut[r + 1]);
        rowIndexOut[r + 1] += rowIndexOut[r];
    }
}
