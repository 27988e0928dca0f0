// MemoryPort: an in-memory device for the tests, counting its reads and writes.
#pragma once

#include <GenApi/GenApi.h>
#include <cstring>
#include <string>
#include <vector>

namespace genapi_test {

class MemoryPort : public GenApi::CPortImpl {
public:
    // Memory starts zeroed, so a register nobody has poked or written reads as 0.
    explicit MemoryPort(size_t size = 0x10000)
        : memory(size, 0)
    {
    }

    GenApi::EAccessMode GetAccessMode() const override { return mode; }
    void Read(void* buffer, int64_t address, int64_t length) override
    {
        // The check comes first, so a refused access is not counted and copies nothing.
        check(address, length);
        ++reads;
        std::memcpy(buffer, memory.data() + address, static_cast<size_t>(length));
    }
    void Write(const void* buffer, int64_t address, int64_t length) override
    {
        check(address, length);
        ++writes;
        std::memcpy(memory.data() + address, buffer, static_cast<size_t>(length));
    }

    // Goes straight to the memory, without the range check or the counters. The map is not told,
    // so a value it has cached stays until a read ignores the cache.
    void poke32le(size_t address, uint32_t v)
    {
        for (int k = 0; k < 4; ++k)
            memory[address + k] = static_cast<uint8_t>(v >> (8 * k));
    }
    void poke32be(size_t address, uint32_t v)
    {
        for (int k = 0; k < 4; ++k)
            memory[address + k] = static_cast<uint8_t>(v >> (8 * (3 - k)));
    }
    // Starts at the highest address, so the byte at the lowest one ends up in the low eight bits.
    uint32_t peek32le(size_t address) const
    {
        uint32_t v = 0;
        for (int k = 3; k >= 0; --k)
            v = (v << 8) | memory[address + k];
        return v;
    }

    std::vector<uint8_t> memory;
    GenApi::EAccessMode mode = GenApi::RW;
    int reads = 0;
    int writes = 0;

private:
    void check(int64_t address, int64_t length) const
    {
        // An access may end exactly at the end of the memory. The tests compare the message text,
        // so keep the two in step.
        if (address < 0 || length < 0 || static_cast<size_t>(address + length) > memory.size())
            throw GENERIC_EXCEPTION("Read address failed");
    }
};

// Wraps node elements into a description with a Device port.
inline std::string describe(const std::string& nodes)
{
    // The port element goes after the caller's nodes, which makes Device the last node in document
    // order.
    return "<?xml version=\"1.0\"?>\n<RegisterDescription ModelName=\"Test\" VendorName=\"Lyx\" "
           "SchemaMajorVersion=\"1\" SchemaMinorVersion=\"1\" SchemaSubMinorVersion=\"0\" MajorVersion=\"1\" "
           "MinorVersion=\"0\" SubMinorVersion=\"0\" ToolTip=\"\" StandardNameSpace=\"None\" "
           "ProductGuid=\"0\" VersionGuid=\"0\">\n"
        + nodes + "\n<Port Name=\"Device\"/>\n</RegisterDescription>\n";
}

// A loaded map connected to a memory port.
struct Device {
    explicit Device(const std::string& nodes, size_t memorySize = 0x10000)
        : port(memorySize)
    {
        // Loading comes before connecting, because the Device port node only exists once the
        // description is loaded.
        map._LoadXMLFromString(describe(nodes).c_str());
        map._Connect(&port, "Device");
    }
    GenApi::INode* node(const char* name) const { return map._GetNode(name); }

    // Declared before the map, so the port is built first and destroyed last, and outlives the map
    // connected to it.
    MemoryPort port;
    GenApi::CNodeMapRef map { "Device" };
};

} // namespace genapi_test
