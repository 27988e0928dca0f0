// The transport core's load and unload lines, written by every deliverable that carries the core.
#include "gev/log.h"

namespace {
const gev::Global_Test banner;
} // namespace
