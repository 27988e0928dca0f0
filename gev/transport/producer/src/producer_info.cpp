// Producer identity, system and interface information, and loading of the register descriptions.
#include "producer_info.h"

#include "info_result.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <lyx/paths.h>
#include <mutex>

namespace GenTL {
namespace {

// The order follows XmlKind, whose values start at 1: ULoadResXml uses kind - 1 as the index, so
// XML_DEVICE (3) picks entry 2, TLDeviceRegs.xml. Reordering either one alone would serve a module
// the wrong description.
constexpr std::array<const char*, 4> kXmlFiles
    = { "TLRegs.xml", "TLInterfaceRegs.xml", "TLDeviceRegs.xml", "TLDatastreamRegs.xml" };

// Guards g_resource_dir, which SetResourceDirForTest may change while descriptions are being
// loaded.
std::mutex g_resource_mutex;
std::string g_resource_dir;

std::string resource_dir()
{
    // Returns a copy made under the lock. An empty override means the producer's own directory.
    std::lock_guard lock(g_resource_mutex);
    return g_resource_dir.empty() ? GetModuleDir() : g_resource_dir;
}

} // namespace

std::string UGCGetVendorName()
{
    return kVendorName;
}
std::string UGCGetModuleName()
{
    return kModelName;
}
std::string UGCGetDir()
{
    return GetModuleDir();
}

std::string GetModuleDir()
{
    // The address of a function in this binary is what leads to the producer's file and not to the
    // host program's.
    const std::string path = lyx::module_path(reinterpret_cast<const void*>(&GetModuleDir)).string();
    std::printf("%s\n", path.c_str());
    const auto slash = path.rfind('/');
    // Keeps the slash so that callers can append directly: "/opt/x/a.cti" gives "/opt/x/". A path
    // without a slash gives an empty string, which makes later paths relative to the working
    // directory.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

void SetResourceDirForTest(const std::string& dir)
{
    std::lock_guard lock(g_resource_mutex);
    // Adds the slash that ULoadResXml relies on when it appends "GevCtiRes/". An empty dir must
    // stay empty, as that restores the default.
    g_resource_dir = dir.empty() || dir.back() == '/' ? dir : dir + "/";
}

std::string EmptyDescription()
{
    // A root element with no features in it, but with the version attributes that the patterns in
    // port_access.cpp look for.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<RegisterDescription xmlns=\"http://www.genicam.org/GenApi/Version_1_0\" ModelName=\"\" "
           "VendorName=\"\" StandardNameSpace=\"None\" SchemaMajorVersion=\"1\" SchemaMinorVersion=\"0\" "
           "SchemaSubMinorVersion=\"1\" MajorVersion=\"1\" MinorVersion=\"0\" SubMinorVersion=\"3\" "
           "ProductGuid=\"0\" VersionGuid=\"0\"/>\n";
}

void UReadXmlFile(const std::string& path, std::string& content)
{
    // The loop below appends, so old content has to go first.
    content.clear();
    std::ifstream file(path, std::ios::binary);
    if (file) {
        std::array<char, 1024> piece;
        // The last, short piece makes read() fail although it delivered bytes, so gcount() must be
        // checked too. A file of 2500 bytes comes in as 1024, 1024 and 452; the next read delivers
        // 0 and ends the loop.
        while (file.read(piece.data(), piece.size()) || file.gcount() > 0) {
            content.append(piece.data(), static_cast<size_t>(file.gcount()));
        }
    } else {
        // Placeholder descriptions give the consumer none of the module features: say so.
        std::printf("%s missing: serving a placeholder description\n", path.c_str());
        content = EmptyDescription();
    }
    std::printf("%s  %zu\n", path.c_str(), content.size());
}

GC_ERROR ULoadResXml(int kind, std::string& content)
{
    content.clear();
    // A kind outside 1 to 4 leaves content empty and still returns success, so a caller that may
    // pass one has to look at content, not at the result.
    if (kind >= 1 && kind <= static_cast<int>(kXmlFiles.size())) {
        UReadXmlFile(resource_dir() + "GevCtiRes/" + kXmlFiles[static_cast<size_t>(kind - 1)], content);
    }
    return GC_ERR_SUCCESS;
}

std::string ModulePath()
{
    return lyx::module_path(reinterpret_cast<const void*>(&ModulePath)).string();
}

GC_ERROR UGCGetInfo(TL_INFO_CMD command, INFO_DATATYPE* type, void* buffer, size_t* size)
{
    InfoValue value;
    switch (command) {
    case TL_INFO_ID:
        value = std::string(kModelName);
        break;
    case TL_INFO_VENDOR:
        value = UGCGetVendorName();
        break;
    case TL_INFO_MODEL:
        value = std::string(kModelName);
        break;
    case TL_INFO_VERSION:
        value = std::string(LYX_PRODUCER_VERSION);
        break;
    case TL_INFO_TLTYPE:
        value = std::string(kTLType);
        break;
    case TL_INFO_NAME: {
        const std::string path = ModulePath();
        // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path becomes the
        // name.
        value = path.substr(path.rfind('/') + 1);
        break;
    }
    case TL_INFO_PATHNAME:
        value = ModulePath();
        break;
    case TL_INFO_DISPLAYNAME:
        value = UGCGetModuleName();
        break;
    case TL_INFO_CHAR_ENCODING:
        // The braces fix the stored type as int32_t; the GenTL version numbers below are stored as
        // uint32_t.
        value = int32_t { TL_CHAR_ENCODING_ASCII };
        break;
    case TL_INFO_GENTL_VER_MAJOR:
        value = uint32_t { GENTL_VERSION_MAJOR };
        break;
    case TL_INFO_GENTL_VER_MINOR:
        value = uint32_t { GENTL_VERSION_MINOR };
        break;
    default:
        // Unknown commands give GC_ERR_ERROR here, while the port queries answer
        // GC_ERR_NOT_IMPLEMENTED.
        return GC_ERR_ERROR;
    }
    return FillResult(value, type, buffer, size);
}

std::string UGetIFTLType(const std::string& id)
{
    // "ZUBGEV" gives "GEV"; a bare "ZUB" or another prefix gives an empty string. kInterfaceId
    // lacks the prefix, which is why UTLGetInterfaceInfo compares against it first.
    return id.size() >= 4 && id.compare(0, 3, "ZUB") == 0 ? id.substr(3) : std::string();
}

GC_ERROR UTLGetInterfaceInfo(
    const char* id, INTERFACE_INFO_CMD command, INFO_DATATYPE* type, void* buffer, size_t* size)
{
    if (id == nullptr) {
        // Must come before the std::string is built, which is undefined for a null pointer.
        return GC_ERR_INVALID_PARAMETER;
    }
    const std::string name(id);
    switch (command) {
    case INTERFACE_INFO_ID:
        return FillResult(name, type, buffer, size);
    case INTERFACE_INFO_DISPLAYNAME:
        return FillResult(Format("%sIIF", id), type, buffer, size);
    case INTERFACE_INFO_TLTYPE:
        // Our one interface is GigE Vision whatever its id looks like; other ids keep the prefix rule.
        return FillResult(name == kInterfaceId ? std::string(TLTypeGEVName) : UGetIFTLType(name), type, buffer, size);
    default:
        return GC_ERR_ERROR;
    }
}

} // namespace GenTL
