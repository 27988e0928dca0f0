// Stable base-10 radix sort of integer keys carrying two companion arrays.
#include "dataconvert/runs_images.h"

#include <algorithm>
#include <array>

namespace VIDEZ {
namespace {

constexpr long long kLargestKey = 999999999;

}  // namespace

int maxbit(LyxVarArray keys) {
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

void radixsort(LyxVarArray& keys, LyxVarArray& first, LyxVarArray& second) {
  const int n = keys.Length();
  // Keys outside the digit slots or short companions would index outside the counters or arrays.
  if (first.Length() < n || second.Length() < n) return;
  for (const LyxVar& k : keys.Items()) {
    if (k.I() < 0 || k.I() > kLargestKey) return;
  }
  std::vector<int> k(n), a(n), b(n), kb(n), ab(n), bb(n);
  int largest = 0;
  for (int i = 0; i < n; ++i) {
    k[i] = keys.Items()[i].I();
    a[i] = first.Items()[i].I();
    b[i] = second.Items()[i].I();
    largest = std::max(largest, k[i]);
  }
  // As many passes as the largest key has digits (the count maxbit gives), without copying the keys.
  int digits = 1;
  for (long long limit = 10; largest >= limit; limit *= 10) ++digits;
  int divisor = 1;
  for (int pass = 0; pass < digits; ++pass, divisor *= 10) {
    std::array<int, 10> count{};
    for (int i = 0; i < n; ++i) ++count[(k[i] / divisor) % 10];
    for (int j = 1; j < 10; ++j) count[j] += count[j - 1];
    for (int i = n - 1; i >= 0; --i) {
      const int slot = --count[(k[i] / divisor) % 10];
      kb[slot] = k[i];
      ab[slot] = a[i];
      bb[slot] = b[i];
    }
    k.swap(kb);
    a.swap(ab);
    b.swap(bb);
  }
  auto& keyItems = keys.Items();
  auto& firstItems = first.Items();
  auto& secondItems = second.Items();
  for (int i = 0; i < n; ++i) {
    keyItems[i] = LyxVar(k[i]);
    firstItems[i] = LyxVar(a[i]);
    secondItems[i] = LyxVar(b[i]);
  }
}

}  // namespace VIDEZ
