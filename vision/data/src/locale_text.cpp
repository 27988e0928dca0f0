// Width conversion of texts under a thread-local copy of the environment's locale.
#include "locale_text.h"

#include <climits>
#include <clocale>
#include <cwchar>
#include <locale.h>

namespace lyx_vision {
namespace {

// The environment's character encoding, made once; selected per thread with uselocale.
class EnvironmentLocale {
public:
    EnvironmentLocale()
        : loc_(newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr)))
    {
        // newlocale returns null when the environment names a locale that is not installed. The
        // plain "C" locale then stands in, because uselocale given a null handle only queries and
        // would leave the thread's current locale in force.
        if (loc_ == static_cast<locale_t>(nullptr))
            loc_ = newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(nullptr));
    }
    EnvironmentLocale(const EnvironmentLocale&) = delete;
    EnvironmentLocale& operator=(const EnvironmentLocale&) = delete;
    ~EnvironmentLocale()
    {
        if (loc_ != static_cast<locale_t>(nullptr))
            freelocale(loc_);
    }
    locale_t get() const { return loc_; }

private:
    locale_t loc_;
};

locale_t environmentLocale()
{
    // Built on the first call, which the language makes safe when threads race, and freed at exit.
    static const EnvironmentLocale env;
    return env.get();
}

// Selects a locale for the calling thread only and restores the previous one.
class ThreadLocaleScope {
public:
    explicit ThreadLocaleScope(locale_t loc)
        : previous_(uselocale(loc))
    {
    }
    ThreadLocaleScope(const ThreadLocaleScope&) = delete;
    ThreadLocaleScope& operator=(const ThreadLocaleScope&) = delete;
    ~ThreadLocaleScope() { uselocale(previous_); }

private:
    locale_t previous_;
};

} // namespace

std::string toNarrowText(const std::wstring& wide)
{
    // Must outlive the loop: wcrtomb encodes by the calling thread's locale at each call.
    ThreadLocaleScope scope(environmentLocale());
    std::string out;
    out.reserve(wide.size());
    std::mbstate_t state {};
    char buf[MB_LEN_MAX];
    for (wchar_t c : wide) {
        const size_t n = std::wcrtomb(buf, c, &state);
        if (n == static_cast<size_t>(-1)) {
            out.push_back('?');
            // After a failed conversion the shift state is unspecified, so it starts afresh for
            // the next character.
            state = std::mbstate_t {};
        } else {
            out.append(buf, n);
        }
    }
    return out;
}

std::wstring toWideText(const std::string& narrow)
{
    ThreadLocaleScope scope(environmentLocale());
    std::wstring out;
    out.reserve(narrow.size());
    std::mbstate_t state {};
    const char* p = narrow.data();
    size_t left = narrow.size();
    while (left > 0) {
        wchar_t wc = 0;
        const size_t n = std::mbrtowc(&wc, p, left, &state);
        // -1 is an invalid sequence, -2 one that the text's end cuts off. Either way one byte
        // passes and decoding resumes at the next: in UTF-8 a final E2 82 becomes the two
        // characters 0xE2 and 0x82.
        if (n == static_cast<size_t>(-1) || n == static_cast<size_t>(-2)) {
            out.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*p)));
            ++p;
            --left;
            state = std::mbstate_t {};
            continue;
        }
        // A null character ends the result here, whereas toNarrowText keeps it and goes on.
        if (n == 0)
            break;
        out.push_back(wc);
        p += n;
        left -= n;
    }
    return out;
}

} // namespace lyx_vision
