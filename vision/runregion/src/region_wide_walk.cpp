// Walks of long contour lists shared by the workers, giving what the walk of one worker gives.
#include "contour_walk.h"
#include "parallel_bands.h"
#include "rlc.h"

#include <algorithm>
#include <atomic>
#include <emmintrin.h>
#include <memory>
#include <type_traits>

namespace {

constexpr int kWideChunk = 256;
// The counted walk's chunks: about this many a worker, of no more contours than kCountedChunk. The
// holes of one chunk lie in a few neighbouring rows, whose links its worker then reads from its own
// cache: in chunks of 256 the eight workers of a noisy frame each read the others' rows, and noting
// took 36 ms of their time at 5 MP; in chunks of 8192, 23 ms (one worker alone: 24 ms).
constexpr int kChunksPerWorker = 8;
constexpr int kCountedChunk = 8192;
// A worker takes chunks in stripes of neighbouring ones, at least this many stripes a worker: it then
// walks on into rows whose links the end of its last chunk asked for and whose holes it already
// reached, where the next chunk handed to another worker found them in this one's cache or nowhere
// (20 MP noise on four workers: noting 110 -> 80 ms of their time, the walk 34 -> 30 ms).
constexpr int kStripesPerWorker = 10;
// Runs that the write asks for ahead of the one it copies: the notes give them in walk order, which
// reads them from lines all over the rows of a chunk, each waited for in turn (20 MP noise on four
// workers: the walk 45 -> 36 ms, 5 MP 10.4 -> 8.3 ms).
constexpr int kRunsAsked = 64;
// Entries a worker of the long-list walk claims of the scratch at a time: a few chunks' runs, and no
// more than a share of the scratch.
constexpr size_t kScratchBlock = size_t { 1 } << 14, kScratchBlockMost = size_t { 1 } << 18;

// True when every listed contour has two ends, a start and an end, as the holes of a frame like a
// checkerboard have: such a contour holds exactly one run.
bool AllOneRun(std::span<const int> contours, const int* link)
{
    for (int h : contours) {
        unsigned next;
        if (!rlc::TwoEnds(static_cast<unsigned>(h < 0 ? -h : h), link, next))
            return false;
    }
    return true;
}

// Counts the runs whose starts lie on the listed contours, noting them at `note` while `room` lasts,
// and with Pixels their pixels. Two-end contours, a start and an end, take their run without the
// walk; in the walk every end is noted in place and only a start moves the count on, so the walk
// takes no branch on which kind of end it meets.
template <bool Pixels>
size_t NoteStarts(std::span<const int> contours, const int* link, const LyxRun* runs, int* note, size_t room,
    int& pixels, unsigned ahead, unsigned ends)
{
    size_t count = 0;
    int sum = 0;
    // As the one-thread walk does, over the rows of the chunk and a little below them: the lines of
    // both tables are asked for before the holes' walks want them (8-thread walk at 5 MP on noise
    // 5.9 -> 3.2-4.2 ms), and those of the windows after into the outer caches (noise of 50 % at
    // 20 MP on 3 and 15 workers: 2-3 % less time for the whole region pass).
    const unsigned lastAsked = ahead != 0 && ends > 32 ? ends - 32 : 0;
    unsigned asked = 0, askedFar = 0;
    const auto askAhead = [&](unsigned e0) {
        const unsigned until = std::min(e0 + ahead, lastAsked);
        asked = rlc::AskLines(link, runs, std::max(asked, e0), until);
        askedFar = rlc::AskLines<_MM_HINT_T2>(
            link, runs, std::max(askedFar, until), std::min(e0 + rlc::kFarWindows * ahead, lastAsked));
    };
    const auto take = [&](unsigned r) {
        if constexpr (Pixels)
            sum += runs[r].colEnd - runs[r].colStart + 1;
        if (count < room)
            note[count] = static_cast<int>(r);
        ++count;
    };
    rlc::EachContour(
        contours, link, take,
        [&](unsigned e) {
            if constexpr (Pixels) {
                if (!(e & 1))
                    take(e >> 1);
            } else {
                if (count < room)
                    note[count] = static_cast<int>(e >> 1);
                count += ~e & 1;
            }
        },
        askAhead);
    pixels = sum;
    return count;
}

// Contours [b, e) of the list while each holds one run: writes the run of contour i at place i of
// each output asked for and returns the first that holds more or none (e when all hold one), with
// the pixels before it. Four holes side by side in a row, numbered one after the other (most holes
// of a dense frame), are taken in one step: hole t has root end h + 2t, linked only to the next end,
// so they hold runs r..r + 3; the check costs four vector compares, where the holes one at a time
// took about 40 instructions each, most of a checkerboard's walk on several workers.
template <bool Indexes, bool Copies, bool Gather>
int OneRunChunk(const int* heads, int b, int e, const int* link, unsigned ends, const LyxRun* runs, int* idx,
    LyxRun* copies, LyxRun* gatherAt, int& pixels)
{
    static_assert(sizeof(LyxRun) == 12, "runs are three ints");
    int sum = 0;
    // Lane sums of the four-run blocks; only the column lanes count at the end.
    __m128i sumA = _mm_setzero_si128(), sumB = _mm_setzero_si128(), sumC = _mm_setzero_si128();
    int blocks = 0;
    int i = b;
    while (i < e) {
        const int h0 = heads[i];
        if (i + 4 <= e && h0 < 0 && (h0 & 1) && static_cast<unsigned>(-h0) + 8 <= ends) {
            const __m128i h = _mm_loadu_si128(reinterpret_cast<const __m128i*>(heads + i));
            const __m128i first = _mm_set1_epi32(-h0);
            const __m128i sameHeads = _mm_cmpeq_epi32(h, _mm_sub_epi32(_mm_set1_epi32(h0), _mm_set_epi32(6, 4, 2, 0)));
            const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(link - h0));
            const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(link - h0 + 4));
            const __m128i sameLinks
                = _mm_and_si128(_mm_cmpeq_epi32(lo, _mm_add_epi32(first, _mm_set_epi32(2, 3, 0, 1))),
                    _mm_cmpeq_epi32(hi, _mm_add_epi32(first, _mm_set_epi32(6, 7, 4, 5))));
            if (_mm_movemask_epi8(_mm_and_si128(sameHeads, sameLinks)) == 0xFFFF) {
                const int r = (1 - h0) >> 1;
                const auto* from = reinterpret_cast<const __m128i*>(runs + r);
                const __m128i a = _mm_loadu_si128(from), bb = _mm_loadu_si128(from + 1), c = _mm_loadu_si128(from + 2);
                sumA = _mm_add_epi32(sumA, a);
                sumB = _mm_add_epi32(sumB, bb);
                sumC = _mm_add_epi32(sumC, c);
                ++blocks;
                const auto put = [&](LyxRun* to) {
                    auto* at = reinterpret_cast<__m128i*>(to + i);
                    _mm_storeu_si128(at, a);
                    _mm_storeu_si128(at + 1, bb);
                    _mm_storeu_si128(at + 2, c);
                };
                if constexpr (Indexes)
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(idx + i),
                        _mm_add_epi32(_mm_set1_epi32(r), _mm_set_epi32(3, 2, 1, 0)));
                if constexpr (Copies)
                    put(copies);
                if constexpr (Gather)
                    put(gatherAt);
                i += 4;
                continue;
            }
        }
        const int hd = h0 < 0 ? -h0 : h0;
        const int next = link[hd];
        int start;
        if (link[next] == hd) {
            // Two ends, a start and an end, as on every contour.
            start = hd & 1 ? next : hd;
        } else {
            start = -1;
            int x = hd;
            do {
                if (!(x & 1)) {
                    if (start >= 0) {
                        start = -2;
                        break;
                    }
                    start = x;
                }
                x = link[x];
            } while (x != hd);
        }
        if (start < 0)
            break;
        const LyxRun& run = runs[start / 2];
        sum += run.colEnd - run.colStart + 1;
        if constexpr (Indexes)
            idx[i] = start / 2;
        if constexpr (Copies)
            copies[i] = run;
        if constexpr (Gather)
            gatherAt[i] = run;
        ++i;
    }
    // Each block: the column ends less the starts of its four runs, plus one a run. Lane sums wrap
    // alike, so their difference is the blocks' pixels.
    alignas(16) int la[4], lb[4], lc[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(la), sumA);
    _mm_store_si128(reinterpret_cast<__m128i*>(lb), sumB);
    _mm_store_si128(reinterpret_cast<__m128i*>(lc), sumC);
    const unsigned blockPixels = static_cast<unsigned>(la[2]) - static_cast<unsigned>(la[1])
        + static_cast<unsigned>(lb[1]) - static_cast<unsigned>(lb[0]) - static_cast<unsigned>(lb[3])
        + static_cast<unsigned>(lc[0]) - static_cast<unsigned>(lc[2]) + static_cast<unsigned>(lc[3])
        + 4u * static_cast<unsigned>(blocks);
    pixels = sum + static_cast<int>(blockPixels);
    return i;
}

} // namespace

