// <regex> for our code. GCC 12 with sanitizers warns about libstdc++'s own regex states (a std::function
// member it cannot see initialised); those warnings are about the library, not about its users.
#pragma once

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <functional>
#include <regex>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
