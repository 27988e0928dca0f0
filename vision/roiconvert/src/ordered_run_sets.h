// Two-list set operations over strictly ordered run lists: the row walk with the order checked as it goes.
#pragma once

#include "run_set_ops.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace roiconv {

// Every run non-empty and after the one before it: a later row, or the same row with at least one free
// column between. Such lists never merge or touch within themselves, so a row held by one list alone
// comes out as it stands, as the row walk leaves it.
bool strictlyOrdered(std::span<const Run> v);

// Where the order of the lists is checked: by the walk as it reads each run, or by a pass over each list
// in AVX-512 lanes before a walk without checks (only where vectorOrderCheck()).
enum class OrderCheck { Walk, Lanes };
bool vectorOrderCheck();

// strictlyOrdered in AVX-512 lanes; only where vectorOrderCheck().
bool strictlyOrderedInLanes(std::span<const Run> v);

// strictlyOrderedInLanes that also writes the index of the first run of each row of v from starts (room
// for v.size() + 16, v shorter than 2^32 runs); returns how many rows, or -1 when v is not strictly ordered.
std::ptrdiff_t rowStartsInLanes(std::span<const Run> v, std::uint32_t* starts);

// The pieces of op over two lists, the same the row walk gives them, written from out
// (room for a.size() + b.size() runs, objects or raw storage: no row gives more pieces than it has
// runs); returns the end of the pieces, or null when a list is not strictly ordered (what was written
// then is of no use). The order of Xor and Or is checked in lanes where the processor has them.
Run* orderedPieces(SetOp op, std::span<const Run> a, std::span<const Run> b, Run* out);
Run* orderedPieces(SetOp op, std::span<const Run> a, std::span<const Run> b, Run* out, OrderCheck check);

// The pieces of op over one row r of each list, both non-empty, each run non-empty and wholly left of
// the next (touching allowed), written from out (room for both rows' runs); returns their end.
Run* orderedRowPieces(SetOp op, int r, const Run* a0, const Run* a1, const Run* b0, const Run* b1, Run* out);

} // namespace roiconv
