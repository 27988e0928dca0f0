// A minimal GenTL producer for the load-test console: one interface, one device, one frame; it prints every
// port write so a test can check what the console wrote where.
#include <GenTL/GenTL.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Answers the GenTL calls with fixed data, so that a console session always prints the same text.
// Handles are addresses of the static Module objects, and a handle passed as a port tells
// GCWritePort which name to print. The one Fake object holds the remote device's memory, with this
// description and the registers it names, plus the announced buffers and the event counter. The
// console gets the location of the description from GCGetPortURL, reads it through GCReadPort and
// then uses the addresses in it, so those must agree with what Fake places in memory.
const char kDescription[] = R"(<?xml version="1.0" encoding="utf-8"?>
<RegisterDescription ModelName="Fake" VendorName="Lyx" StandardNameSpace="GEV" SchemaMajorVersion="1"
  SchemaMinorVersion="1" SchemaSubMinorVersion="0" MajorVersion="1" MinorVersion="0" SubMinorVersion="0"
  ToolTip="Fake camera" ProductGuid="00000000-0000-0000-0000-000000000011"
  VersionGuid="00000000-0000-0000-0000-000000000012" xmlns="http://www.genicam.org/GenApi/Version_1_1">
  <Category Name="Root"><pFeature>PayloadSize</pFeature><pFeature>AcquisitionStart</pFeature>
    <pFeature>AcquisitionStop</pFeature></Category>
  <Integer Name="PayloadSize"><pValue>PayloadSizeReg</pValue></Integer>
  <IntReg Name="PayloadSizeReg"><Address>0x2000</Address><Length>4</Length><AccessMode>RO</AccessMode>
    <pPort>Device</pPort><Sign>Unsigned</Sign><Endianess>BigEndian</Endianess></IntReg>
  <Command Name="AcquisitionStart"><pValue>StartReg</pValue><CommandValue>1</CommandValue></Command>
  <IntReg Name="StartReg"><Address>0x2004</Address><Length>4</Length><AccessMode>RW</AccessMode>
    <pPort>Device</pPort><Sign>Unsigned</Sign><Endianess>BigEndian</Endianess></IntReg>
  <Command Name="AcquisitionStop"><pValue>StopReg</pValue><CommandValue>1</CommandValue></Command>
  <IntReg Name="StopReg"><Address>0x2008</Address><Length>4</Length><AccessMode>RW</AccessMode>
    <pPort>Device</pPort><Sign>Unsigned</Sign><Endianess>BigEndian</Endianess></IntReg>
  <Port Name="Device"/>
</RegisterDescription>
)";
constexpr uint64_t kDescriptionAddress = 0x1000;
// Served twice: through the PayloadSize register and as the buffer size in DSGetBufferInfo.
constexpr uint32_t kPayload = 4096;
constexpr const char* kDeviceId = "FAKE-0001";

// What a handle points to. Its address is its identity, and the name exists for the printed write
// lines.
struct Module {
    const char* name;
};
Module tl { "system" }, iface { "interface" }, device { "device" }, remote { "remote" }, stream { "stream" },
    event { "event" };

// State shared by the calls below. The memory is 0x3000 bytes long; the description starts at
// 0x1000 and must end before the registers at 0x2000, which leaves it 4096 bytes including its
// closing zero.
struct Fake {
    std::vector<uint8_t> memory = std::vector<uint8_t>(0x3000, 0);
    std::vector<std::vector<uint8_t>> buffers;
    int events_served = 0;
    Fake()
    {
        std::memcpy(memory.data() + kDescriptionAddress, kDescription, sizeof kDescription);
        // The register is big-endian as the description says: 4096 is 0x1000, so the bytes are 00
        // 00 10 00. The fixed zeros fit a payload that is a multiple of 256 and below 65536.
        const uint8_t payload[4] = { 0, 0, kPayload >> 8, 0 };
        std::memcpy(memory.data() + 0x2000, payload, 4);
    }
};
Fake fake;

// Follows the GenTL size convention: *size is the buffer's capacity on entry and the used length,
// closing zero included, on success. "GEV" therefore needs 4 bytes. When the buffer is too small,
// nothing is written and *size stays as it was.
GC_ERROR copy_text(const std::string& text, void* out, size_t* size)
{
    if (size == nullptr || *size < text.size() + 1) {
        return GC_ERR_BUFFER_TOO_SMALL;
    }
    std::memcpy(out, text.c_str(), text.size() + 1);
    *size = text.size() + 1;
    return GC_ERR_SUCCESS;
}

// The counterpart of copy_text for numbers. The type of the argument decides how many bytes are
// written, which is why callers spell out uint8_t or uint64_t to match the data type they report.
template <typename T> GC_ERROR put(T value, INFO_DATATYPE type, INFO_DATATYPE* out_type, void* out, size_t* size)
{
    if (size == nullptr || *size < sizeof value) {
        return GC_ERR_BUFFER_TOO_SMALL;
    }
    std::memcpy(out, &value, sizeof value);
    *size = sizeof value;
    if (out_type != nullptr) {
        *out_type = type;
    }
    return GC_ERR_SUCCESS;
}

} // namespace

