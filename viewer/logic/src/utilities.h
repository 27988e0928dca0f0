// Utilities: features read and written as text, the viewer's payload size, and the five writers of the viewer log.
#pragma once

#include <cstdint>
#include <string>

namespace GenApi_3_4 {
struct INodeMap;
}

namespace viewerlogic {

class Utilities {
public:
    // Feature access codes: 0 done, -1 no node map, -4 no such node, -5 access mode refuses,
    // -6 unsupported node type, -7 GenICam error or unusable value text, -8 other exception,
    // -9 the node is not available. The value outputs change only on success.
    static int GetNodeValue(GenApi_3_4::INodeMap* nodeMap, std::string name, std::string& value, std::string& error);
    static int SetNodeValue(GenApi_3_4::INodeMap* nodeMap, std::string name, std::string value, std::string& error);
    static int GetIntNodeInfo(GenApi_3_4::INodeMap* nodeMap, std::string name, std::string& value, std::string& min,
        std::string& max, std::string& inc, std::string& error);

    // Depth, channels and raw bytes of a w x h image; the camera layer's formats and RGB10, RGB12, RGB10p.
    // A format nobody knows gives channels 1 and size 0.
    static void PayloadCalc(std::uint64_t width, std::uint64_t height, std::uint64_t pixelFormat, std::uint64_t& depth,
        std::uint64_t& channels, std::uint64_t& size);

    // printf's "%.<decimals>f", as long as the number needs.
    static std::string ToStringWithPrecision(double value, int decimals);

    // One log record "source = <source>, message = <message>"; a non-zero display also hands it
    // to the ILoggerUpdate listeners.
    static void LogDebug(const std::string& source, const std::string& message, int display);
    static void LogInfo(const std::string& source, const std::string& message, int display);
    static void LogWarning(const std::string& source, const std::string& message, int display);
    static void LogError(const std::string& source, const std::string& message, int display);
    static void LogDeadly(const std::string& source, const std::string& message, int display);
};

} // namespace viewerlogic
