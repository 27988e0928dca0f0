// Text width conversion under the environment's locale, without touching the process locale.
#pragma once

#include <string>

namespace lyx_vision {

// Characters that the locale cannot encode become '?'; undecodable bytes pass as their byte value.
std::string toNarrowText(const std::wstring& wide);
std::wstring toWideText(const std::string& narrow);

} // namespace lyx_vision
