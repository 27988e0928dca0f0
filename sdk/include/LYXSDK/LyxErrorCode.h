// The SDK's message table and the translations of access-layer and IP-library results into SDK codes.
#pragma once

#include "camsdk_export.h"

#include <string>
#include <unordered_map>

class CAMSDK_EXPORT ErrorCodeValue {
public:
    using CodeMap = std::unordered_map<int, unsigned int>;

    static std::unordered_map<unsigned int, std::string> m_ErrorCodeMap;
    static CodeMap m_OpenFailedErrorCodeMap;
    static CodeMap m_StartGrabFailedErrorCodeMap;
    static CodeMap m_GrabFailedErrorCodeMap;
    static CodeMap m_SetCameraIPErrorCodeMap;
    static CodeMap m_SetCLParamErrorCodeMap;

    // 0 stays 0; a source code the table lacks gives the operation's default.
    template <class Map> static unsigned int ErrorCodeToNormal(const Map& table, int code, unsigned int fallback)
    {
        if (code == 0) {
            return 0;
        }
        const auto it = table.find(code);
        return it != table.end() ? it->second : fallback;
    }

    static unsigned int OpenFailedCodeToNormal(int code);
    static unsigned int StartGrabFailedCodeToNormal(int code);
    static unsigned int GrabFailedCodeToNormal(int code);
    static unsigned int SetCameraIPFailedCodeToNormal(int code);
    static unsigned int SetCLParamFailedCodeToNormal(int code);
};