// Most holes of a large component are one stretch of background between two runs of a row, and such
// a contour holds the start of exactly one run. The list is first walked as if every contour held
// one, so each contour knows its place without a count; from the first contour that holds more, the
// counted walk takes over. The first contour, an outline when the list holds one, is walked alone.
// When the first chunk already holds a contour of several runs, as on noise, the counted walk takes
// the whole list at once and the outline, which may wind through the whole frame, is walked while
// the other workers note the holes.
void RLC::WideRawWalk(
    std::span<const int> contours, int& area, IndexTail* idx, std::vector<LyxRun>* copies, LyxRun* gatherAt) const
{
    if (!idx && !copies) {
        CountedWideWalk(contours, area, idx, copies, gatherAt);
        return;
    }
    const std::span<const int> rest = contours.subspan(1);
    if (!AllOneRun(rest.first(std::min<size_t>(rest.size(), kWideChunk)), links.link.data())) {
        CountedWideWalk(rest, area, idx, copies, gatherAt, contours.first(1));
        return;
    }
    SerialRawWalk(contours.first(1), area, idx, copies, gatherAt);
    const size_t base = idx ? idx->size() : copies->size();
    // Every contour holds at least one run start, so these places lie inside what the list fills.
    if (idx)
        GrowIndexes(*idx, base + rest.size());
    if (copies)
        copies->resize(base + rest.size());
    int pixels = 0;
    const int done = OneRunWalk(rest, pixels, idx ? idx->data() + base : nullptr,
        copies ? copies->data() + base : nullptr, gatherAt ? gatherAt + base : nullptr);
    area += pixels;
    if (done == static_cast<int>(rest.size()))
        return;
    if (idx)
        idx->resize(base + static_cast<size_t>(done));
    if (copies)
        copies->resize(base + static_cast<size_t>(done));
    const std::span<const int> tail = rest.subspan(static_cast<size_t>(done));
    if (tail.size() >= rlc::kWideList) {
        CountedWideWalk(tail, pixels, idx, copies, gatherAt);
    } else {
        SerialRawWalk(tail, pixels, idx, copies, gatherAt);
    }
    area += pixels;
}

