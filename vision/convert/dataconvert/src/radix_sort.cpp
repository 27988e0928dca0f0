// Stable base-10 radix sort of integer keys carrying two companion arrays.
#include "dataconvert/runs_images.h"

#include <algorithm>
#include <array>
#include <cstdint>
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

// Stable order of the keys (each in 0 .. 2^30): LSD radix passes of 10 bits over (key, position) pairs,
// as many as the largest key needs.
std::vector<int> StableOrder(const std::vector<int>& k, int largest)
{
    const size_t n = k.size();
    std::vector<uint64_t> v(n), w(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = (static_cast<uint64_t>(k[i]) << 32) | i;
    for (int shift = 32; shift < 62 && (shift == 32 || (static_cast<uint64_t>(largest) >> (shift - 32)) != 0);
         shift += 10) {
        std::array<int, 1025> count {};
        for (uint64_t x : v)
            ++count[((x >> shift) & 1023) + 1];
        for (int j = 1; j <= 1024; ++j)
            count[j] += count[j - 1];
        for (uint64_t x : v)
            w[static_cast<size_t>(count[(x >> shift) & 1023]++)] = x;
        v.swap(w);
    }
    std::vector<int> order(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = static_cast<int>(v[i] & 0xffffffffu);
    return order;
}

// Writes the first items in the sorted order as the ints that were read. Plain int items end up as if
// moved there, and arrays given more than once stay well defined; an assignment is far cheaper than
// moving variants into a new array.
void Reorder(std::vector<LyxVar>& items, const std::vector<int>& values, const std::vector<int>& order)
{
    const size_t n = order.size();
    for (size_t i = 0; i < n; ++i)
        items[i] = LyxVar(values[static_cast<size_t>(order[i])]);
}

} // namespace

void radixsort(LyxVarArray& keys, LyxVarArray& first, LyxVarArray& second)
{
    const int n = keys.Length();
    // Keys outside the digit slots or short companions would index outside the counters or arrays.
    if (first.Length() < n || second.Length() < n)
        return;
    std::vector<int> k(n), a(n), b(n);
    int largest = 0;
    for (int i = 0; i < n; ++i) {
        k[i] = keys.Items()[i].I();
        if (k[i] < 0 || k[i] > kLargestKey)
            return;
        largest = std::max(largest, k[i]);
    }
    for (int i = 0; i < n; ++i) {
        a[i] = first.Items()[i].I();
        b[i] = second.Items()[i].I();
    }
    // Any stable sort by key gives the order of the digit passes.
    const std::vector<int> order = StableOrder(k, largest);
    Reorder(keys.Items(), k, order);
    Reorder(first.Items(), a, order);
    Reorder(second.Items(), b, order);
}

} // namespace VIDEZ
