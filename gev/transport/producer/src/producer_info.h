// The producer's identity, its system and interface information, and its register description files.
#pragma once

#include <GenTL/GenTL.h>
#include <string>

namespace GenTL {

inline constexpr const char* kVendorName = "www.lyx-vision.example";
inline constexpr const char* kModelName = "VOVEZ";
inline constexpr const char* kTLType = "Mixed";
inline constexpr const char* kInterfaceId = "VAZIZI";

// Module kinds of the register description files.
enum XmlKind { XML_SYSTEM = 1, XML_INTERFACE = 2, XML_DEVICE = 3, XML_STREAM = 4 };

std::string UGCGetVendorName();
std::string UGCGetModuleName();
std::string UGCGetDir();

// The producer file's full path.
std::string ModulePath();
// Directory of the producer file, with its trailing "/".
std::string GetModuleDir();
// The description of a kind from GevCtiRes/ next to the producer; always succeeds.
GC_ERROR ULoadResXml(int kind, std::string& content);
// One file, or the empty description when it cannot be opened.
void UReadXmlFile(const std::string& path, std::string& content);
std::string EmptyDescription();

GC_ERROR UGCGetInfo(TL_INFO_CMD command, INFO_DATATYPE* type, void* buffer, size_t* size);
GC_ERROR UTLGetInterfaceInfo(
    const char* id, INTERFACE_INFO_CMD command, INFO_DATATYPE* type, void* buffer, size_t* size);
std::string UGetIFTLType(const std::string& id);

// Folder that holds GevCtiRes/; tests point it elsewhere, empty restores the producer's own.
void SetResourceDirForTest(const std::string& dir);

} // namespace GenTL