// The region indexes of the record grow into the storage an earlier computation left, which is
// overwritten without setting every entry first; what they hold moves along when it is no more
// than what they grow by.
void RLC::GrowIndexes(IndexTail& indexes, size_t n) const
{
    std::vector<int>& spare = chosen.spareIndexes;
    if (indexes.v == &out.regionRunIndexes && indexes.v->size() < n && spare.size() >= n && 2 * indexes.n <= n) {
        std::copy(indexes.data(), indexes.data() + indexes.n, spare.begin());
        indexes.v->swap(spare);
        spare.clear();
    }
    indexes.resize(n);
}

// Writes the run of contour i at place i for as long as every contour holds one run; returns how
// many did, with their area.
int RLC::OneRunWalk(std::span<const int> contours, int& area, int* idx, LyxRun* copies, LyxRun* gatherAt) const
{
    const int n = static_cast<int>(contours.size());
    if (n == 0) {
        area = 0;
        return 0;
    }
    const int chunks = (n - 1) / kWideChunk + 1;
    std::vector<int> pixels(static_cast<size_t>(chunks), 0);
    std::atomic<int> miss { n };
    const LyxRun* const runs = scan.runs.data();
    const int* const link = links.link.data();
    const int* const heads = contours.data();
    const unsigned ends = 2 * static_cast<unsigned>(scan.runCount);
    const auto walk = [&, runs, link, heads, ends, idx, copies, gatherAt](auto indexes, auto copied, auto gathered) {
        rlc::ForEachChunk(chunks, 1, [&](int c0, int c1) {
            for (int c = c0; c < c1; ++c) {
                const int b = c * kWideChunk, e = std::min(n, b + kWideChunk);
                // Chunks past a contour of several runs are redone by the counted walk.
                if (b >= miss.load(std::memory_order_relaxed))
                    return;
                int sum = 0;
                const int stop
                    = OneRunChunk<decltype(indexes)::value, decltype(copied)::value, decltype(gathered)::value>(
                        heads, b, e, link, ends, runs, idx, copies, gatherAt, sum);
                pixels[static_cast<size_t>(c)] = sum;
                if (stop < e) {
                    int m = miss.load(std::memory_order_relaxed);
                    while (stop < m && !miss.compare_exchange_weak(m, stop, std::memory_order_relaxed)) { }
                    return;
                }
            }
        });
    };
    using Yes = std::true_type;
    using No = std::false_type;
    if (idx) {
        if (copies)
            gatherAt ? walk(Yes {}, Yes {}, Yes {}) : walk(Yes {}, Yes {}, No {});
        else
            gatherAt ? walk(Yes {}, No {}, Yes {}) : walk(Yes {}, No {}, No {});
    } else {
        if (copies)
            gatherAt ? walk(No {}, Yes {}, Yes {}) : walk(No {}, Yes {}, No {});
        else
            gatherAt ? walk(No {}, No {}, Yes {}) : walk(No {}, No {}, No {});
    }
    const int done = miss.load();
    // The chunk holding the first miss stopped there; the chunks after it do not count.
    int total = 0;
    for (int c = 0; c < chunks && c * kWideChunk < done; ++c)
        total += pixels[static_cast<size_t>(c)];
    area = total;
    return done;
}

