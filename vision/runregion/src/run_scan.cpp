// Image to runs in parallel row bands, and the ordering of run lists supplied by callers.
#include <emmintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "parallel_bands.h"
#include "rlc.h"

namespace {

// Bit i set when byte i of the 64 at p is not zero.
inline uint64_t NonZeroMask64(const uint8_t* p) {
  const __m128i zero = _mm_setzero_si128();
  uint64_t m = 0;
  for (int k = 0; k < 4; ++k) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
    const uint32_t z = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero)));
    m |= static_cast<uint64_t>(~z & 0xFFFFu) << (16 * k);
  }
  return m;
}

// Appends the runs of columns [x0, x1) of one row; returns how many it appended.
int ScanRow(const uint8_t* row, int y, int x0, int x1, std::vector<LyxRun>& out) {
  const size_t before = out.size();
  bool inRun = false;
  int start = 0;
  for (int c = x0; c < x1; c += 64) {
    const int n = std::min(64, x1 - c);
    uint64_t m;
    if (n == 64) {
      m = NonZeroMask64(row + c);
    } else {
      alignas(16) uint8_t tail[64] = {};
      std::memcpy(tail, row + c, static_cast<size_t>(n));
      m = NonZeroMask64(tail);
    }
    // A set bit marks a column where object and background change places.
    uint64_t t = m ^ ((m << 1) | (inRun ? 1u : 0u));
    while (t) {
      const int col = c + __builtin_ctzll(t);
      t &= t - 1;
      if (!inRun) {
        start = col;
      } else {
        out.emplace_back(y, start, col - 1);
      }
      inRun = !inRun;
    }
  }
  if (inRun) out.emplace_back(y, start, x1 - 1);
  return static_cast<int>(out.size() - before);
}

}  // namespace

// Scan record of one call: band 0 writes into the engine's runs, the other bands into their own vectors.
struct RUN_PAR {
  int bandCount;
  const std::vector<int>* bounds;
  const cv::Mat* image;
  std::vector<LyxRun>* runs;
  int* maxRunsPerRow;
  const cv::Rect* roi;
  std::vector<int>* rowIndex;
  std::vector<std::vector<LyxRun>> bandRuns;
  std::vector<int> bandMaxRuns;

  RUN_PAR(const std::vector<int>& b, const cv::Mat& img, const cv::Rect& r, std::vector<LyxRun>& out,
          std::vector<int>& index, int& maxRuns)
      : bandCount(static_cast<int>(b.size()) - 1),
        bounds(&b),
        image(&img),
        runs(&out),
        maxRunsPerRow(&maxRuns),
        roi(&r),
        rowIndex(&index),
        bandRuns(bandCount > 1 ? bandCount - 1 : 0),
        bandMaxRuns(std::max(bandCount, 0), 0) {}

  void operator()(int b) {
    const int r0 = (*bounds)[b];
    const int r1 = (*bounds)[b + 1];
    std::vector<LyxRun>& target = b == 0 ? *runs : bandRuns[b - 1];
    // The checkerboard count is the most a band can hold, so the scan never reallocates.
    target.reserve(target.size() + static_cast<size_t>((r1 - r0 + 1) / 2) * static_cast<size_t>((roi->width + 1) / 2));
    int best = 0;
    for (int r = r0; r < r1; ++r) {
      (*rowIndex)[r] = static_cast<int>(target.size());
      best = std::max(best, ScanRow(image->ptr<uint8_t>(r), r, roi->x, roi->x + roi->width, target));
    }
    bandMaxRuns[b] = best;
  }

  void merge_runs() {
    int offset = static_cast<int>(runs->size());
    for (int b = 1; b < bandCount; ++b) {
      for (int r = (*bounds)[b]; r < (*bounds)[b + 1]; ++r) (*rowIndex)[r] += offset;
      offset += static_cast<int>(bandRuns[b - 1].size());
    }
    (*rowIndex)[bounds->back()] = offset;
    *maxRunsPerRow = bandMaxRuns.empty() ? 0 : *std::max_element(bandMaxRuns.begin(), bandMaxRuns.end());
    runs->reserve(static_cast<size_t>(offset));
    for (const auto& v : bandRuns) runs->insert(runs->end(), v.begin(), v.end());
  }

  void release_redundance() {
    bandRuns.clear();
    bandMaxRuns.clear();
  }
};

std::vector<int> RLC::ScanLimits(const cv::Rect& r, int t) {
  const int step = (r.height - 1) / t + 1;
  std::vector<int> limits{r.y};
  while (static_cast<int>(limits.size()) - 1 < t && limits.back() < r.y + r.height) {
    limits.push_back(std::min(limits.back() + step, r.y + r.height));
  }
  return limits;
}

void RLC::GetRuns(cv::Mat& image, std::vector<LyxRun>& runs, cv::Rect& rect, std::vector<int>& rowIndex,
                  int& maxRunsPerRow) {
  // Only single-channel bytes can be scanned; anything else leaves the outputs alone.
  if (image.channels() != 1 || image.depth() != CV_8U) return;
  const cv::Rect r = rect & cv::Rect(0, 0, image.cols, image.rows);
  runs.clear();
  rowIndex.resize(static_cast<size_t>(image.rows) + 1);
  const std::vector<int> limits = ScanLimits(r, Workers());
  RUN_PAR scan(limits, image, r, runs, rowIndex, maxRunsPerRow);
  rlc::ForEachBand(scan.bandCount, [&](int b) { scan(b); });
  scan.merge_runs();
  scan.release_redundance();
}

namespace {

// True when the list is already what linking needs: valid runs by row and column, apart within a row.
bool IsEngineOrder(const std::vector<LyxRun>& list) {
  int prevRow = -1;
  int prevEnd = -1;
  for (const LyxRun& r : list) {
    if (r.row < 0 || r.colStart < 0 || r.colStart > r.colEnd) return false;
    if (r.row < prevRow || (r.row == prevRow && r.colStart <= prevEnd + 1)) return false;
    prevRow = r.row;
    prevEnd = r.colEnd;
  }
  return true;
}

// Drops runs without pixels or with negative coordinates, sorts by (row, first column) and merges
// runs of one row that overlap or touch, since linking needs background between the runs of a row.
void Normalise(std::vector<LyxRun>& list) {
  std::erase_if(list, [](const LyxRun& r) { return r.row < 0 || r.colStart < 0 || r.colStart > r.colEnd; });
  std::sort(list.begin(), list.end(), [](const LyxRun& a, const LyxRun& b) {
    return a.row != b.row ? a.row < b.row : a.colStart < b.colStart;
  });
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

}  // namespace

void RLC::GetOrderRun(std::vector<LyxRun>& list, std::vector<int>& rowIndexOut, int& maxRuns, int& maxColEnd) {
  if (!IsEngineOrder(list)) {
    Normalise(list);
    if (&list != &runs) runs = list;
  }
  if (list.empty()) return;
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
