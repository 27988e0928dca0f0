// The linking's two-row sweep for rows without a pattern, sixteen runs at a time by the ranks of each
// run's partners in the other row.
#pragma once

#include "visiondata/run.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

namespace rlc {

// On rows of noise each test of the sweep's merge of two rows is a coin toss. Every link of a row pair
// is, however, a function of where each run's partners in the other row begin and end: upper run i
// touches lower runs lo(i)..hi(i) - 1 and lower run j upper runs ulo(j)..uhi(j) - 1, counted from the
// rows' starts and ends held as bits of their columns; two runs of a row share at most one partner,
// which makes the gaps above and below. The lower ends are written first, each taking a member of its
// upper end's set (its grandparent, as the sweep's attach takes it); the joins of upper ends then
// follow in the sweep's order, so that every contour closes at the same link with the same mark.
// One sweeper serves one band, its rows in order.
class RankedSweep {
public:
    // Whether this processor has the instructions (AVX-512 with its bit count).
    static bool Available();

    // For a band of rows of at most `mostRuns` runs, none beyond column `lastColumn`.
    RankedSweep(long mostRuns, int lastColumn);

    // Words of the bit rows for runs up to `lastColumn`.
    static long Words(int lastColumn) { return lastColumn / 64 + 2; }

    // Runs a word of bit rows below which the merge is as quick: rows of coarse blobs, some 1.2 runs a
    // word, took 1.04-1.15 times as long ranked; at 2.3 alike, from 4.5 on less (a blurred noise).
    static constexpr long kRunsPerWord = 2;
    // Whether a pair of rows of nu and nl runs is dense enough for the ranked sweep.
    bool Dense(long nu, long nl) const { return kRunsPerWord * words_ <= std::min(nu, nl); }

    // Links upper runs u0..l0 - 1 and lower runs l0..l1 - 1 of R, adjacent rows, both non-empty, with
    // path halving; returns the holes it closed. The roots of the outer contours it closed are in
    // ClosedOuters(). `kept` says that the previous call's lower row is this call's upper row.
    int Sweep(const LyxRun* R, int* link, int* ec, long u0, long l0, long l1, bool kept);
    std::span<const int> ClosedOuters() const { return outers_; }

private:
    struct Row {
        int* starts;
        int* ends;
        uint64_t* startBits;
        uint64_t* endBits;
        int* startsBefore;
        int* endsBefore;
    };
    void Fill(const LyxRun* R, long first, long last, Row& row);
    static void Ranks(const Row& row, const Row& other, long n, int* left, int* right);

    long words_;
    long most_;
    std::vector<uint64_t> room_;
    Row upper_ {}, lower_ {};
    int* ranks_ = nullptr;
    std::span<const int> outers_;
};

} // namespace rlc
