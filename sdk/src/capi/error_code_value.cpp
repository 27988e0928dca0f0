// ErrorCodeValue's message table and translation tables, generated from the status-code tables.
#include "sdk_codes.h"

#include <LYXSDK/LyxErrorCode.h>
#include <string_view>

namespace {

// Expands the shared status-code tables into a message map and one translation map per table, each
// paired with a function that turns a source code into an SDK code. TableOf picks one table's rows
// out of the flat kTranslations array by name, and the generated function passes its map and a
// fallback code to ErrorCodeToNormal.
struct Translation {
    std::string_view table;
    int source;
    unsigned int code;
};

// Constant-initialised, so the rows are ready when the maps below are built during dynamic
// initialisation.
constexpr Translation kTranslations[] = {
#define LYX_SDK_TRANSLATION_ENTRY(table, source, code) { #table, source, static_cast<unsigned int>(LYXSDK::k##code) },
    LYX_SDK_TRANSLATIONS(LYX_SDK_TRANSLATION_ENTRY)
#undef LYX_SDK_TRANSLATION_ENTRY
};

ErrorCodeValue::CodeMap TableOf(std::string_view table)
{
    ErrorCodeValue::CodeMap map;
    for (const Translation& entry : kTranslations) {
        // Compares text, not addresses: the name stringised by LYX_SDK_TRANSLATION_MAP must match
        // the row's.
        if (entry.table == table) {
            map.emplace(entry.source, entry.code);
        }
    }
    return map;
}

} // namespace

// Filled in this order while the library loads, before any export can run.
std::unordered_map<unsigned int, std::string> ErrorCodeValue::m_ErrorCodeMap = {
#define LYX_SDK_MESSAGE_ENTRY(name, value, message) { value##u, message },
    LYX_SDK_CODES(LYX_SDK_MESSAGE_ENTRY)
#undef LYX_SDK_MESSAGE_ENTRY
};

#define LYX_SDK_TRANSLATION_MAP(table, stem, fallback)                                                                 \
    ErrorCodeValue::CodeMap ErrorCodeValue::m_##table##ErrorCodeMap = TableOf(#table);                                 \
    unsigned int ErrorCodeValue::stem##CodeToNormal(int code)                                                          \
    {                                                                                                                  \
        return ErrorCodeToNormal(m_##table##ErrorCodeMap, code, static_cast<unsigned int>(LYXSDK::k##fallback));       \
    }
LYX_SDK_TRANSLATION_TABLES(LYX_SDK_TRANSLATION_MAP)
#undef LYX_SDK_TRANSLATION_MAP
