// Run lists combined the mask way: painted into bit masks (one bit a pixel, rows of 64-bit words), the words
// combined, the result read back into runs. The reference for the run-set operations doing the same work.
#pragma once

#include "visiondata/roi.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>
#include <tbb/task_arena.h>
#include <vector>

namespace roibench {

enum class WordOp { And, Or, Xor, Sub };

// d = expr over n elements of type T of a and b: a plain loop, vectorised by the compiler for the widest lanes
// the processor has.
#define ROIBENCH_ELEMENT_LOOP(name, T, expr)                                                                           \
    [[gnu::target_clones("arch=skylake-avx512", "avx2", "default"), gnu::optimize("O3")]] static void name(            \
        const T* __restrict a, const T* __restrict b, T* __restrict d, std::size_t n)                                  \
    {                                                                                                                  \
        for (std::size_t i = 0; i < n; ++i) {                                                                          \
            d[i] = expr;                                                                                               \
        }                                                                                                              \
    }
ROIBENCH_ELEMENT_LOOP(wordsAnd, std::uint64_t, a[i] & b[i])
ROIBENCH_ELEMENT_LOOP(wordsOr, std::uint64_t, a[i] | b[i])
ROIBENCH_ELEMENT_LOOP(wordsXor, std::uint64_t, a[i] ^ b[i])
ROIBENCH_ELEMENT_LOOP(wordsSub, std::uint64_t, a[i] & ~b[i])

// The runs of v on rows [y0, y1): v ordered by row.
inline std::span<const LyxRun> rowsOf(const std::vector<LyxRun>& v, int y0, int y1)
{
    const auto byRow = [](const LyxRun& r, int y) { return r.row < y; };
    const auto from = std::lower_bound(v.begin(), v.end(), y0, byRow);
    const auto to = std::lower_bound(from, v.end(), y1, byRow);
    return { v.data() + (from - v.begin()), static_cast<std::size_t>(to - from) };
}

class BitMaskSets {
public:
    BitMaskSets(int width, int height)
        : h_(height)
        , words_((width + 63) / 64 + 1) // a zero word past every row closes its last run
        , a_(static_cast<std::size_t>(words_) * height)
        , b_(a_.size())
        , d_(a_.size())
    {
    }

    // op(a, b) into out, in row bands on the threads of the arena it runs in: each band clears and paints
    // its rows of both masks, then reads the combined words back into runs of its own; the bands' runs are
    // joined into out. out and the bands' lists keep their storage between calls.
    void combine(WordOp op, const std::vector<LyxRun>& a, const std::vector<LyxRun>& b, std::vector<LyxRun>& out)
    {
        const int threads = tbb::this_task_arena::max_concurrency();
        if (threads < 2) {
            out.clear();
            band(op, a, b, 0, h_, out);
            return;
        }
        const std::size_t bands = static_cast<std::size_t>(4 * threads);
        parts_.resize(bands);
        tbb::parallel_for(std::size_t { 0 }, bands, [&](std::size_t k) {
            parts_[k].clear();
            band(op, a, b, rowOfBand(k, bands), rowOfBand(k + 1, bands), parts_[k]);
        });
        at_.assign(bands + 1, 0);
        for (std::size_t k = 0; k < bands; ++k) {
            at_[k + 1] = at_[k] + parts_[k].size();
        }
        out.resize(at_[bands]);
        tbb::parallel_for(std::size_t { 0 }, bands,
            [&](std::size_t k) { std::copy(parts_[k].begin(), parts_[k].end(), out.begin() + at_[k]); });
    }

    // The masks of a and b painted once, for combining words already held.
    void paintBoth(const std::vector<LyxRun>& a, const std::vector<LyxRun>& b)
    {
        std::fill(a_.begin(), a_.end(), 0);
        std::fill(b_.begin(), b_.end(), 0);
        paint(a, 0, a_.data());
        paint(b, 0, b_.data());
    }

    // op over the held masks' words into the third mask, in row bands.
    void combineHeld(WordOp op)
    {
        const std::size_t n = static_cast<std::size_t>(words_);
        const int threads = tbb::this_task_arena::max_concurrency();
        const auto rows = [&](int y0, int y1) {
            const std::size_t from = n * static_cast<std::size_t>(y0);
            wordLoop(op, a_.data() + from, b_.data() + from, d_.data() + from, n * static_cast<std::size_t>(y1 - y0));
        };
        if (threads < 2) {
            rows(0, h_);
            return;
        }
        const std::size_t bands = static_cast<std::size_t>(4 * threads);
        tbb::parallel_for(
            std::size_t { 0 }, bands, [&](std::size_t k) { rows(rowOfBand(k, bands), rowOfBand(k + 1, bands)); });
    }

