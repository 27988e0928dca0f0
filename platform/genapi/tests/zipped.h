// Packs one file into a zip archive in memory, as devices serve zipped descriptions.
#pragma once

#include <stdexcept>
#include <string>
#include <zip.h>

namespace genapi_test {

// Builds a one-entry archive in a libzip buffer source and reads the finished bytes back from it.
// The bytes are there only once zip_close has written them, so the source must outlive the zip
// handle.
inline std::string zipped(const std::string& name, const std::string& content)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* archive = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!archive)
        throw std::runtime_error("zip source");
    // Closing the archive gives up its reference to the source; this extra one keeps the buffer
    // until zip_source_free below.
    zip_source_keep(archive);
    zip_t* z = zip_open_from_source(archive, ZIP_TRUNCATE, &error);
    if (!z)
        throw std::runtime_error("zip open");
    zip_source_t* file = zip_source_buffer(z, content.data(), content.size(), 0);
    if (zip_file_add(z, name.c_str(), file, ZIP_FL_OVERWRITE) < 0 || zip_close(z) < 0)
        throw std::runtime_error("zip add");
    std::string bytes;
    zip_stat_t st;
    if (zip_source_stat(archive, &st) == 0 && zip_source_open(archive) == 0) {
        bytes.resize(st.size);
        zip_source_read(archive, bytes.data(), st.size);
        zip_source_close(archive);
    }
    zip_source_free(archive);
    zip_error_fini(&error);
    return bytes;
}

} // namespace genapi_test