namespace {

// A chunk of the counted walk: its run count once known (-1 before), published after where it noted
// them in the scratch (-1: not noted), then where its runs go once the chunks before it are counted,
// and whether its runs were written.
struct WideChunk {
    std::atomic<int> count { -1 };
    long long noted = -1;
    size_t place = 0;
    bool written = false;
};

// Where the chunks' runs go: the places of chunks [0, placed) are known. One thread at a time moves it
// on over the chunks counted so far, from the place after the contours written before the list.
struct Placement {
    std::atomic<bool> open { false }, busy { false };
    std::atomic<int> placed { 0 };
    int next = 0; // held by the thread that holds busy, as is at
    size_t at = 0;

    void Advance(WideChunk* chunk, int chunks)
    {
        if (!open.load(std::memory_order_acquire) || busy.exchange(true, std::memory_order_acquire))
            return;
        int c = next;
        for (int count; c < chunks && (count = chunk[c].count.load(std::memory_order_acquire)) >= 0; ++c) {
            chunk[c].place = at;
            at += static_cast<size_t>(count);
        }
        next = c;
        placed.store(c, std::memory_order_release);
        busy.store(false, std::memory_order_release);
    }
};

} // namespace

// The contours are cut into fixed chunks. Each worker walks the chunks it takes and notes their runs
// in the scratch, so each chunk knows its count; every chunk's runs are then copied to where the
// counts before it put them, and the runs themselves read there: the links are walked once. Once the
// contours before the list are written, the workers copy each chunk whose place is known while they
// note the others, most of them right after noting them, while the notes are in their cache; what is
// left is copied after the last chunk is counted. A chunk that found no room in the scratch is only
// counted at first and walked again where it is written; without scratch, every chunk is.
void RLC::CountedWideWalk(std::span<const int> contours, int& area, IndexTail* idx, std::vector<LyxRun>* copies,
    LyxRun* gatherAt, std::span<const int> before) const
{
    const int n = static_cast<int>(contours.size());
    const int chunk = std::clamp(n / (kChunksPerWorker * Workers()), kWideChunk, kCountedChunk);
    const int chunks = (n - 1) / chunk + 1;
    const bool writes = idx || copies;
    const std::unique_ptr<WideChunk[]> state(new WideChunk[static_cast<size_t>(chunks)]);
    Placement placement;
    std::atomic<int> total { 0 };
    const LyxRun* runs = scan.runs.data();
    const int* const link = links.link.data();
    const unsigned ends = 2 * static_cast<unsigned>(scan.runCount);
    const unsigned ahead = rlc::AheadEnds(ends, scan.rows);
    const auto chunkOf = [&](int c) {
        return contours.subspan(static_cast<size_t>(c) * static_cast<size_t>(chunk),
            static_cast<size_t>(std::min(n, (c + 1) * chunk) - c * chunk));
    };
    // Counts chunk c's runs and, while `room` lasts, notes them at `note`.
    const auto countAndNote = [&](int c, int* note, size_t room) {
        int pixels = 0;
        const size_t count = writes ? NoteStarts<false>(chunkOf(c), link, runs, note, room, pixels, ahead, ends)
                                    : NoteStarts<true>(chunkOf(c), link, runs, note, room, pixels, ahead, ends);
        if (!writes)
            total += pixels;
        return count;
    };
    if (idx) {
        // The list holds at least a run a contour: room for that much is taken from the last frame's
        // indexes before anything grows the vector.
        const size_t start = idx->size();
        GrowIndexes(*idx, start + before.size() + contours.size());
        idx->resize(start);
    }
    const bool held = writes && !chosen.walkScratchHeld.exchange(true, std::memory_order_acquire);
    const std::span<int> scratch = held ? chosen.walkScratch : std::span<int> {};
    // Writes chunk c's runs at its place through plain pointers: stores through the vectors could
    // otherwise change their own pointers for the compiler, which would read them again every run.
    const auto write = [&, runs](int c, int* idxAt, LyxRun* copyAt) {
        size_t k = state[c].place;
        int pixels = 0;
        const auto put = [&](int r) {
            const LyxRun run = runs[r];
            pixels += run.colEnd - run.colStart + 1;
            if (idxAt)
                idxAt[k] = r;
            if (copyAt)
                copyAt[k] = run;
            if (gatherAt)
                gatherAt[k] = run;
            ++k;
        };
        if (const long long from = state[c].noted; from >= 0) {
            const int* note = scratch.data() + from;
            const int count = state[c].count.load(std::memory_order_relaxed);
            int j = 0;
            for (; j + kRunsAsked < count; ++j) {
                _mm_prefetch(reinterpret_cast<const char*>(runs + note[j + kRunsAsked]), _MM_HINT_T0);
                put(note[j]);
            }
            for (; j < count; ++j)
                put(note[j]);
        } else {
            for (int h : chunkOf(c)) {
                Walk(h, [&](int end) {
                    if (!(end & 1))
                        put(end / 2);
                });
            }
        }
        total += pixels;
        state[c].written = true;
    };
    // The contours before the list, an outline, go first; the calling thread writes them in place while
    // the helpers note the list, whose places come after them.
    int beforePixels = 0;
    const auto writeBefore = [&] {
        if (!before.empty())
            SerialRawWalk(before, beforePixels, idx, copies, gatherAt);
        placement.at = idx ? idx->size() : copies ? copies->size() : 0;
    };
    if (scratch.empty()) {
        writeBefore();
        rlc::ForEachChunk(chunks, 1, [&](int c0, int c1) {
            for (int c = c0; c < c1; ++c)
                state[c].count.store(static_cast<int>(countAndNote(c, nullptr, 0)), std::memory_order_relaxed);
        });
    } else {
        // Each worker notes into a block of the scratch it claimed; a chunk that overflows it claims
        // a block of its own size or more and is walked again into it.
        std::atomic<int> next { 0 }, nextWrite { 0 };
        std::atomic<size_t> claimed { 0 };
        const size_t blockSize
            = std::clamp(scratch.size() / (2 * static_cast<size_t>(Workers())), kScratchBlock, kScratchBlockMost);
        const auto claim = [&](size_t want) -> std::span<int> {
            const size_t from = claimed.fetch_add(want, std::memory_order_relaxed);
            if (from >= scratch.size())
                return {};
            return scratch.subspan(from, std::min(want, scratch.size() - from));
        };
        // Set once the places start: the indexes are written in place as far as their vector reaches
        // (the room of the last frame), the runs for the modes that copy them only after the walk.
        int* idxAt = nullptr;
        size_t idxRoom = 0;
        const auto writePlaced = [&] {
            placement.Advance(state.get(), chunks);
            const int placed = placement.placed.load(std::memory_order_acquire);
            for (int c = nextWrite.load(std::memory_order_relaxed); c < placed;) {
                if (!nextWrite.compare_exchange_weak(c, c + 1, std::memory_order_relaxed))
                    continue;
                const size_t end = state[c].place + static_cast<size_t>(state[c].count.load(std::memory_order_relaxed));
                if (!copies && (!idx || end <= idxRoom))
                    write(c, idxAt, nullptr);
                c = nextWrite.load(std::memory_order_relaxed);
            }
        };
        const int stripe = std::max(1, chunks / (kStripesPerWorker * Workers()));
        const auto take = [&] {
            std::span<int> block = claim(blockSize);
            // Chunks [c, stripeEnd) are this worker's.
            int stripeEnd = 0;
            const auto nextChunk = [&](int c) {
                if (++c < stripeEnd)
                    return c;
                c = next.fetch_add(stripe, std::memory_order_relaxed);
                stripeEnd = std::min(c + stripe, chunks);
                return c;
            };
            for (int c = nextChunk(0); c < chunks; c = nextChunk(c)) {
                const size_t count = countAndNote(c, block.data(), block.size());
                bool got = count <= block.size();
                if (!got) {
                    block = claim(std::max(count, blockSize));
                    got = block.size() >= count && countAndNote(c, block.data(), block.size()) == count;
                }
                if (got) {
                    state[c].noted = block.data() - scratch.data();
                    block = block.subspan(count);
                }
                state[c].count.store(static_cast<int>(count), std::memory_order_release);
                writePlaced();
            }
        };
        const int helpers = std::min(Workers(), chunks + (before.empty() ? 0 : 1)) - 1;
        rlc::WithHelpers(
            helpers, [&](int) { take(); },
            [&] {
                writeBefore();
                if (idx) {
                    idxAt = idx->data();
                    idxRoom = idx->v->size();
                }
                placement.open.store(true, std::memory_order_release);
                writePlaced();
                take();
            });
    }
    if (!writes) {
        area = total + beforePixels;
        return;
    }
    placement.open.store(true, std::memory_order_relaxed);
    placement.Advance(state.get(), chunks);
    if (idx) {
        // What the workers wrote past the indexes' size moves along should the vector be replaced.
        if (placement.at > idx->v->size())
            idx->n = idx->v->size();
        GrowIndexes(*idx, placement.at);
    }
    if (copies)
        copies->resize(placement.at);
    int* const idxAt = idx ? idx->data() : nullptr;
    LyxRun* const copyAt = copies ? copies->data() : nullptr;
    std::vector<int> left;
    for (int c = 0; c < chunks; ++c) {
        if (!state[c].written)
            left.push_back(c);
    }
    rlc::ForEachChunk(static_cast<int>(left.size()), 1, [&](int c0, int c1) {
        for (int c = c0; c < c1; ++c)
            write(left[static_cast<size_t>(c)], idxAt, copyAt);
    });
    if (held)
        chosen.walkScratchHeld.store(false, std::memory_order_release);
    area = total + beforePixels;
}
