// Packing one number or coordinate into the bytes of a data format, for the buffer conversions.
#pragma once

#include "variantdata/buffer.h"
#include "variantdata/number.h"

namespace visionbase {

// Bytes of one element of the format, 0 for a format outside the table.
int packedWidth(int format);
// One element of width packedWidth(format) at out. The number rule goes
// through a signed intermediate; unsigned32 takes the low four bytes of the 64-bit one, so that a real
// from 2^31 up to 2^32 - 1 keeps its value.
// reverse: the requested order is not the host's, so each element's bytes are reversed.
void packNumber(int format, const KwoNumber& n, bool reverse, char* out);
void packCoordinate(int format, double v, bool reverse, char* out);
bool reversed(KwoBuffer::KwoMemorySequence order);

} // namespace visionbase
