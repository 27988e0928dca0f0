// What the file fuzz targets hold their code to: a broken promise ends the run with the reason.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace attrfile_fuzz {

inline void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "oracle: %s\n", what);
        std::abort();
    }
}

// The two files of a failed round trip, for the triage.
inline void checkSame(const std::string& first, const std::string& second)
{
    if (first != second)
        std::fprintf(stderr, "first:\n%s\nsecond:\n%s\n", first.c_str(), second.c_str());
    check(first == second, "the round trip changed the file");
}

} // namespace attrfile_fuzz
