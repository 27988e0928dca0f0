// AttrDevice: a small camera description over an in-memory port that counts writes per address.
#pragma once

#include <GenApi/GenApi.h>
#include <map>
#include <string>

namespace attrfile_test {

// Stands in for a camera: a sparse byte memory serves as the port, and AttrDevice connects it to a
// node map loaded from a description file. Writes by the node map go through Write and are
// counted, while a test sets values with poke and looks at them with peek, which leaves the counts
// alone.
class CountingPort : public GenApi::CPortImpl {
public:
    GenApi::EAccessMode GetAccessMode() const override { return GenApi::RW; }
    void Read(void* buffer, int64_t address, int64_t length) override
    {
        auto* out = static_cast<uint8_t*>(buffer);
        for (int64_t k = 0; k < length; ++k) {
            auto it = bytes_.find(address + k);
            out[k] = it == bytes_.end() ? 0 : it->second;
        }
    }
    void Write(const void* buffer, int64_t address, int64_t length) override
    {
        // Counts calls by their start address, not bytes: four bytes written at 0x10 raise only
        // the count of 0x10.
        ++writesAt[address];
        store(address, buffer, length);
    }
    // Stores the value in the byte order of the machine running the test.
    template <class T> void poke(int64_t address, T value) { store(address, &value, sizeof value); }
    // The extra byte is the closing zero. It ends the text for peekText even where a longer one
    // stood before.
    void pokeText(int64_t address, const std::string& text) { store(address, text.c_str(), int64_t(text.size()) + 1); }
    template <class T> T peek(int64_t address)
    {
        T value {};
        Read(&value, address, sizeof value);
        return value;
    }
    std::string peekText(int64_t address)
    {
        std::string text;
        for (char c = peek<char>(address); c != 0; c = peek<char>(++address))
            text += c;
        return text;
    }

    std::map<int64_t, int> writesAt;

private:
    void store(int64_t address, const void* buffer, int64_t length)
    {
        const auto* in = static_cast<const uint8_t*>(buffer);
        for (int64_t k = 0; k < length; ++k)
            bytes_[address + k] = in[k];
    }
    std::map<int64_t, uint8_t> bytes_; // the memory holds zeros where nothing was written
};

// Register addresses of tests/data/selector_camera.xml.
enum Address : int64_t {
    kSelector = 0x00,
    kSelectedA = 0x10,
    // The same feature has a second register: entry A of the selector leads to 0x10, entry B to
    // 0x14.
    kSelectedB = 0x14,
    kExposure = 0x20,
    kEnabled = 0x30,
    kLabel = 0x40,
    kFlags = 0x50,
    kTemperature = 0x70,
    kCurrentIP = 0x80,
    kPersistentIP = 0x84,
    kMac = 0x88,
    kPacketSize = 0x90,
    kUserSet = 0xA0,
    kUserSetSave = 0xA4,
    kRange = 0xB0,
};

struct AttrDevice {
    explicit AttrDevice(const std::string& file = std::string(ATTRFILE_TEST_DATA) + "/selector_camera.xml")
    {
        // The description has to be loaded first, as connecting looks up the port node by its
        // name.
        map._LoadXMLFromFile(file.c_str());
        map._Connect(&port, "Device");
    }
    GenApi::INodeMap& nodeMap() const { return *static_cast<GenApi::INodeMap*>(map); }
    GenApi::INode* root() const { return map._GetNode("Root"); }

    // Declared before the map, so it is destroyed after it; the map keeps a pointer to this port.
    CountingPort port;
    GenApi::CNodeMapRef map { "Device" };
};

} // namespace attrfile_test