    // The pixels of v, one bit each: for comparing results that may cut a set into different runs.
    std::vector<std::uint64_t> pixels(const std::vector<LyxRun>& v) const
    {
        std::vector<std::uint64_t> bits(a_.size(), 0);
        paint(v, 0, bits.data());
        return bits;
    }

private:
    int rowOfBand(std::size_t k, std::size_t bands) const
    {
        return static_cast<int>(static_cast<std::size_t>(h_) * k / bands);
    }

    static void wordLoop(WordOp op, const std::uint64_t* a, const std::uint64_t* b, std::uint64_t* d, std::size_t n)
    {
        switch (op) {
        case WordOp::And:
            return wordsAnd(a, b, d, n);
        case WordOp::Or:
            return wordsOr(a, b, d, n);
        case WordOp::Xor:
            return wordsXor(a, b, d, n);
        case WordOp::Sub:
            return wordsSub(a, b, d, n);
        }
    }

    // Bits [s, e] of a row set. A run shorter than a word spans two words at most (every row has a word
    // past its last column), set without a branch on where it starts.
    static void setBits(std::uint64_t* row, int s, int e)
    {
        const int w0 = s >> 6;
        const int w1 = e >> 6;
        const std::uint64_t first = ~std::uint64_t { 0 } << (s & 63);
        const std::uint64_t last = ~std::uint64_t { 0 } >> (63 - (e & 63));
        if (e - s < 64) {
            const bool one = w0 == w1;
            row[w0] |= first & (one ? last : ~std::uint64_t { 0 });
            row[w0 + 1] |= one ? 0 : last;
            return;
        }
        row[w0] |= first;
        for (int w = w0 + 1; w < w1; ++w) {
            row[w] = ~std::uint64_t { 0 };
        }
        row[w1] |= last;
    }

    // The runs of v on rows from y0 on painted into the rows of bits (row y0 first).
    void paint(std::span<const LyxRun> v, int y0, std::uint64_t* bits) const
    {
        for (const LyxRun& r : v) {
            setBits(bits + static_cast<std::size_t>(r.row - y0) * words_, r.colStart, r.colEnd);
        }
    }

    // Rows [y0, y1) of op(a, b): both masks' rows cleared and painted, their combined words read into runs.
    void band(
        WordOp op, const std::vector<LyxRun>& a, const std::vector<LyxRun>& b, int y0, int y1, std::vector<LyxRun>& out)
    {
        const std::size_t from = static_cast<std::size_t>(words_) * y0;
        const std::size_t n = static_cast<std::size_t>(words_) * (y1 - y0);
        std::memset(a_.data() + from, 0, n * sizeof(std::uint64_t));
        std::memset(b_.data() + from, 0, n * sizeof(std::uint64_t));
        paint(rowsOf(a, y0, y1), y0, a_.data() + from);
        paint(rowsOf(b, y0, y1), y0, b_.data() + from);
        wordLoop(op, a_.data() + from, b_.data() + from, d_.data() + from, n);
        for (int y = y0; y < y1; ++y) {
            readRow(d_.data() + static_cast<std::size_t>(words_) * y, y, out);
        }
    }

    // The runs of one row: each set bit of x ^ (x << 1 | carry) is where the row changes between set and
    // clear; the changes are gathered first, then paired into runs (starts and ends alternate).
    void readRow(const std::uint64_t* row, int y, std::vector<LyxRun>& out)
    {
        changes_.resize(static_cast<std::size_t>(words_) * 64);
        int* at = changes_.data();
        std::uint64_t carry = 0;
        for (int w = 0; w < words_; ++w) {
            const std::uint64_t x = row[w];
            std::uint64_t change = x ^ ((x << 1) | carry);
            carry = x >> 63;
            for (; change != 0; change &= change - 1) {
                *at++ = w * 64 + __builtin_ctzll(change);
            }
        }
        for (const int* p = changes_.data(); p < at; p += 2) {
            out.emplace_back(y, p[0], p[1] - 1);
        }
    }

    int h_;
    int words_;
    std::vector<std::uint64_t> a_;
    std::vector<std::uint64_t> b_;
    std::vector<std::uint64_t> d_;
    std::vector<std::vector<LyxRun>> parts_;
    std::vector<std::size_t> at_;
    static thread_local inline std::vector<int> changes_;
};

} // namespace roibench
