// The load and unload lines of the plug-in.
#include "gev/log.h"

namespace {

const gev::Global_Test g_banner;

} // namespace
