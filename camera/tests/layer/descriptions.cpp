// Register descriptions of the tests' mock devices, plain and zipped.
#include "descriptions.h"

#include <cstdio>
#include <stdexcept>
#include <vector>
#include <zip.h>

namespace layertest {

// Builds GenICam register descriptions as text and installs them on the mock's modules with the
// register values behind them. Each install function joins node strings, fills the matching
// registers, wraps the nodes with Describe and passes the result to Serve, which stores the text
// in the module's registers and sets the URL that points to it. A node finds its register only
// through the name given to both helpers, so the two names must change together. Zip packs a
// description for tests of the compressed form.
std::string Describe(const std::string& nodes)
{
    return "<?xml version=\"1.0\"?>\n<RegisterDescription ModelName=\"Mock\" VendorName=\"Lyx\" "
           "SchemaMajorVersion=\"1\" SchemaMinorVersion=\"1\" SchemaSubMinorVersion=\"0\" MajorVersion=\"1\" "
           "MinorVersion=\"0\" SubMinorVersion=\"0\" ToolTip=\"\" StandardNameSpace=\"None\" "
           "ProductGuid=\"0\" VersionGuid=\"0\">\n"
        + nodes + "\n<Port Name=\"Device\"/>\n</RegisterDescription>\n";
}

// Builds the archive in memory: libzip writes it into a growable buffer source, which is then read
// back as plain bytes. The single entry is named after `name` with ".xml" added.
std::string Zip(const std::string& xml, const std::string& name)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (source == nullptr) {
        throw std::runtime_error("zip source");
    }
    // Closing the archive drops its reference to the source. This extra one keeps the buffer alive
    // for the reading below and is given up by zip_source_free at the end.
    zip_source_keep(source);
    zip_t* archive = zip_open_from_source(source, ZIP_TRUNCATE, &error);
    // The last argument 0 leaves ownership of the bytes with the caller, so `xml` must stay
    // unchanged until zip_close has read it.
    zip_source_t* file = zip_source_buffer(archive, xml.data(), xml.size(), 0);
    zip_file_add(archive, (name + ".xml").c_str(), file, ZIP_FL_OVERWRITE);
    // The archive's bytes are written only here, so the size and content can be read only after
    // this call.
    zip_close(archive);
    zip_source_open(source);
    // The end position gives the size; without the second seek back to the start the read would
    // find nothing.
    zip_source_seek(source, 0, SEEK_END);
    const auto size = zip_source_tell(source);
    zip_source_seek(source, 0, SEEK_SET);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    zip_source_read(source, bytes.data(), bytes.size());
    zip_source_close(source);
    zip_source_free(source);
    return bytes;
}

void Serve(mockcti::Module& module, const std::string& file, const std::string& bytes, std::uint64_t address)
{
    char url[256];
    // Address and size are hexadecimal without a prefix: 4096 bytes of camera.zip at 0x100000 give
    // "Local:camera.zip;100000;1000". The size is that of the served bytes, so for an archive it
    // is the packed size. The whole URL must fit in 255 characters, as snprintf cuts the rest.
    std::snprintf(url, sizeof url, "Local:%s;%llx;%zx", file.c_str(), (unsigned long long)address, bytes.size());
    module.url = url;
    module.regs.put(address, bytes);
}

namespace {

// The address is written in decimal. The register is declared little-endian, so its raw bytes
// start with the least significant one: a width of 640 (0x280) is stored as 80 02 00 00.
std::string IntReg(const char* name, std::uint64_t address, int length = 4)
{
    return "<IntReg Name=\"" + std::string(name) + "\"><Address>" + std::to_string(address) + "</Address><Length>"
        + std::to_string(length)
        + "</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>"
          "<Endianess>LittleEndian</Endianess></IntReg>\n";
}

// The register behind `valueNode` is not included, so the caller adds an IntReg of the same name.
// `extra` takes complete XML elements, such as the limits of Gain.
std::string Integer(const char* name, const char* valueNode, const std::string& extra = "")
{
    return "<Integer Name=\"" + std::string(name) + "\"><pValue>" + valueNode + "</pValue>" + extra + "</Integer>\n";
}

// Executing the command writes 1 to its register. The install function sets that register to 0
// first, so a start or stop can be seen there.
std::string Command(const char* name, const char* valueNode)
{
    return "<Command Name=\"" + std::string(name) + "\"><pValue>" + valueNode
        + "</pValue><CommandValue>1</CommandValue></Command>\n";
}

// No on and off values are given, so GenApi's defaults of 1 and 0 apply to the register.
std::string Boolean(const char* name, const char* valueNode)
{
    return "<Boolean Name=\"" + std::string(name) + "\"><pValue>" + valueNode + "</pValue></Boolean>\n";
}

// Unlike the helpers above, this one brings its own register node, so callers must not add
// PixelFormatReg again.
std::string PixelFormat()
{
    return "<Enumeration Name=\"PixelFormat\">"
           "<EnumEntry Name=\"Mono8\"><Value>0x01080001</Value></EnumEntry>"
           "<EnumEntry Name=\"Mono16\"><Value>0x01100007</Value></EnumEntry>"
           "<EnumEntry Name=\"RGB8\"><Value>0x02180014</Value></EnumEntry>"
           "<pValue>PixelFormatReg</pValue></Enumeration>\n"
        + IntReg("PixelFormatReg", reg::kPixelFormat);
}

} // namespace

