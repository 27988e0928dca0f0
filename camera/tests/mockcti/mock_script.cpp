// Helpers of the mock producer's script, built into the producer and into the tests that drive it.
#include "mock_control.h"

#include <algorithm>
#include <cstring>

namespace mockcti {

void Registers::put(std::uint64_t address, const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    blocks[address] = std::vector<std::uint8_t>(bytes, bytes + size);
}

bool Registers::read(std::uint64_t address, void* out, std::size_t size) const
{
    // upper_bound finds the first block beyond the address, so the one before it is the only
    // candidate. With a 16-byte block at 0x100, reading 4 bytes at 0x108 gives offset 8 and fits,
    // while 12 bytes there would end at 20 and fail. Neighbouring blocks are not joined.
    auto it = blocks.upper_bound(address);
    if (it == blocks.begin()) {
        return false;
    }
    --it;
    const std::uint64_t offset = address - it->first;
    if (offset + size > it->second.size()) {
        return false;
    }
    std::memcpy(out, it->second.data() + offset, size);
    return true;
}

void Registers::write(std::uint64_t address, const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    writes.emplace_back(address, std::vector<std::uint8_t>(bytes, bytes + size));
    auto it = blocks.upper_bound(address);
    if (it != blocks.begin()) {
        --it;
        const std::uint64_t offset = address - it->first;
        if (offset + size <= it->second.size()) {
            std::memcpy(it->second.data() + offset, bytes, size);
            return;
        }
    }
    // Existing blocks are not merged: 8 bytes at 0x10C overrun a 16-byte block at 0x100 and become
    // a block of their own.
    put(address, data, size);
}

std::optional<std::uint64_t> Registers::lastWrite(std::uint64_t address) const
{
    // Searches from the newest write and matches its start address only. Values longer than 8
    // bytes are cut, shorter ones leave the remaining bytes zero.
    for (auto it = writes.rbegin(); it != writes.rend(); ++it) {
        if (it->first == address) {
            std::uint64_t value = 0;
            std::memcpy(&value, it->second.data(), std::min(it->second.size(), sizeof value));
            return value;
        }
    }
    return std::nullopt;
}

Device& Interface::addDevice(const std::string& serial)
{
    Device& d = devices.emplace_back();
    d.serial = serial;
    d.id = "DEV_" + serial;
    d.displayName = "Mock " + serial;
    d.dev.kind = Kind::Device;
    // These pointers lead from each module back into this same entry, so a Device must stay where
    // it is; a copy would still point to the original.
    d.dev.device = &d;
    d.remote.kind = Kind::RemotePort;
    d.remote.device = &d;
    d.stream.module.kind = Kind::Stream;
    d.stream.module.device = &d;
    d.stream.module.stream = &d.stream;
    return d;
}

Interface& Control::addInterface(const std::string& id, const std::string& tltype)
{
    Interface& i = interfaces.emplace_back();
    i.id = id;
    i.tltype = tltype;
    i.module.kind = Kind::Interface;
    i.module.iface = &i;
    return i;
}

// Locks the mutex itself, so the caller must not hold it. A false return leaves the stream
// unchanged.
bool Control::deliver(Device& device, const Frame& frame)
{
    std::lock_guard lock(mutex);
    Stream& s = device.stream;
    if (!s.started || s.input.empty() || device.gone) {
        return false;
    }
    Buffer* b = s.input.front();
    s.input.pop_front();
    b->queued = false;
    // A frame larger than the buffer is cut: 100 bytes into 64 leave filled at 64.
    b->filled = std::min(frame.data.size(), b->size);
    std::memcpy(b->base, frame.data.data(), b->filled);
    // The bytes are in the buffer now, as a device puts them: the record keeps the description only.
    Frame& d = b->frame;
    // Copied one by one to leave out data; a field added to Frame needs a line here, or BufferInfo
    // sees the old value.
    d.width = frame.width;
    d.height = frame.height;
    d.pixelFormat = frame.pixelFormat;
    d.incomplete = frame.incomplete;
    d.imageOffset = frame.imageOffset;
    d.containsChunks = frame.containsChunks;
    d.chunks = frame.chunks;
    d.frameId = frame.frameId;
    d.timestamp = frame.timestamp;
    d.refusedItems = frame.refusedItems;
    d.nullBase = frame.nullBase;
    d.reportedSize = frame.reportedSize;
    d.reportedFilled = frame.reportedFilled;
    d.reportedBase = frame.reportedBase;
    d.reportedChunkCount = frame.reportedChunkCount;
    s.output.push_back(b);
    s.changed.notify_all();
    return true;
}

void Control::setGone(Device& device, bool gone)
{
    std::lock_guard lock(mutex);
    device.gone = gone;
    // Wakes a waiting EventGetData, which returns GC_ERR_IO if the device is gone.
    device.stream.changed.notify_all();
}

} // namespace mockcti
