// A test producer over the built gevproducer.cti whose remote device ports answer as some producers do: the URL
// without its terminating zero and its size without one, no URL count, no port name. Everything else is forwarded.
#include "cti_module.h"

#include <GenTL/GenTL.h>
#include <atomic>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

namespace {

// The underlying library is loaded on the first call that needs it, and call_once keeps threads
// that arrive together from running init twice; later calls reuse the same module.
const CCtiModule& Real()
{
    static CCtiModule module;
    static std::once_flag loaded;
    std::call_once(loaded, [] { module.init(PRODUCER_LIBRARY); });
    return module;
}

std::mutex g_mutex;
// Handles that DevGetPort has handed out, guarded by g_mutex. Entries are only added, so a handle
// keeps its altered answers until the process ends.
std::set<PORT_HANDLE> g_remotes;
std::atomic<int> g_url_answers { 0 };

bool IsRemote(PORT_HANDLE port)
{
    std::lock_guard lock(g_mutex);
    return g_remotes.count(port) != 0;
}

// The URL's characters alone; an error when they do not fit.
GC_ERROR ZerolessURL(PORT_HANDLE port, char* url, size_t* size)
{
    // The size is both the capacity on entry and the length on return, so nothing can be answered
    // without it.
    if (size == nullptr) {
        return GC_ERR_ERROR;
    }
    char text[1024] = {};
    size_t need = sizeof text;
    if (const GC_ERROR r = Real().GCGetPortURL(port, text, &need); r != GC_ERR_SUCCESS) {
        return r;
    }
    const size_t length = strnlen(text, sizeof text);
    // A null url is a size query and skips the copy. A URL of 20 characters reports 20, not 21,
    // and a buffer of exactly 20 is accepted.
    if (url != nullptr) {
        if (*size < length) {
            return GC_ERR_ERROR;
        }
        // No zero is written: the byte after the last character keeps whatever the caller had
        // there.
        std::memcpy(url, text, length);
    }
    *size = length;
    // Size queries count as well as copies, so a consumer that asks for the size and then the text
    // adds two. Failed calls add nothing.
    ++g_url_answers;
    return GC_ERR_SUCCESS;
}

struct Forward {
// Each entry of the list becomes one static function; params and args bring their own parentheses,
// so they follow the name directly.
#define GENTL_FUNCTION(name, required, params, args)                                                                   \
    static GC_ERROR name params                                                                                        \
    {                                                                                                                  \
        return Real().name args;                                                                                       \
    }
#include <GenTL/gentl_functions.def>
#undef GENTL_FUNCTION
};

// The calls answered differently; their names hide those of Forward.
struct Answers : Forward {
    static GC_ERROR DevGetPort(DEV_HANDLE device, PORT_HANDLE* port)
    {
        const GC_ERROR r = Real().DevGetPort(device, port);
        // The handle is recorded only once the real call has succeeded, and the lock is not held
        // during that call.
        if (r == GC_ERR_SUCCESS && port != nullptr) {
            std::lock_guard lock(g_mutex);
            g_remotes.insert(*port);
        }
        return r;
    }
    static GC_ERROR GCGetPortURL(PORT_HANDLE port, char* url, size_t* size)
    {
        return IsRemote(port) ? ZerolessURL(port, url, size) : Real().GCGetPortURL(port, url, size);
    }
    static GC_ERROR GCGetPortURLInfo(
        PORT_HANDLE port, uint32_t index, URL_INFO_CMD command, INFO_DATATYPE* type, void* buffer, size_t* size)
    {
        if (!IsRemote(port) || command != URL_INFO_URL) {
            return Real().GCGetPortURLInfo(port, index, command, type, buffer, size);
        }
        if (type == nullptr) {
            return GC_ERR_INVALID_PARAMETER;
        }
        *type = INFO_DATATYPE_STRING;
        return ZerolessURL(port, static_cast<char*>(buffer), size);
    }
    static GC_ERROR GCGetNumPortURLs(PORT_HANDLE port, uint32_t* number)
    {
        // A null number is passed on too, which leaves the error code to the real library and
        // keeps the write below valid.
        if (!IsRemote(port) || number == nullptr) {
            return Real().GCGetNumPortURLs(port, number);
        }
        *number = 0;
        return GC_ERR_NO_DATA;
    }
    static GC_ERROR GCGetPortInfo(
        PORT_HANDLE port, PORT_INFO_CMD command, INFO_DATATYPE* type, void* buffer, size_t* size)
    {
        if (!IsRemote(port) || command != PORT_INFO_PORTNAME || type == nullptr || size == nullptr) {
            return Real().GCGetPortInfo(port, command, type, buffer, size);
        }
        *type = INFO_DATATYPE_STRING;
        // The capacity must be saved before the size is overwritten with the 1 byte an empty name
        // needs. With a capacity of 0 the caller gets size 1 and GC_ERR_BUFFER_TOO_SMALL.
        const size_t need = *size;
        *size = 1;
        if (buffer == nullptr) {
            return GC_ERR_SUCCESS;
        }
        if (need < 1) {
            return GC_ERR_BUFFER_TOO_SMALL;
        }
        static_cast<char*>(buffer)[0] = '\0';
        return GC_ERR_SUCCESS;
    }
};

} // namespace

// Exports one function per entry of the same list. Lookup in Answers finds its own version first
// and otherwise the one inherited from Forward, so a new override needs no change here.
#define GENTL_FUNCTION(name, required, params, args)                                                                   \
    GC_API name params                                                                                                 \
    {                                                                                                                  \
        return Answers::name args;                                                                                     \
    }
#include <GenTL/gentl_functions.def>
#undef GENTL_FUNCTION

// URLs answered without their zero so far, so that a test knows the answers reached its consumer.
extern "C" __attribute__((visibility("default"))) int zeroless_url_answers()
{
    return g_url_answers;
}
