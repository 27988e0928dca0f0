// Stable base-10 radix sort of integer keys carrying two companion arrays.
#include "dataconvert/runs_images.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <new>
#include <vector>

namespace VIDEZ {
namespace {

constexpr long long kLargestKey = 999999999;

} // namespace

int maxbit(LyxVarArray keys)
{
    int digits = 1;
    long long limit = 10;
    for (const LyxVar& k : keys.Items()) {
        while (k.I() >= limit) {
            limit *= 10;
            ++digits;
        }
    }
    return digits;
}

namespace {

// Buffers of the sort, kept per thread so that repeated sorts of similar sizes allocate nothing.
struct Scratch {
    std::vector<int> keys, first, second;
    std::vector<uint64_t> v, w;
    std::vector<uint32_t> order;
};

Scratch& scratch()
{
    thread_local Scratch kept;
    return kept;
}

// Stable order of the keys (each in 0 .. 2^30): LSD radix passes of 10 bits over (key << 32 | position),
// as many as the largest key needs, every pass's counts taken in one read.
void StableOrder(Scratch& s, int largest)
{
    const size_t n = s.keys.size();
    int passes = 1;
    while (passes < 3 && (static_cast<uint64_t>(largest) >> (10 * passes)) != 0)
        ++passes;
    s.v.resize(n);
    s.w.resize(n);
    std::array<std::array<int, 1025>, 3> count {};
    for (size_t i = 0; i < n; ++i) {
        const uint64_t k = static_cast<uint64_t>(s.keys[i]);
        s.v[i] = (k << 32) | i;
        for (int p = 0; p < passes; ++p)
            ++count[static_cast<size_t>(p)][((k >> (10 * p)) & 1023) + 1];
    }
    for (int p = 0; p < passes; ++p) {
        std::array<int, 1025>& c = count[static_cast<size_t>(p)];
        for (int j = 1; j <= 1024; ++j)
            c[j] += c[j - 1];
        const int shift = 32 + 10 * p;
        for (uint64_t x : s.v)
            s.w[static_cast<size_t>(c[(x >> shift) & 1023]++)] = x;
        s.v.swap(s.w);
    }
    s.order.resize(n);
    for (size_t i = 0; i < n; ++i)
        s.order[i] = static_cast<uint32_t>(s.v[i]);
}

// Makes an item hold the int, as assigning a fresh LyxVar of it would: the old value and any text kept
// from it are dropped. Done in place, without a temporary and the out-of-line move.
void PutInt(LyxVar& item, int value)
{
    item.~LyxVar();
    ::new (static_cast<void*>(&item)) LyxVar(value);
}

// Writes the first items in the sorted order as the ints that were read. Plain int items end up as if
// moved there, and arrays given more than once stay well defined: every value was read before the first
// write, and an array given twice read the same values for either place.
void Reorder(std::vector<LyxVar>& items, const std::vector<int>& values, const std::vector<uint32_t>& order)
{
    LyxVar* out = items.data();
    const size_t n = order.size();
    for (size_t i = 0; i < n; ++i)
        PutInt(out[i], values[order[i]]);
}

// The ints read from the first n items.
void ReadInts(const std::vector<LyxVar>& items, size_t n, std::vector<int>& into)
{
    into.resize(n);
    for (size_t i = 0; i < n; ++i)
        into[i] = items[i].I();
}

} // namespace

void radixsort(LyxVarArray& keys, LyxVarArray& first, LyxVarArray& second)
{
    const int n = keys.Length();
    // Keys outside the digit slots or short companions would index outside the counters or arrays.
    if (first.Length() < n || second.Length() < n)
        return;
    Scratch& s = scratch();
    const size_t count = static_cast<size_t>(n);
    ReadInts(keys.Items(), count, s.keys);
    int largest = 0;
    for (int k : s.keys) {
        if (k < 0 || k > kLargestKey)
            return;
        largest = std::max(largest, k);
    }
    ReadInts(first.Items(), count, s.first);
    ReadInts(second.Items(), count, s.second);
    // Any stable sort by key gives the order of the digit passes.
    StableOrder(s, largest);
    Reorder(keys.Items(), s.keys, s.order);
    Reorder(first.Items(), s.first, s.order);
    Reorder(second.Items(), s.second, s.order);
}

} // namespace VIDEZ
