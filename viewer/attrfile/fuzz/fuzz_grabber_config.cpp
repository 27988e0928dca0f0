// Fuzz target: the bytes as a grabber's ".cam" file, read and applied to the selector camera as the viewer
// applies a card's values. Beyond the sanitizers: a refused file hands nothing over, nothing escapes, and a
// file that we write reads back into a camera that then writes the same file.
#include "attr_device.h"
#include "camera_values.h"
#include "grabber_config_file.h"
#include "oracle.h"
#include "utilities.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace attrfile_test;

using attrfile_fuzz::check;
using attrfile_fuzz::checkSame;

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

bool readFile(const std::string& path, Entries& entries)
{
    return grabber_config::read(QString::fromStdString(path),
        [&](const std::string& name, const std::string& value) { entries.emplace_back(name, value); });
}

void applyAll(AttrDevice& device, const Entries& entries)
{
    for (const auto& [name, value] : entries) {
        std::string error;
        viewerlogic::Utilities::SetNodeValue(&device.nodeMap(), name, value, error);
    }
}

constexpr int64_t kMemory = 0xC0;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TempDir dir;
    static const std::string file = dir.file("in.cam");
    writeText(file, std::string(reinterpret_cast<const char*>(data), size));

    Entries entries;
    if (!readFile(file, entries)) {
        check(entries.empty(), "a refused file handed values over");
        return 0;
    }
    AttrDevice device;
    giveValues(device.port);
    // The format drops every blank of a value: the camera's own text has none, so that it can round-trip.
    device.port.pokeText(kLabel, "one");
    applyAll(device, entries);

    // Round trip: what we write, read back into a camera of the same memory, is written alike.
    const std::string first = dir.file("first.cam");
    check(grabber_config::write(device.nodeMap(), QString::fromStdString(first)), "the write failed");
    Entries back;
    check(readFile(first, back), "our own file does not read");
    AttrDevice copy;
    uint8_t memory[kMemory];
    device.port.Read(memory, 0, kMemory);
    copy.port.Write(memory, 0, kMemory);
    applyAll(copy, back);
    const std::string second = dir.file("second.cam");
    check(grabber_config::write(copy.nodeMap(), QString::fromStdString(second)), "the second write failed");
    checkSame(readText(first), readText(second));
    return 0;
}