GC_ERROR GCInitLib()
{
    return GC_ERR_SUCCESS;
}
GC_ERROR GCCloseLib()
{
    return GC_ERR_SUCCESS;
}
GC_ERROR TLOpen(TL_HANDLE* h)
{
    *h = &tl;
    return GC_ERR_SUCCESS;
}
GC_ERROR TLClose(TL_HANDLE)
{
    return GC_ERR_SUCCESS;
}
GC_ERROR TLUpdateInterfaceList(TL_HANDLE, bool8_t*, uint64_t)
{
    return GC_ERR_SUCCESS;
}
GC_ERROR TLGetNumInterfaces(TL_HANDLE, uint32_t* n)
{
    *n = 1;
    return GC_ERR_SUCCESS;
}
GC_ERROR TLGetInterfaceID(TL_HANDLE, uint32_t, char* id, size_t* size)
{
    return copy_text("fake-if", id, size);
}
GC_ERROR TLOpenInterface(TL_HANDLE, const char*, IF_HANDLE* h)
{
    *h = &iface;
    return GC_ERR_SUCCESS;
}
GC_ERROR IFClose(IF_HANDLE)
{
    return GC_ERR_SUCCESS;
}
GC_ERROR IFUpdateDeviceList(IF_HANDLE, bool8_t*, uint64_t)
{
    return GC_ERR_SUCCESS;
}
GC_ERROR IFGetNumDevices(IF_HANDLE, uint32_t* n)
{
    *n = 1;
    return GC_ERR_SUCCESS;
}
GC_ERROR IFGetDeviceID(IF_HANDLE, uint32_t, char* id, size_t* size)
{
    // A test may ask for a producer that fills the whole buffer and ends it with no zero.
    if (std::getenv("GEVUTILS_FAKE_UNENDED_ID") != nullptr && id != nullptr && size != nullptr) {
        // Leaves *size unchanged, so the caller is told that the whole buffer was used.
        std::memset(id, 'A', *size);
        return GC_ERR_SUCCESS;
    }
    return copy_text(kDeviceId, id, size);
}
GC_ERROR IFGetDeviceInfo(IF_HANDLE, const char*, DEVICE_INFO_CMD item, INFO_DATATYPE* type, void* out, size_t* size)
{
    // Items 1100 to 1103 return ten times their own number, for example 11020 for 1102. The values
    // differ, so a console that mixed up two items would print the wrong one.
    if (item >= 1100 && item <= 1103) {
        return put(uint64_t(item) * 10, INFO_DATATYPE_UINT64, type, out, size);
    }
    if (item == 1104) {
        // A test may give the adapter a name of its choosing, control bytes included.
        const char* name = std::getenv("GEVUTILS_FAKE_ADAPTER");
        return copy_text(name != nullptr ? name : "veth0", out, size);
    }
    if (item == DEVICE_INFO_TLTYPE) {
        return copy_text("GEV", out, size);
    }
    return GC_ERR_NOT_IMPLEMENTED;
}
GC_ERROR IFOpenDevice(IF_HANDLE, const char*, DEVICE_ACCESS_FLAGS, DEV_HANDLE* h)
{
    *h = &device;
    return GC_ERR_SUCCESS;
}
// Hands out the remote module, not the device module, so writes to the camera's registers are
// printed as "remote".
GC_ERROR DevGetPort(DEV_HANDLE, PORT_HANDLE* h)
{
    *h = &remote;
    return GC_ERR_SUCCESS;
}
GC_ERROR DevGetNumDataStreams(DEV_HANDLE, uint32_t* n)
{
    *n = 1;
    return GC_ERR_SUCCESS;
}
GC_ERROR DevGetDataStreamID(DEV_HANDLE, uint32_t, char* id, size_t* size)
{
    return copy_text("fake-ds", id, size);
}
// The stream handle also serves as a port, which is how writes to it are printed as "stream".
GC_ERROR DevOpenDataStream(DEV_HANDLE, const char*, DS_HANDLE* h)
{
    *h = &stream;
    return GC_ERR_SUCCESS;
}
GC_ERROR DevClose(DEV_HANDLE)
{
    return GC_ERR_SUCCESS;
}
GC_ERROR DSClose(DS_HANDLE)
{
    return GC_ERR_SUCCESS;
}

GC_ERROR GCGetPortURL(PORT_HANDLE, char* url, size_t* size)
{
    char text[128];
    // Gives "Local:fake.xml;1000;" followed by the length, both numbers in hex without a prefix.
    // The length leaves out the string's closing zero, which is not part of the XML.
    std::snprintf(text, sizeof text, "Local:fake.xml;%llX;%zX", static_cast<unsigned long long>(kDescriptionAddress),
        sizeof kDescription - 1);
    return copy_text(text, url, size);
}

GC_ERROR GCReadPort(PORT_HANDLE port, uint64_t address, void* out, size_t* size)
{
    // Only the remote device has readable memory, and the whole range must lie inside its 0x3000
    // bytes.
    if (port != &remote || address + *size > fake.memory.size()) {
        return GC_ERR_INVALID_ADDRESS;
    }
    std::memcpy(out, fake.memory.data() + address, *size);
    return GC_ERR_SUCCESS;
}

