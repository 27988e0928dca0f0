// XMLUtils: writes an attribute tree as a .camcfg file and reads one back into a tree.
#pragma once

#include "attrfile/node_map_item.h"

#include <string>

namespace attrfile {

// Why a file could not be read; 0 when it was.
#define ATTRFILE_READ_ERRORS(X)                                                                                        \
    X(kReadOk, 0, "")                                                                                                  \
    X(kReadCannotOpen, 1, "The attribute file cannot be opened.")                                                      \
    X(kReadTooLarge, 2, "The attribute file is too large.")                                                            \
    X(kReadMalformed, 3, "The attribute file is not well-formed XML.")                                                 \
    X(kReadNoExportElements, 4, "The attribute file has no export_elements element.")                                  \
    X(kReadNoNode, 5, "The attribute file has no node element.")

enum ReadError : int {
#define ATTRFILE_READ_ENUM(name, value, text) name = value,
    ATTRFILE_READ_ERRORS(ATTRFILE_READ_ENUM)
#undef ATTRFILE_READ_ENUM
};

const char* readErrorText(int error);

// Larger files are refused before they are loaded.
inline constexpr size_t kMaxAttributeFileBytes = size_t(64) << 20;

class XMLUtils {
public:
    // Writes the tree under the root element "ZUBCameraViewer" Version "1.0". 0 when the file was written,
    // else tinyxml2's error number; an existing file is replaced only by a complete one.
    int generateExportXML(const NodeMapItem& root, const std::string& path);

    // Appends the items below the file's first top-level "node" to the root. On any error the root stays as
    // it was and the answer says why (detail, when given, gets the parser's own words).
    int importXML(NodeMapItem& root, const std::string& path, std::string* detail = nullptr);
};

} // namespace attrfile
