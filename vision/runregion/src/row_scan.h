// Row kernels of the scan: runs per row and the runs themselves, in a plain and an AVX-512 form.
#pragma once

#include "visiondata/run.h"

#include <cstdint>

namespace rlc {

// Number of runs in columns [x0, x1) of one row.
int CountRow(const uint8_t* row, int x0, int x1);

// Writes the runs of columns [x0, x1) of row y from out on; returns the end of what it wrote. Only
// the runs themselves are written, nothing past them.
LyxRun* ScanRow(const uint8_t* row, int y, int x0, int x1, LyxRun* out);

// Runs of scratch that ScanRowAhead may write past a row's own runs.
constexpr int kScanAhead = 32;

// As ScanRow, where HasWideScan() holds, for a row whose runs are followed by room for
// kScanAhead more that are written later: it may leave scratch there.
LyxRun* ScanRowAhead(const uint8_t* row, int y, int x0, int x1, LyxRun* out);

// The forms ScanRow chooses from: the wide one where HasWideScan() holds (AVX-512 with its byte
// compress), the mask one where HasMaskScan() holds (AVX-512 without it), else the plain one.
LyxRun* ScanRowPlain(const uint8_t* row, int y, int x0, int x1, LyxRun* out);
LyxRun* ScanRowWide(const uint8_t* row, int y, int x0, int x1, LyxRun* out);
LyxRun* ScanRowMask(const uint8_t* row, int y, int x0, int x1, LyxRun* out);
bool HasWideScan();
bool HasMaskScan();

} // namespace rlc
