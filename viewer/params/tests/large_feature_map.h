// A camera description with thousands of features in groups of a hundred, each with the access references a
// real camera gives: pIsImplemented, pIsAvailable and pIsLocked as bits of a per-feature status register.
#pragma once

#include <string>

namespace paramwnd_test {

constexpr int kLargeStatusBase = 0x8000;

inline std::string largeStatusBit(const std::string& name, int feature, int bit)
{
    return "<MaskedIntReg Name=\"" + name + "\"><Address>" + std::to_string(kLargeStatusBase + feature * 4)
        + "</Address><Length>4</Length><AccessMode>RO</AccessMode><pPort>Device</pPort>"
          "<Endianess>LittleEndian</Endianess>"
          "<pInvalidator>TLParamsLocked</pInvalidator><Bit>"
        + std::to_string(bit) + "</Bit></MaskedIntReg>";
}

// Features "Feature0".. in categories "Group0".. under "Root"; odd features are locked by TLParamsLocked,
// even ones by a status bit of their own. A port of kLargeStatusBase + 4 * features bytes holds them all.
inline std::string largeFeatureNodes(int features)
{
    std::string root = "<Category Name=\"Root\">", nodes;
    nodes += "<Integer Name=\"TLParamsLocked\"><Visibility>Invisible</Visibility><Value>0</Value><Min>0</Min>"
             "<Max>1</Max></Integer>";
    for (int c = 0; c < features / 100; ++c) {
        root += "<pFeature>Group" + std::to_string(c) + "</pFeature>";
        nodes += "<Category Name=\"Group" + std::to_string(c) + "\">";
        std::string body;
        for (int f = 0; f < 100; ++f) {
            const int i = c * 100 + f;
            const std::string n = std::to_string(i);
            nodes += "<pFeature>Feature" + n + "</pFeature>";
            const std::string locked = i % 2 ? "TLParamsLocked" : "Feature" + n + "Locked";
            body += "<Integer Name=\"Feature" + n + "\"><pIsImplemented>Feature" + n
                + "Implemented</pIsImplemented><pIsAvailable>Feature" + n + "Available</pIsAvailable><pIsLocked>"
                + locked + "</pIsLocked><pValue>Feature" + n + "Reg</pValue><Min>0</Min><Max>65535</Max></Integer>";
            body += "<IntReg Name=\"Feature" + n + "Reg\"><Address>" + std::to_string(i * 4)
                + "</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>"
                  "<pInvalidator>TLParamsLocked</pInvalidator></IntReg>";
            body += largeStatusBit("Feature" + n + "Implemented", i, 0)
                + largeStatusBit("Feature" + n + "Available", i, 1);
            if (i % 2 == 0)
                body += largeStatusBit("Feature" + n + "Locked", i, 3);
        }
        nodes += "</Category>" + body;
    }
    return root + "</Category>" + nodes;
}

} // namespace paramwnd_test
