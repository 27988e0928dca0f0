// Walks of long contour lists shared by the workers, giving what the walk of one worker gives.
#include "contour_walk.h"
#include "parallel_bands.h"
#include "rlc.h"

#include <algorithm>
#include <atomic>

namespace {

constexpr int kWideChunk = 256;
// The counted walk's chunks: about this many a worker, of no more contours than kCountedChunk. The
// holes of one chunk lie in a few neighbouring rows, whose links its worker then reads from its own
// cache: in chunks of 256 the eight workers of a noisy frame each read the others' rows, and noting
// took 36 ms of their time at 5 MP; in chunks of 8192, 23 ms (one worker alone: 24 ms).
constexpr int kChunksPerWorker = 8;
constexpr int kCountedChunk = 8192;
// Entries a worker of the long-list walk claims of the scratch at a time: a few chunks' runs, and no
// more than a share of the scratch.
constexpr size_t kScratchBlock = size_t { 1 } << 14, kScratchBlockMost = size_t { 1 } << 18;

} // namespace

namespace {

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
size_t NoteStarts(
    std::span<const int> contours, const int* link, const LyxRun* runs, int* note, size_t room, int& pixels)
{
    size_t count = 0;
    int sum = 0;
    const auto take = [&](unsigned r) {
        if constexpr (Pixels)
            sum += runs[r].colEnd - runs[r].colStart + 1;
        if (count < room)
            note[count] = static_cast<int>(r);
        ++count;
    };
    rlc::EachContour(contours, link, take, [&](unsigned e) {
        if constexpr (Pixels) {
            if (!(e & 1))
                take(e >> 1);
        } else {
            if (count < room)
                note[count] = static_cast<int>(e >> 1);
            count += ~e & 1;
        }
    });
    pixels = sum;
    return count;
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
    rlc::ForEachChunk(chunks, 1, [&, runs, link, heads, idx, copies, gatherAt](int c0, int c1) {
        for (int c = c0; c < c1; ++c) {
            const int b = c * kWideChunk, e = std::min(n, b + kWideChunk);
            // Chunks past a contour of several runs are redone by the counted walk.
            if (b >= miss.load(std::memory_order_relaxed))
                return;
            int sum = 0;
            for (int i = b; i < e; ++i) {
                const int h = heads[i] < 0 ? -heads[i] : heads[i];
                const int next = link[h];
                int start;
                if (link[next] == h) {
                    // Two ends, a start and an end, as on every contour.
                    start = h & 1 ? next : h;
                } else {
                    start = -1;
                    int x = h;
                    do {
                        if (!(x & 1)) {
                            if (start >= 0) {
                                start = -2;
                                break;
                            }
                            start = x;
                        }
                        x = link[x];
                    } while (x != h);
                }
                if (start < 0) {
                    int m = miss.load(std::memory_order_relaxed);
                    while (i < m && !miss.compare_exchange_weak(m, i, std::memory_order_relaxed)) { }
                    break;
                }
                const LyxRun& r = runs[start / 2];
                sum += r.colEnd - r.colStart + 1;
                if (idx)
                    idx[i] = start / 2;
                if (copies)
                    copies[i] = r;
                if (gatherAt)
                    gatherAt[i] = r;
            }
            pixels[static_cast<size_t>(c)] = sum;
        }
    });
    const int done = miss.load();
    // The chunk holding the first miss stopped there; the chunks after it do not count.
    int total = 0;
    for (int c = 0; c < chunks && c * kWideChunk < done; ++c)
        total += pixels[static_cast<size_t>(c)];
    area = total;
    return done;
}

// The contours are cut into fixed chunks. Each worker walks the chunks it takes and notes their runs
// in the scratch, so each chunk knows its count; then every chunk's runs are copied to where the
// counts before it put them, and the runs themselves read there: the links are walked once. A chunk
// that found no room in the scratch is only counted at first and walked again where it is written;
// without scratch, every chunk is.
void RLC::CountedWideWalk(std::span<const int> contours, int& area, IndexTail* idx, std::vector<LyxRun>* copies,
    LyxRun* gatherAt, std::span<const int> before) const
{
    const int n = static_cast<int>(contours.size());
    const int chunk = std::clamp(n / (kChunksPerWorker * Workers()), kWideChunk, kCountedChunk);
    const int chunks = (n - 1) / chunk + 1;
    const bool writes = idx || copies;
    // Per chunk: its run count (then, summed, where its runs go), and where it noted them in the
    // scratch (-1: not noted).
    std::vector<int> at(static_cast<size_t>(chunks) + 1, 0);
    std::vector<long long> noted(static_cast<size_t>(chunks), -1);
    std::atomic<int> total { 0 };
    const LyxRun* runs = scan.runs.data();
    const int* const link = links.link.data();
    const auto chunkOf = [&](int c) {
        return contours.subspan(static_cast<size_t>(c) * static_cast<size_t>(chunk),
            static_cast<size_t>(std::min(n, (c + 1) * chunk) - c * chunk));
    };
    // Counts chunk c's runs and, while `room` lasts, notes them at `note`; returns how many it noted.
    const auto countAndNote = [&](int c, int* note, size_t room) {
        int pixels = 0;
        const size_t count = writes ? NoteStarts<false>(chunkOf(c), link, runs, note, room, pixels)
                                    : NoteStarts<true>(chunkOf(c), link, runs, note, room, pixels);
        at[static_cast<size_t>(c) + 1] = static_cast<int>(count);
        if (!writes)
            total += pixels;
        return std::min(count, room);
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
    // The contours before the list, an outline, go first; the calling thread writes them in place while
    // the helpers note the list, whose places come after them.
    int beforePixels = 0;
    if (scratch.empty()) {
        if (!before.empty())
            SerialRawWalk(before, beforePixels, idx, copies, gatherAt);
        rlc::ForEachChunk(chunks, 1, [&](int c0, int c1) {
            for (int c = c0; c < c1; ++c)
                countAndNote(c, nullptr, 0);
        });
    } else {
        // Each worker notes into a block of the scratch it claimed; a chunk that overflows it claims
        // a block of its own size or more and is walked again into it.
        std::atomic<int> next { 0 };
        std::atomic<size_t> claimed { 0 };
        const size_t blockSize
            = std::clamp(scratch.size() / (2 * static_cast<size_t>(Workers())), kScratchBlock, kScratchBlockMost);
        const auto claim = [&](size_t want) -> std::span<int> {
            const size_t from = claimed.fetch_add(want, std::memory_order_relaxed);
            if (from >= scratch.size())
                return {};
            return scratch.subspan(from, std::min(want, scratch.size() - from));
        };
        const auto take = [&] {
            std::span<int> block = claim(blockSize);
            for (int c = next.fetch_add(1, std::memory_order_relaxed); c < chunks;
                 c = next.fetch_add(1, std::memory_order_relaxed)) {
                size_t got = countAndNote(c, block.data(), block.size());
                const size_t count = static_cast<size_t>(at[static_cast<size_t>(c) + 1]);
                if (got < count) {
                    block = claim(std::max(count, blockSize));
                    got = block.size() < count ? 0 : countAndNote(c, block.data(), block.size());
                }
                if (got == count) {
                    noted[static_cast<size_t>(c)] = block.data() - scratch.data();
                    block = block.subspan(count);
                }
            }
        };
        const int helpers = std::min(Workers(), chunks + (before.empty() ? 0 : 1)) - 1;
        rlc::WithHelpers(
            helpers, [&](int) { take(); },
            [&] {
                if (!before.empty())
                    SerialRawWalk(before, beforePixels, idx, copies, gatherAt);
                take();
            });
    }
    if (!writes) {
        area = total + beforePixels;
        return;
    }
    for (int c = 0; c < chunks; ++c)
        at[static_cast<size_t>(c) + 1] += at[static_cast<size_t>(c)];
    const size_t base = idx ? idx->size() : copies->size();
    if (idx)
        GrowIndexes(*idx, base + static_cast<size_t>(at[static_cast<size_t>(chunks)]));
    if (copies)
        copies->resize(base + static_cast<size_t>(at[static_cast<size_t>(chunks)]));
    // The outputs as plain pointers: stores through them could otherwise change the vectors' own
    // pointers for the compiler, which would read them again for every run.
    int* const idxAt = idx ? idx->data() : nullptr;
    LyxRun* const copyAt = copies ? copies->data() : nullptr;
    rlc::ForEachChunk(chunks, 1, [&, runs, idxAt, copyAt, gatherAt](int c0, int c1) {
        for (int c = c0; c < c1; ++c) {
            size_t k = base + static_cast<size_t>(at[static_cast<size_t>(c)]);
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
            if (const long long from = noted[static_cast<size_t>(c)]; from >= 0) {
                const int* note = scratch.data() + from;
                const int count = at[static_cast<size_t>(c) + 1] - at[static_cast<size_t>(c)];
                for (int j = 0; j < count; ++j)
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
        }
    });
    if (held)
        chosen.walkScratchHeld.store(false, std::memory_order_release);
    area = total + beforePixels;
}