void InstallRemote(mockcti::Device& device, const RemoteSpec& spec)
{
    std::string nodes;
    if (spec.widthFixed) {
        nodes += "<Integer Name=\"Width\"><Value>" + std::to_string(spec.width) + "</Value></Integer>\n";
    } else {
        nodes += Integer("Width", "WidthReg") + IntReg("WidthReg", spec.widthAddress);
    }
    nodes += Integer("Height", "HeightReg") + IntReg("HeightReg", reg::kHeight);
    if (spec.pixelFormat_) {
        nodes += PixelFormat();
    }
    nodes += Integer("PayloadSize", "PayloadSizeReg") + IntReg("PayloadSizeReg", reg::kPayloadSize);
    nodes += Command("AcquisitionStart", "AcqStartReg") + IntReg("AcqStartReg", reg::kAcquisitionStart);
    nodes += Command("AcquisitionStop", "AcqStopReg") + IntReg("AcqStopReg", reg::kAcquisitionStop);
    nodes += Integer("TLParamsLocked", "TLParamsLockedReg") + IntReg("TLParamsLockedReg", reg::kTLParamsLocked);
    if (spec.packetSize) {
        nodes += Integer("GevSCPSPacketSize", "PacketSizeReg",
                     "<Min>" + std::to_string(spec.packetMin) + "</Min><Max>" + std::to_string(spec.packetMax)
                         + "</Max><Inc>" + std::to_string(spec.packetInc) + "</Inc>")
            + IntReg("PacketSizeReg", reg::kPacketSize);
        // The register starts at the minimum, so that its first value lies within the limits just
        // described.
        device.remote.regs.putU32(reg::kPacketSize, static_cast<std::uint32_t>(spec.packetMin));
    }
    if (spec.pixelBigEndian) {
        nodes += Boolean("pgrPixelBigEndian", "PixelBigEndianReg") + IntReg("PixelBigEndianReg", reg::kPixelBigEndian);
        device.remote.regs.putU32(reg::kPixelBigEndian, 1);
    }
    auto& regs = device.remote.regs;
    if (spec.tuning) {
        nodes += Integer("Gain", "GainReg", "<Min>0</Min><Max>255</Max>") + IntReg("GainReg", reg::kGain);
        nodes += "<StringReg Name=\"DeviceUserID\"><Address>" + std::to_string(reg::kDeviceUserId)
            + "</Address><Length>16</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></StringReg>\n";
        regs.putU32(reg::kGain, 0);
        // The fill has the same 16 bytes as the declared length, so a read of the whole string
        // finds data behind every byte.
        regs.put(reg::kDeviceUserId, std::string(16, '\0'));
    }
    // These registers are filled whichever nodes were added. A fixed Width or an omitted
    // PixelFormat therefore changes only what the description offers.
    regs.putU32(spec.widthAddress, static_cast<std::uint32_t>(spec.width));
    regs.putU32(reg::kHeight, static_cast<std::uint32_t>(spec.height));
    regs.putU32(reg::kPixelFormat, static_cast<std::uint32_t>(spec.pixelFormat));
    regs.putU32(reg::kPayloadSize, static_cast<std::uint32_t>(spec.payloadSize));
    regs.putU32(reg::kAcquisitionStart, 0);
    regs.putU32(reg::kAcquisitionStop, 0);
    regs.putU32(reg::kTLParamsLocked, 0);
    // Serving comes last because the URL carries the size of the finished text, so the node list
    // must be complete.
    Serve(device.remote, "remote.xml", Describe(nodes));
}

void InstallStream(mockcti::Device& device, bool packetResend)
{
    std::string nodes;
    if (packetResend) {
        nodes += Boolean("EnablePacketResend", "PacketResendReg") + IntReg("PacketResendReg", reg::kPacketResend);
    }
    nodes += Boolean("EnableFilterDriver", "FilterDriverReg") + IntReg("FilterDriverReg", reg::kFilterDriver);
    nodes += Integer("ImageTimeout", "ImageTimeoutReg") + IntReg("ImageTimeoutReg", reg::kImageTimeout);
    nodes += Integer("PayloadSize", "StreamPayloadReg") + IntReg("StreamPayloadReg", reg::kStreamPayloadSize);
    auto& regs = device.stream.module.regs;
    // The packet-resend register is set even when its node is left out. All four start at 0, so a
    // different value shows a later write.
    for (auto address : { reg::kPacketResend, reg::kFilterDriver, reg::kImageTimeout, reg::kStreamPayloadSize }) {
        regs.putU32(address, 0);
    }
    Serve(device.stream.module, "stream.xml", Describe(nodes));
}

void InstallGrabber(
    mockcti::Device& device, std::uint64_t width, std::uint64_t height, bool withHeight, bool withPixelFormat)
{
    std::string nodes = Integer("Width", "WidthReg") + IntReg("WidthReg", reg::kWidth);
    if (withHeight) {
        nodes += Integer("Height", "HeightReg") + IntReg("HeightReg", reg::kHeight);
    }
    if (withPixelFormat) {
        nodes += PixelFormat();
    }
    nodes += Integer("TLParamsLocked", "TLParamsLockedReg") + IntReg("TLParamsLockedReg", reg::kTLParamsLocked);
    // Everything goes to the device module, and device.remote is left without a description.
    auto& regs = device.dev.regs;
    // Both sizes are cut to 32 bits, so a test geometry can reach at most 0xFFFFFFFF in each
    // direction.
    regs.putU32(reg::kWidth, static_cast<std::uint32_t>(width));
    regs.putU32(reg::kHeight, static_cast<std::uint32_t>(height));
    // This is the Mono8 entry of PixelFormat(), and it is stored even when the node is left out.
    regs.putU32(reg::kPixelFormat, 0x01080001);
    regs.putU32(reg::kTLParamsLocked, 0);
    Serve(device.dev, "grabber.xml", Describe(nodes));
}

} // namespace layertest
