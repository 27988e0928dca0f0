// Unpacks a zipped register description held in memory, with a bound on the unpacked size.
#include "Base/GCException.h"
#include "description.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <zip.h>

namespace GenApi_3_4::detail {

namespace {

// Turns a zip archive in memory into the text of one contained file. The archive is opened over
// the caller's buffer, one entry is chosen by name, and its content is read in chunks into a
// string until the end or this limit of 67108864 bytes. Every failure leaves as an exception, with
// the two closers releasing the libzip handles on the way out.
constexpr size_t kMaxUnpacked = 64u << 20;

struct ArchiveCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct FileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

bool endsWithXml(const char* name)
{
    std::string n(name);
    if (n.size() < 4)
        return false;
    std::string tail = n.substr(n.size() - 4);
    // The lambda takes unsigned char because std::tolower is undefined for negative values;
    // "A.XML" gives the tail ".XML", which becomes ".xml".
    std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
    return tail == ".xml";
}

} // namespace

std::string unzipDescription(const void* data, size_t size)
{
    if (!data || size == 0)
        throw INVALID_ARGUMENT_EXCEPTION("Zipped register description is empty");
    zip_error_t error;
    zip_error_init(&error);
    // The 0 keeps ownership of the buffer with the caller, so data must stay valid until the
    // archive is closed.
    zip_source_t* src = zip_source_buffer_create(data, size, 0, &error);
    if (!src) {
        zip_error_fini(&error);
        throw RUNTIME_EXCEPTION("Cannot read zipped register description");
    }
    std::unique_ptr<zip_t, ArchiveCloser> archive(zip_open_from_source(src, ZIP_RDONLY, &error));
    if (!archive) {
        // A failed open leaves the source with the caller; after a successful one the archive owns
        // it.
        zip_source_free(src);
        // The text is copied first because zip_error_fini releases the string it points to.
        const std::string text = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw RUNTIME_EXCEPTION("Zipped register description is not a zip archive: %s", text.c_str());
    }
    zip_error_fini(&error);
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    zip_int64_t chosen = -1;
    for (zip_int64_t i = 0; i < count && chosen < 0; ++i) {
        const char* name = zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), 0);
        if (name && endsWithXml(name))
            chosen = i;
    }
    // Without an .xml name the first entry is taken.
    if (chosen < 0 && count > 0)
        chosen = 0;
    if (chosen < 0)
        throw RUNTIME_EXCEPTION("Zipped register description holds no file");
    // Declared after archive, so it is closed before the archive is discarded.
    std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(archive.get(), static_cast<zip_uint64_t>(chosen), 0));
    if (!file)
        throw RUNTIME_EXCEPTION("Cannot open the file in the zipped register description");
    std::string out;
    char chunk[16384];
    for (;;) {
        const zip_int64_t n = zip_fread(file.get(), chunk, sizeof chunk);
        if (n < 0)
            throw RUNTIME_EXCEPTION("Zipped register description is damaged");
        if (n == 0)
            break;
        // Checked before appending, so out never exceeds the limit; exactly 67108864 bytes still
        // pass.
        if (out.size() + static_cast<size_t>(n) > kMaxUnpacked)
            throw RUNTIME_EXCEPTION("Zipped register description unpacks to more than %zu bytes", kMaxUnpacked);
        out.append(chunk, static_cast<size_t>(n));
    }
    return out;
}

} // namespace GenApi_3_4::detail
