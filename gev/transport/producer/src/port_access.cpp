// Port operations of the module base: register map access, stacked access, URLs and port information.
#include "info_result.h"
#include "module.h"
#include "producer_info.h"

#include <cstdio>
#include <lyx/regex.h>
#include <optional>

namespace GenTL {
namespace {

// A number in `text` after `pattern`'s match ("SchemaVersion=1.1.0" of a URL, "MajorVersion=\"1\"" of a root).
std::optional<int32_t> Number(const std::string& text, const std::regex& pattern)
{
    // The pattern must have one capture group, since the digits are taken from m[1].
    std::smatch m;
    if (!std::regex_search(text, m, pattern)) {
        return std::nullopt;
    }
    // The patterns below capture at most six digits, so the largest value is 999999 and the cast
    // to int32_t loses nothing.
    return static_cast<int32_t>(std::stol(m[1].str()));
}

// A version number a URL or its description gives; none when neither says.
std::optional<int32_t> UrlVersion(const std::string& url, const std::string& root, URL_INFO_CMD command)
{
    // The leading [?&] accepts SchemaVersion only as a whole query key. "?SchemaVersion=1.1.0"
    // gives major 1 here and minor 1 from the next pattern; "?SchemaVersion=1" lacks the dot, so
    // neither matches and the root is asked instead.
    static const std::regex url_major(R"re([?&]SchemaVersion=(\d{1,6})\.)re");
    static const std::regex url_minor(R"re([?&]SchemaVersion=\d{1,6}\.(\d{1,6}))re");
    static const std::regex schema_major(R"re(\sSchemaMajorVersion\s*=\s*"(\d{1,6})")re");
    static const std::regex schema_minor(R"re(\sSchemaMinorVersion\s*=\s*"(\d{1,6})")re");
    // The leading \s stops this from matching inside SchemaMajorVersion, and likewise keeps
    // file_minor out of SchemaMinorVersion and SubMinorVersion. For the root in EmptyDescription
    // the three file patterns give 1, 0 and 3.
    static const std::regex file_major(R"re(\sMajorVersion\s*=\s*"(\d{1,6})")re");
    static const std::regex file_minor(R"re(\sMinorVersion\s*=\s*"(\d{1,6})")re");
    static const std::regex file_subminor(R"re(\sSubMinorVersion\s*=\s*"(\d{1,6})")re");
    switch (command) {
    case URL_INFO_SCHEMA_VER_MAJOR:
        // The URL wins over the root; the root is searched only when the URL has no usable
        // SchemaVersion.
        if (auto v = Number(url, url_major)) {
            return v;
        }
        return Number(root, schema_major);
    case URL_INFO_SCHEMA_VER_MINOR:
        if (auto v = Number(url, url_minor)) {
            return v;
        }
        return Number(root, schema_minor);
    case URL_INFO_FILE_VER_MAJOR:
        return Number(root, file_major);
    case URL_INFO_FILE_VER_MINOR:
        return Number(root, file_minor);
    // Stands for URL_INFO_FILE_VER_SUBMINOR: GCGetPortURLInfo passes the five version commands and
    // no other.
    default:
        return Number(root, file_subminor);
    }
}

// Runs the entries in order and stops at the first failure, returning that entry's code. *count
// then holds how many entries finished before it: with 5 entries and a failure in the third, it
// becomes 2. Full success leaves it unchanged.
template <typename Access> GC_ERROR stacked(PORT_REGISTER_STACK_ENTRY* entries, size_t* count, Access access)
{
    if (entries == nullptr || count == nullptr || *count == 0) {
        return GC_ERR_INVALID_PARAMETER;
    }
    for (size_t i = 0; i < *count; ++i) {
        // The entry is passed by reference because the access writes the transferred byte count
        // back into its Size.
        const GC_ERROR result = access(entries[i]);
        if (result != GC_ERR_SUCCESS) {
            *count = i;
            return result;
        }
    }
    return GC_ERR_SUCCESS;
}

} // namespace

GC_ERROR CPortBase::GCReadPort(uint64_t address, void* buffer, size_t* size)
{
    CRegMap* map = Map();
    if (map == nullptr) {
        return GC_ERR_ACCESS_DENIED;
    }
    std::lock_guard lock(d_->map_mutex);
    const GC_ERROR result = map->ReadPort(address, buffer, size, true);
    // The hook runs with map_mutex still held and only after a complete read. A read cut short by
    // the end of the map or an unreadable byte returns its error with *size set to the bytes
    // copied, and skips the hook.
    if (result == GC_ERR_SUCCESS) {
        OnReadPort(*map, address, buffer, size);
    }
    return result;
}

GC_ERROR CPortBase::GCWritePort(uint64_t address, const void* buffer, size_t* size)
{
    CRegMap* map = Map();
    if (map == nullptr) {
        return GC_ERR_ACCESS_DENIED;
    }
    std::lock_guard lock(d_->map_mutex);
    // The last argument turns on the per-byte rights check. Bytes ahead of a refused one are
    // already stored when the error comes back; they are not rolled back.
    const GC_ERROR result = map->WritePort(address, buffer, size, true);
    if (result == GC_ERR_SUCCESS) {
        OnWritePort(*map, address, buffer, size);
    }
    return result;
}

GC_ERROR CPortBase::GCReadPortStacked(PORT_REGISTER_STACK_ENTRY* entries, size_t* count)
{
    std::puts("GCReadPortStacked");
    // GCReadPort is virtual, so CRemote's entries go to the device and not to a map. For map ports
    // each entry takes the lock by itself, so another thread's access can fall between two
    // entries.
    return stacked(
        entries, count, [this](PORT_REGISTER_STACK_ENTRY& e) { return GCReadPort(e.Address, e.pBuffer, &e.Size); });
}

GC_ERROR CPortBase::GCWritePortStacked(PORT_REGISTER_STACK_ENTRY* entries, size_t* count)
{
    std::puts("GCWritePortStacked");
    // Entries written before a failing one stay written; *count tells the caller where to resume.
    return stacked(
        entries, count, [this](PORT_REGISTER_STACK_ENTRY& e) { return GCWritePort(e.Address, e.pBuffer, &e.Size); });
}

GC_ERROR CPortBase::GCGetPortURL(char* url, size_t* size)
{
    if (Map() == nullptr) {
        return GC_ERR_ACCESS_DENIED;
    }
    return FillString(d_->url, url, size);
}

GC_ERROR CPortBase::GCGetNumPortURLs(uint32_t* number)
{
    if (number == nullptr) {
        return GC_ERR_INVALID_PARAMETER;
    }
    *number = Map() != nullptr ? 1 : 0;
    // The count is stored in both cases, so a caller that gets GC_ERR_NO_DATA still reads 0.
    return *number != 0 ? GC_ERR_SUCCESS : GC_ERR_NO_DATA;
}

GC_ERROR CPortBase::GCGetPortURLInfo(
    uint32_t index, URL_INFO_CMD command, INFO_DATATYPE* type, void* buffer, size_t* size)
{
    // A port has a single URL, so index 0 is the only valid one, for the version commands too.
    if (index != 0) {
        return GC_ERR_INVALID_INDEX;
    }
    InfoValue value;
    switch (command) {
    case URL_INFO_URL:
        // UrlText is virtual: CRemote overrides it to read the URL from the device.
        value = UrlText();
        break;
    case URL_INFO_SCHEMA_VER_MAJOR:
    case URL_INFO_SCHEMA_VER_MINOR:
    case URL_INFO_FILE_VER_MAJOR:
    case URL_INFO_FILE_VER_MINOR:
    case URL_INFO_FILE_VER_SUBMINOR: {
        // Only what the URL or the description says: an invented version would mislead a consumer's cache.
        const std::optional<int32_t> version = UrlVersion(UrlText(), d_->description_root, command);
        // An absent version is reported as not available, which keeps it distinct from a real
        // version 0.
        if (!version) {
            return GC_ERR_NOT_AVAILABLE;
        }
        value = *version;
        break;
    }
    default:
        return GC_ERR_NOT_IMPLEMENTED;
    }
    return FillResult(value, type, buffer, size);
}

// CRemote answers PORT_INFO_PORTNAME itself and sends the other commands here.
GC_ERROR CPortBase::GCGetPortInfo(PORT_INFO_CMD command, INFO_DATATYPE* type, void* buffer, size_t* size)
{
    InfoValue value;
    switch (command) {
    case PORT_INFO_ID:
        value = d_->id;
        break;
    case PORT_INFO_VENDOR:
        value = UGCGetVendorName();
        break;
    case PORT_INFO_MODEL:
        value = std::string(kModelName);
        break;
    case PORT_INFO_TLTYPE:
        value = std::string(kTLType);
        break;
    case PORT_INFO_MODULE:
        value = d_->id;
        break;
    case PORT_INFO_LITTLE_ENDIAN:
        // Agrees with the byte order that reg_map.cpp asserts for the registers held in a map.
        value = true;
        break;
    case PORT_INFO_BIG_ENDIAN:
        value = false;
        break;
    // Describes the port as a whole; single bytes of the map can still refuse a read or a write.
    case PORT_INFO_ACCESS_READ:
        value = true;
        break;
    case PORT_INFO_ACCESS_WRITE:
        value = true;
        break;
    case PORT_INFO_ACCESS_NA:
        value = false;
        break;
    case PORT_INFO_ACCESS_NI:
        value = false;
        break;
    // Succeeds with an empty text, unlike unknown commands, which fail.
    case PORT_INFO_VERSION:
        value = std::string();
        break;
    case PORT_INFO_PORTNAME:
        value = d_->port_name;
        break;
    default:
        return GC_ERR_NOT_IMPLEMENTED;
    }
    return FillResult(value, type, buffer, size);
}

} // namespace GenTL