// Prints the write first and then stores it if it went to the remote device, where GCReadPort can
// read it back. A write to another module, such as the stream, is only printed and still succeeds.
// The port must be a handle given out by this producer, since it is cast back to Module to get the
// name.
GC_ERROR GCWritePort(PORT_HANDLE port, uint64_t address, const void* data, size_t* size)
{
    std::string bytes;
    for (size_t i = 0; i < *size; ++i) {
        // Room for a space, two hex digits and the closing zero; the bytes 30 02 become " 30 02".
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02X", static_cast<const uint8_t*>(data)[i]);
        bytes += hex;
    }
    std::printf("write %s %llu:%s\n", static_cast<Module*>(port)->name, static_cast<unsigned long long>(address),
        bytes.c_str());
    // Standard output is a pipe in the tests and would be buffered in blocks; flushing puts the
    // line in its place among the console's own lines and lets a waiting test see it.
    std::fflush(stdout);
    if (port == &remote && address + *size <= fake.memory.size()) {
        std::memcpy(fake.memory.data() + address, data, *size);
    }
    return GC_ERR_SUCCESS;
}

GC_ERROR DSAllocAndAnnounceBuffer(DS_HANDLE, size_t size, void*, BUFFER_HANDLE* h)
{
    // The new count serves as the handle, so the first buffer is 1 and no handle is null. Nothing
    // is ever written into the buffers.
    fake.buffers.emplace_back(size);
    *h = reinterpret_cast<BUFFER_HANDLE>(fake.buffers.size());
    return GC_ERR_SUCCESS;
}
GC_ERROR DSQueueBuffer(DS_HANDLE, BUFFER_HANDLE)
{
    return GC_ERR_SUCCESS;
}
GC_ERROR DSRevokeBuffer(DS_HANDLE, BUFFER_HANDLE, void**, void**)
{
    return GC_ERR_SUCCESS;
}
GC_ERROR GCRegisterEvent(EVENTSRC_HANDLE, EVENT_TYPE, EVENT_HANDLE* h)
{
    *h = &event;
    return GC_ERR_SUCCESS;
}
GC_ERROR GCUnregisterEvent(EVENTSRC_HANDLE, EVENT_TYPE)
{
    return GC_ERR_SUCCESS;
}
GC_ERROR DSStartAcquisition(DS_HANDLE, ACQ_START_FLAGS, uint64_t)
{
    return GC_ERR_SUCCESS;
}
GC_ERROR DSStopAcquisition(DS_HANDLE, ACQ_STOP_FLAGS)
{
    return GC_ERR_SUCCESS;
}

// One frame, then the stream reports that no more will come.
GC_ERROR EventGetData(EVENT_HANDLE, void* out, size_t* size, uint64_t)
{
    // The counter is not reset by stopping or starting, so a second acquisition in the same
    // process gets no frame.
    if (fake.events_served++ > 0) {
        return GC_ERR_NOT_AVAILABLE;
    }
    // Handle 1 is the first buffer announced through DSAllocAndAnnounceBuffer. The user pointer is
    // null because that call does not keep the one it is given.
    EVENT_NEW_BUFFER_DATA data { reinterpret_cast<BUFFER_HANDLE>(1), nullptr };
    std::memcpy(out, &data, sizeof data);
    *size = sizeof data;
    return GC_ERR_SUCCESS;
}

// The answers are the same for any buffer handle. The filled size matches the image at one byte
// per pixel, 64 * 48 = 3072, and stays below the 4096 bytes of the buffer.
GC_ERROR DSGetBufferInfo(DS_HANDLE, BUFFER_HANDLE, BUFFER_INFO_CMD item, INFO_DATATYPE* type, void* out, size_t* size)
{
    switch (item) {
    case BUFFER_INFO_IS_INCOMPLETE:
    case BUFFER_INFO_CONTAINS_CHUNKDATA:
        // A single byte, the width of a GenTL bool8_t.
        return put(uint8_t { 0 }, INFO_DATATYPE_BOOL8, type, out, size);
    case BUFFER_INFO_WIDTH:
        return put(uint64_t { 64 }, INFO_DATATYPE_SIZET, type, out, size);
    case BUFFER_INFO_HEIGHT:
        return put(uint64_t { 48 }, INFO_DATATYPE_SIZET, type, out, size);
    case BUFFER_INFO_FRAMEID:
        return put(uint64_t { 7 }, INFO_DATATYPE_UINT64, type, out, size);
    case BUFFER_INFO_SIZE_FILLED:
        return put(uint64_t { 3072 }, INFO_DATATYPE_SIZET, type, out, size);
    case BUFFER_INFO_SIZE:
        return put(uint64_t { kPayload }, INFO_DATATYPE_SIZET, type, out, size);
    default:
        // Other items succeed with zero instead of an error, so the console prints a 0 for the
        // pixel format and the buffer address.
        return put(uint64_t { 0 }, INFO_DATATYPE_UINT64, type, out, size);
    }
}
