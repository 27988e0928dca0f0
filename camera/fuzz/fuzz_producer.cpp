// A GenTL producer whose answers come from the fuzz input: every call reads one choice byte, below 0x80 an
// honest answer, above it a hostile one (wrong type codes and sizes, strings without NUL, changing lists,
// URLs of any shape, contradictory buffer descriptions, events naming buffers never announced).
// Only what a producer may do to its consumer is done: it never writes beyond the sizes it is given, and a
// base address it reports is null or one of the buffers it holds (no consumer can check a wild one). Until a
// buffer is first filled its base is told truly, so that the consumer can learn it: one never told cannot
// be told from another buffer's.
#include "fuzz_script.h"

#include <GenTL/GenTL.h>
#include <algorithm>
#include <cstring>
#include <list>
#include <lyx/imgtool/pixel_format_table.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Implements the GenTL C interface on top of one global state, g, whose members' addresses serve
// as the handles. A run starts with Reset, reached through the control table, which takes the
// device geometry, the XML descriptions and the register contents from the front of the input; the
// GenTL calls then consume the rest as they are made. The usual path is init, open system,
// interface, device and stream, announce and queue buffers, then EventGetData fills one and
// DSGetBufferInfo describes it. Answers depend on the order of calls as well as on the bytes, so a
// changed read order gives a saved input another meaning.
constexpr std::uint64_t kDescriptionAddress = 0x100000;
constexpr std::uint64_t kWidthReg = 0x00030204;
constexpr std::uint64_t kHeightReg = 0x00030224;
constexpr std::uint64_t kPixelFormatReg = 0x00030024;
constexpr std::uint64_t kPayloadReg = 0x40000;
// 16 MiB; DSAllocAndAnnounceBuffer refuses anything larger, so a huge reported payload cannot
// exhaust the process's memory here.
constexpr std::size_t kLargestBuffer = 16u << 20;

// Expands each row of the shared pixel format table to its code alone, so formats added to the
// table are served without a change here.
constexpr std::uint32_t kFormats[] = {
#define LYX_FUZZ_FORMAT(name, code, layout, colour, depth, users) code,
    LYX_PIXEL_FORMATS(LYX_FUZZ_FORMAT)
#undef LYX_FUZZ_FORMAT
};

// AnyError picks from these. None is GC_ERR_SUCCESS, so a caller that gets one has been refused;
// the last entry is a bare number with no GC_ERR name.
constexpr GC_ERROR kErrors[] = { GC_ERR_ERROR, GC_ERR_NOT_INITIALIZED, GC_ERR_NOT_IMPLEMENTED, GC_ERR_RESOURCE_IN_USE,
    GC_ERR_ACCESS_DENIED, GC_ERR_INVALID_HANDLE, GC_ERR_INVALID_ID, GC_ERR_NO_DATA, GC_ERR_INVALID_PARAMETER, GC_ERR_IO,
    GC_ERR_TIMEOUT, GC_ERR_ABORT, GC_ERR_INVALID_BUFFER, GC_ERR_NOT_AVAILABLE, GC_ERR_INVALID_ADDRESS,
    GC_ERR_BUFFER_TOO_SMALL, GC_ERR_INVALID_INDEX, GC_ERR_PARSING_CHUNK_DATA, GC_ERR_INVALID_VALUE,
    GC_ERR_RESOURCE_EXHAUSTED, GC_ERR_OUT_OF_MEMORY, GC_ERR_BUSY, -12345 };

// One type stands for system, interface, device, remote device and stream, so ModuleOf can resolve
// any of their handles the same way.
struct Module {
    std::string url;
    // Maps the start address of a block to its bytes. Reads may begin inside a block, but cannot
    // run on into the next one.
    std::map<std::uint64_t, std::vector<std::uint8_t>> regs;
};

// The address of this record is the BUFFER_HANDLE, not the address of the image memory.
struct Buffer {
    // Set only for memory allocated by the producer; for announced memory it stays empty and base
    // points at storage the consumer owns.
    std::unique_ptr<std::uint8_t[]> owned;
    std::uint8_t* base = nullptr;
    std::size_t size = 0;
    void* priv = nullptr;
    bool queued = false;
    // Bytes written by the last delivery, never more than size.
    std::size_t filled = 0;
    // Set on the first delivery and not cleared by requeueing or flushing; from then on the base
    // query may give a false answer.
    bool delivered = false;
};

struct State {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t pos = 0;

    bool initialised = false;
    // The values here and below hold only until Reset draws its own from the input.
    std::uint32_t interfaces = 1;
    std::uint32_t devices = 1;
    std::string tltype = "GEV";
    std::uint64_t width = 8;
    std::uint64_t height = 8;
    std::uint64_t pixelFormat = 0x01080001;
    std::uint64_t payload = 64;
    Module system;
    // TLOpenInterface chooses a slot by the length of the ID, modulo 4.
    Module iface[4];
    Module device;
    Module remote;
    Module stream;
    int event = 0; // its address is the new-buffer event's handle
    // A list, because handles are element addresses: adding or erasing one buffer leaves the
    // addresses of the others unchanged, which a vector would not ensure.
    std::list<Buffer> buffers;
    std::uint8_t stranger[64] = {}; // handed out as a buffer handle that was never announced
};

State g;

// Past the end of the input this yields 0, which Choice reads as honest, so a short input finishes
// with a well-behaved producer.
std::uint8_t Next()
{
    return g.pos < g.size ? g.data[g.pos++] : 0;
}

// The first byte read is the most significant: 0x12, 0x34 give 0x1234. A count of 0 reads nothing
// and gives 0.
std::uint64_t NextValue(int bytes)
{
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) {
        v = (v << 8) | Next();
    }
    return v;
}

// Honest below 0x80; otherwise the hostile variant, 0 to 15.
int Choice()
{
    // 0x7F gives -1, 0x83 gives 3, and 0x93 also gives 3 because only the low four bits select the
    // variant.
    const std::uint8_t c = Next();
    return c < 0x80 ? -1 : (c & 0x0F);
}

GC_ERROR AnyError()
{
    return kErrors[Next() % (sizeof kErrors / sizeof kErrors[0])];
}

// Compares addresses and never dereferences the handle, so a revoked or invented one just gives
// null.
Buffer* Find(void* handle)
{
    for (auto& b : g.buffers) {
        if (&b == handle) {
            return &b;
        }
    }
    return nullptr;
}

// One information answer of `n` bytes at `value`, honest or not.
GC_ERROR Info(INFO_DATATYPE type, const void* value, std::size_t n, INFO_DATATYPE* piType, void* buffer,
    std::size_t* piSize, bool text = false)
{
    // Checked before any choice byte is read, since every later branch, honest or hostile, writes
    // through piSize.
    if (piSize == nullptr) {
        return GC_ERR_INVALID_PARAMETER;
    }
    // Taken before *piSize is overwritten. A null buffer counts as capacity 0, whatever size the
    // caller passed with it.
    const std::size_t capacity = buffer != nullptr ? *piSize : 0;
    // Copies go through this clamp, so even an answer that lies about its size stays within the
    // caller's buffer.
    auto put = [&](const void* src, std::size_t len) {
        if (buffer != nullptr) {
            std::memcpy(buffer, src, std::min(len, capacity));
        }
    };
    const int c = Choice();
    if (c < 0) {
        if (piType != nullptr) {
            *piType = type;
        }
        // The usual two-step protocol: a null buffer asks for the size, and the second call
        // fetches the value.
        if (buffer == nullptr) {
            *piSize = n;
            return GC_ERR_SUCCESS;
        }
        // *piSize is left as it was, so the caller does not learn the needed size from this
        // failure.
        if (capacity < n) {
            return GC_ERR_BUFFER_TOO_SMALL;
        }
        put(value, n);
        *piSize = n;
        return GC_ERR_SUCCESS;
    }
    // With c from 0 to 15, cases 0 to 6 are each reached by two values (2 and 11 both give case
    // 2), the last two by one.
    switch (c % 9) {
    case 0:
        return AnyError();
    case 1: // any type code
        if (piType != nullptr) {
            *piType = static_cast<INFO_DATATYPE>(NextValue(2));
        }
        put(value, n);
        *piSize = n;
        return GC_ERR_SUCCESS;
    case 2: // a size larger than asked
        // The value is cut to capacity, yet the reported size exceeds both capacity and n: with
        // capacity 4 and n 8 it is at least 9.
        put(value, n);
        *piSize = std::max(capacity, n) + 1 + NextValue(Next() % 5);
        return GC_ERR_SUCCESS;
    case 3: // a size smaller than the value
        // The value is written as far as it fits but reported short: n = 5 and an input byte 7
        // report 2. An empty value reports 0, which also avoids a modulo by zero.
        put(value, n);
        *piSize = n == 0 ? 0 : Next() % n;
        return GC_ERR_SUCCESS;
    case 4: { // the whole buffer without a NUL
        // The fill is one repeated capital letter, and the size reported is either the capacity or
        // one more.
        if (buffer != nullptr) {
            std::memset(buffer, 'A' + Next() % 26, capacity);
        }
        *piSize = capacity + (Next() & 1);
        return GC_ERR_SUCCESS;
    }
    case 5: { // a few bytes of the input instead of the value
        std::uint8_t bytes[16];
        for (auto& b : bytes) {
            b = Next();
        }
        // Text offers all 16 bytes whatever the true length; a number offers no more than its own
        // size. put still cuts both to the caller's capacity.
        put(bytes, text ? sizeof bytes : std::min<std::size_t>(n, sizeof bytes));
        *piSize = text ? sizeof bytes : n;
        return GC_ERR_SUCCESS;
    }
    case 6: // success with nothing written
        *piSize = 0;
        return GC_ERR_SUCCESS;
    // Nothing is written, so a consumer that adds 1 to this size before allocating would wrap to
    // 0.
    case 7:
        *piSize = SIZE_MAX;
        return GC_ERR_SUCCESS;
    default: // a larger size for the size query, then the value
        // Lies only in the size query, by up to three bytes' worth; a call with a buffer gets the
        // true size, though a short buffer gets a cut value and success.
        put(value, n);
        *piSize = buffer == nullptr ? n + NextValue(3) : n;
        return GC_ERR_SUCCESS;
    }
}

GC_ERROR Text(const std::string& s, INFO_DATATYPE* piType, void* buffer, std::size_t* piSize)
{
    // The reported length includes the terminating NUL, so "IF0" asks for 4 bytes.
    return Info(INFO_DATATYPE_STRING, s.c_str(), s.size() + 1, piType, buffer, piSize, true);
}

// v is a by-value parameter, so its address stays valid while Info copies from it. T also sets the
// size reported, so it has to match the type code passed.
template <typename T> GC_ERROR Value(T v, INFO_DATATYPE type, INFO_DATATYPE* piType, void* buffer, std::size_t* piSize)
{
    return Info(type, &v, sizeof v, piType, buffer, piSize);
}

// A number an honest producer would give, or any other.
std::uint64_t Number(std::uint64_t honest)
{
    // Reads its own choice byte, separate from the one Info reads later, so one answer can be
    // wrong in value, in form, or in both.
    const int c = Choice();
    if (c < 0) {
        return honest;
    }
    switch (c % 6) {
    case 0:
        return 0;
    case 1:
        // Just above the honest value, by 1 to 256, to hit off-by-a-little bounds checks.
        return honest + 1 + Next();
    case 2:
        // Just below the honest value. The arithmetic is unsigned, so an honest 0 wraps to the top
        // of the 64-bit range.
        return honest - 1 - Next();
    case 3:
        return NextValue(8);
    case 4:
        // Near the maximum, where a consumer's additions overflow.
        return SIZE_MAX - Next();
    default:
        // One to four bytes, which keeps the number within 32 bits.
        return NextValue(Next() % 4 + 1);
    }
}

// Replaces the whole register at that address. The bytes are in host order, which agrees with the
// LittleEndian declared by IntReg on a little-endian machine.
void PutU32(Module& m, std::uint64_t address, std::uint32_t v)
{
    auto& block = m.regs[address];
    block.resize(4);
    std::memcpy(block.data(), &v, 4);
}

// The address is written in decimal and the length is 4, the size PutU32 stores. pPort names the
// Device port that Describe appends.
std::string IntReg(const char* name, std::uint64_t address)
{
    return "<IntReg Name=\"" + std::string(name) + "\"><Address>" + std::to_string(address)
        + "</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>"
          "<Endianess>LittleEndian</Endianess></IntReg>\n";
}

// Emits two nodes: the feature, whose pValue names reg, and the register itself. extra lands
// inside the feature, after pValue, for enum entries or limits.
std::string Feature(
    const char* kind, const char* name, const std::string& reg, std::uint64_t address, const std::string& extra = "")
{
    return "<" + std::string(kind) + " Name=\"" + name + "\"><pValue>" + reg + "</pValue>" + extra + "</" + kind + ">\n"
        + IntReg(reg.c_str(), address);
}

// Adds the Port node after the given nodes; the registers built by IntReg refer to it by name.
std::string Describe(const std::string& nodes)
{
    return "<?xml version=\"1.0\"?>\n<RegisterDescription ModelName=\"Fuzz\" VendorName=\"Lyx\" "
           "SchemaMajorVersion=\"1\" SchemaMinorVersion=\"1\" SchemaSubMinorVersion=\"0\" MajorVersion=\"1\" "
           "MinorVersion=\"0\" SubMinorVersion=\"0\" ToolTip=\"\" StandardNameSpace=\"None\" "
           "ProductGuid=\"0\" VersionGuid=\"0\">\n"
        + nodes + "<Port Name=\"Device\"/>\n</RegisterDescription>\n";
}

std::string RemoteNodes()
{
    std::string entries;
    int i = 0;
    // Every format in the table becomes an enum entry named F0, F1 and so on, so any code chosen
    // from kFormats has an entry.
    for (std::uint32_t code : kFormats) {
        entries += "<EnumEntry Name=\"F" + std::to_string(i++) + "\"><Value>" + std::to_string(code)
            + "</Value></EnumEntry>";
    }
    // The literal register addresses here have to match those Reset fills with PutU32. A register
    // without a block falls past the end of the block before it, and GCReadPort answers
    // GC_ERR_INVALID_ADDRESS. The packet size increment, 1 to 8, is taken from the input.
    std::string nodes = Feature("Integer", "Width", "WidthReg", kWidthReg)
        + Feature("Integer", "Height", "HeightReg", kHeightReg)
        + Feature("Enumeration", "PixelFormat", "PixelFormatReg", kPixelFormatReg, entries)
        + Feature("Integer", "PayloadSize", "PayloadReg", kPayloadReg)
        + "<Command Name=\"AcquisitionStart\"><pValue>StartReg</pValue><CommandValue>1</CommandValue></Command>\n"
        + IntReg("StartReg", 0x40010)
        + "<Command Name=\"AcquisitionStop\"><pValue>StopReg</pValue><CommandValue>1</CommandValue></Command>\n"
        + IntReg("StopReg", 0x40014) + Feature("Integer", "TLParamsLocked", "LockedReg", 0x40018)
        + Feature("Integer", "GevSCPSPacketSize", "PacketReg", 0x40020,
            "<Min>576</Min><Max>9000</Max><Inc>" + std::to_string(1 + Next() % 8) + "</Inc>");
    return nodes;
}

// The description bytes: whole, cut, with one byte changed, or input bytes.
std::string Hostile(std::string xml)
{
    const int c = Choice();
    if (c < 0) {
        return xml;
    }
    switch (c % 4) {
    case 0:
        // The modulo by size + 1 allows every length the two bytes can reach, from empty to uncut.
        xml.resize(NextValue(2) % (xml.size() + 1));
        return xml;
    case 1:
        if (!xml.empty()) {
            // Overwrites one character in place; the position comes from two bytes, so it lies in
            // the first 65536 characters.
            xml[NextValue(2) % xml.size()] = static_cast<char>(Next());
        }
        return xml;
    case 2: {
        // Up to 1020 bytes with no XML structure at all.
        std::string raw(Next() * 4, '\0');
        for (auto& ch : raw) {
            ch = static_cast<char>(Next());
        }
        return raw;
    }
    default:
        // The document stays intact but gains up to 255 trailing NUL bytes, all counted in the
        // length the URL reports.
        return xml + std::string(Next(), '\0');
    }
}

// Stores the bytes and builds the URL from their actual size, so the honest URL stays right even
// when Hostile has cut or extended them. Address and length are hex without a prefix: 1000 bytes
// give "Local:remote.xml;100000;3e8".
void Serve(Module& m, const std::string& file, const std::string& bytes)
{
    m.regs[kDescriptionAddress].assign(bytes.begin(), bytes.end());
    char url[128];
    std::snprintf(
        url, sizeof url, "Local:%s;%llx;%zx", file.c_str(), (unsigned long long)kDescriptionAddress, bytes.size());
    m.url = url;
}

std::uint64_t RawSize(std::uint64_t w, std::uint64_t h, std::uint64_t format)
{
    // Bits 16 to 23 of the format are taken as bits per pixel, and the total is rounded up to
    // whole bytes. For 0x01080001 that is 8 bits, so 8 x 8 gives 64 bytes; 3 pixels of 12 bits are
    // 36 bits and give 5 bytes.
    return (w * h * ((format >> 16) & 0xFF) + 7) / 8;
}

// Clears the old run before reading the new one. Buffers, URLs and registers go first, so no
// handle or register value survives from one input to the next.
void Reset(const std::uint8_t* data, std::size_t size)
{
    g.buffers.clear();
    g.system = {};
    for (auto& m : g.iface) {
        m = {};
    }
    g.device = {};
    g.remote = {};
    g.stream = {};
    g.initialised = false;
    g.data = data;
    g.size = size;
    g.pos = 0;

    // From here to the end of the function the order of the reads is the input's layout: moving
    // one shifts the meaning of every byte after it.
    g.interfaces = 1 + Next() % 2;
    g.devices = 1 + Next() % 2;
    static const char* const kTypes[] = { "GEV", "GEV", "GEV", "CL", "CXP", "U3V", "CLHS", "Mixed", "" };
    g.tltype = kTypes[Next() % (sizeof kTypes / sizeof kTypes[0])];
    // Width and height lie between 1 and 48, so frames stay small and never have a zero side.
    g.width = 1 + Next() % 48;
    g.height = 1 + Next() % 48;
    const std::uint8_t f = Next();
    // Most byte values choose a table format; 0xF0 and above take a four-byte code that need not
    // be in the table.
    g.pixelFormat = f < 0xF0 ? kFormats[f % (sizeof kFormats / sizeof kFormats[0])] : NextValue(4);
    // The honest payload is the raw image plus 64 bytes, which leaves room for the 8-byte chunk in
    // DSGetBufferChunkData. The mask keeps the value within the 4-byte register.
    g.payload = Number(RawSize(g.width, g.height, g.pixelFormat) + 64) & 0xFFFFFFFF;

    // Built once, because RemoteNodes reads an input byte. Remote and device share the text, but
    // each is passed through Hostile separately, so one may be damaged and the other whole.
    const std::string remote = Describe(RemoteNodes());
    Serve(g.remote, "remote.xml", Hostile(remote));
    Serve(g.device, "device.xml", Hostile(remote));
    const std::string stream = Describe(Feature("Boolean", "EnablePacketResend", "ResendReg", 0x100)
        + Feature("Boolean", "EnableFilterDriver", "FilterReg", 0x104)
        + Feature("Integer", "ImageTimeout", "TimeoutReg", 0x108)
        + Feature("Integer", "PayloadSize", "StreamPayloadReg", 0x10C));
    // Served from the stream's own registers; the addresses used in its description are filled at
    // the end of this function.
    Serve(g.stream, "stream.xml", Hostile(stream));
    for (Module* m : { &g.remote, &g.device }) {
        // Within 12 bits: the layer allocates for Camera Link geometry itself, up to its ceiling of 2 GiB a
        // buffer, which is bounded but more than a fuzzing process has.
        PutU32(*m, kWidthReg, static_cast<std::uint32_t>(Number(g.width) & 0xFFF));
        // The register can disagree with g.height, which the buffer information reports, because
        // Number is drawn separately for each module.
        PutU32(*m, kHeightReg, static_cast<std::uint32_t>(Number(g.height) & 0xFFF));
        PutU32(*m, kPixelFormatReg, static_cast<std::uint32_t>(g.pixelFormat));
        PutU32(*m, kPayloadReg, static_cast<std::uint32_t>(g.payload));
        for (std::uint64_t a : { 0x40010, 0x40014, 0x40018, 0x40020 }) {
            // The packet size starts at the minimum the description allows, 576; the others start
            // at 0.
            PutU32(*m, a, a == 0x40020 ? 576 : 0);
        }
    }
    for (std::uint64_t a : { 0x100, 0x104, 0x108, 0x10C }) {
        PutU32(g.stream, a, 0);
    }
}

// Tells whether a range lies wholly in one announced buffer. Comparing against the space left
// avoids an overflow in p + size: in a 16-byte buffer, offset 10 with size 6 passes and size 7
// fails. Offset 16 passes only with size 0.
bool InsideBuffer(const void* begin, std::size_t size)
{
    const auto* p = static_cast<const std::uint8_t*>(begin);
    for (const auto& b : g.buffers) {
        if (p >= b.base && p <= b.base + b.size && size <= std::size_t(b.base + b.size - p)) {
            return true;
        }
    }
    return false;
}

// Frees the memory the producer allocated and forgets the consumer's. Handles given out before no
// longer match anything in Find.
void DropBuffers()
{
    g.buffers.clear();
}

// The initialisers are positional, so their order has to follow the members of Control.
const fuzzcti::Control kControl { Reset, InsideBuffer, DropBuffers };

// The cast happens only after the address has matched a module, so an arbitrary handle is never
// dereferenced.
Module* ModuleOf(void* h)
{
    if (h == &g.system || h == &g.device || h == &g.remote || h == &g.stream) {
        return static_cast<Module*>(h);
    }
    for (auto& m : g.iface) {
        if (h == &m) {
            return &m;
        }
    }
    return nullptr;
}

// A URL of some scheme and shape, honest or not.
std::string UrlOf(const Module& m)
{
    const int c = Choice();
    if (c < 0) {
        return m.url;
    }
    // The length of the bytes really served, used by the variants that are wrong in only one part
    // of the URL; 0 if the module has no description.
    const auto length = m.regs.count(kDescriptionAddress) ? m.regs.at(kDescriptionAddress).size() : 0;
    char text[160];
    // Values 0 to 11 each have a fixed shape, and 12 to 15 share the random one.
    switch (c) {
    case 0:
        return "File:///tmp/remote.xml";
    case 1:
        return "http://127.0.0.1/remote.xml";
    // Well formed but with a lower-case scheme, a zip name, 0x prefixes and a version suffix,
    // although the bytes served are not zipped.
    case 2:
        std::snprintf(text, sizeof text, "local:remote.zip;0x%llx;0x%zx?SchemaVersion=1.1.0",
            (unsigned long long)kDescriptionAddress, length);
        return text;
    // Twenty hex digits do not fit in 64 bits, so parsing the address overflows.
    case 3:
        return "Local:remote.xml;ffffffffffffffffffff;10";
    // The true address with any length at all, up to the full 64 bits.
    case 4:
        std::snprintf(text, sizeof text, "Local:remote.xml;%llx;%llx", (unsigned long long)kDescriptionAddress,
            (unsigned long long)NextValue(8));
        return text;
    case 5:
        return "Local:remote.xml;100000;0";
    case 6:
        return "Local:;;";
    case 7:
        return "Local:";
    case 8:
        return "Local:remote.xml;100000";
    case 9:
        std::snprintf(text, sizeof text, "Local:remote;%llx;%zx", (unsigned long long)kDescriptionAddress, length);
        return text;
    // The true length at an address that need not have a register block.
    case 10:
        std::snprintf(text, sizeof text, "Local:remote.xml;%llx;%zx", (unsigned long long)NextValue(8), length);
        return text;
    // The colon after the scheme is replaced, and the length may run up to 255 bytes past the
    // description.
    case 11:
        std::snprintf(
            text, sizeof text, "LocalXremote.xml;%llx;%zx", (unsigned long long)kDescriptionAddress, length + Next());
        return text;
    default: {
        // Up to 63 bytes, which may include NULs; Text still reports the full length rather than
        // stopping at the first one.
        std::string raw(Next() % 64, '\0');
        for (auto& ch : raw) {
            ch = static_cast<char>(Next());
        }
        return raw;
    }
    }
}

} // namespace

// C linkage keeps the name unmangled, so the table can be found by this symbol.
extern "C" const fuzzcti::Control* fuzzcti_control()
{
    return &kControl;
}

// Calls that only answer GC_ERR_NOT_IMPLEMENTED take no input byte, so making them does not shift
// the answers that follow.
GC_API GCGetInfo(TL_INFO_CMD, INFO_DATATYPE*, void*, size_t*)
{
    return GC_ERR_NOT_IMPLEMENTED;
}
GC_API GCGetLastError(GC_ERROR*, char*, size_t*)
{
    return GC_ERR_NOT_IMPLEMENTED;
}

GC_API GCInitLib(void)
{
    // A refusal leaves initialised false, so a consumer that goes on regardless gets
    // GC_ERR_NOT_INITIALIZED from TLOpen.
    if (Choice() >= 0) {
        return AnyError();
    }
    if (g.initialised) {
        return GC_ERR_RESOURCE_IN_USE;
    }
    g.initialised = true;
    return GC_ERR_SUCCESS;
}

// Clears only the flag: buffers, registers and the input position stay, and a new GCInitLib can
// succeed again.
GC_API GCCloseLib(void)
{
    g.initialised = false;
    return GC_ERR_SUCCESS;
}

GC_API GCReadPort(PORT_HANDLE hPort, uint64_t iAddress, void* pBuffer, size_t* piSize)
{
    Module* m = ModuleOf(hPort);
    if (m == nullptr || pBuffer == nullptr || piSize == nullptr) {
        return GC_ERR_INVALID_PARAMETER;
    }
    // One choice drives the whole call: c % 4 gives an error (0), a false size (1), a changed byte
    // (2) or an honest answer (3). The last three take effect only after the address checks.
    const int c = Choice();
    if (c >= 0 && c % 4 == 0) {
        return AnyError();
    }
    // Finds the first block beyond the address; the one before it is the only block that can
    // contain it. If there is none before, the address lies below every register.
    auto it = m->regs.upper_bound(iAddress);
    if (it == m->regs.begin()) {
        return GC_ERR_INVALID_ADDRESS;
    }
    --it;
    const std::uint64_t offset = iAddress - it->first;
    // The offset is tested first so that the subtraction cannot wrap. Reading 4 bytes at kWidthReg
    // + 2 leaves only 2, and fails.
    if (offset > it->second.size() || *piSize > it->second.size() - offset) {
        return GC_ERR_INVALID_ADDRESS;
    }
    std::memcpy(pBuffer, it->second.data() + offset, *piSize);
    // The grabber's geometry keeps its 12 bits (see Reset).
    const bool geometry = m == &g.device && (it->first == kWidthReg || it->first == kHeightReg);
    // The data has already been copied at its true size; only the count reported back is replaced,
    // by a number of 0 to 8 bytes.
    if (c >= 0 && c % 4 == 1) {
        *piSize = NextValue(Next() % 9);
    } else if (c >= 0 && c % 4 == 2 && *piSize > 0 && !geometry) {
        // Changes the caller's copy, not the register, so a later read can return the right value
        // again.
        static_cast<std::uint8_t*>(pBuffer)[NextValue(2) % *piSize] = Next();
    }
    return GC_ERR_SUCCESS;
}

GC_API GCWritePort(PORT_HANDLE hPort, uint64_t iAddress, const void* pBuffer, size_t* piSize)
{
    Module* m = ModuleOf(hPort);
    if (m == nullptr || pBuffer == nullptr || piSize == nullptr) {
        return GC_ERR_INVALID_PARAMETER;
    }
    // A refused write changes nothing, so the register keeps its former value.
    if (Choice() >= 0) {
        return AnyError();
    }
    // Longer writes report success but are dropped, which keeps register memory small.
    if (*piSize <= 64) {
        // The lookup is by exact address, so writing to an unknown one creates a register there
        // that later reads will find.
        auto& block = m->regs[iAddress];
        const auto* bytes = static_cast<const std::uint8_t*>(pBuffer);
        // A shorter block is replaced by the written bytes; a longer one keeps its tail and has
        // only its start overwritten.
        if (block.size() < *piSize) {
            block.assign(bytes, bytes + *piSize);
        } else {
            std::memcpy(block.data(), bytes, *piSize);
        }
    }
    return GC_ERR_SUCCESS;
}

GC_API GCGetPortURL(PORT_HANDLE hPort, char* sURL, size_t* piSize)
{
    Module* m = ModuleOf(hPort);
    if (m == nullptr) {
        return GC_ERR_INVALID_HANDLE;
    }
    // Only modules passed to Serve have a URL, so the system and the interfaces answer this way.
    if (m->url.empty()) {
        return GC_ERR_NOT_AVAILABLE;
    }
    return Text(UrlOf(*m), nullptr, sURL, piSize);
}

GC_API GCGetPortInfo(PORT_HANDLE, PORT_INFO_CMD, INFO_DATATYPE*, void*, size_t*)
{
    return GC_ERR_NOT_IMPLEMENTED;
}

GC_API GCRegisterEvent(EVENTSRC_HANDLE hEventSrc, EVENT_TYPE, EVENT_HANDLE* phEvent)
{
    if (ModuleOf(hEventSrc) == nullptr || phEvent == nullptr) {
        return GC_ERR_INVALID_PARAMETER;
    }
    // Even variants return an error; odd ones report success with a null event handle, which
    // EventGetData then rejects.
    const int c = Choice();
    if (c >= 0) {
        if (c % 2 == 0) {
            return AnyError();
        }
        *phEvent = nullptr;
        return GC_ERR_SUCCESS;
    }
    *phEvent = &g.event;
    return GC_ERR_SUCCESS;
}

GC_API GCUnregisterEvent(EVENTSRC_HANDLE, EVENT_TYPE)
{
    return Choice() >= 0 ? AnyError() : GC_ERR_SUCCESS;
}

GC_API EventGetData(EVENT_HANDLE hEvent, void* pBuffer, size_t* piSize, uint64_t)
{
    // There is a single event handle, whichever module and event type it was registered for.
    if (hEvent != &g.event || pBuffer == nullptr || piSize == nullptr) {
        return GC_ERR_INVALID_HANDLE;
    }
    const std::size_t capacity = *piSize;
    const int c = Choice();
    Buffer* b = nullptr;
    // Takes the first queued buffer in order of announcement, not in the order they were queued.
    for (auto& x : g.buffers) {
        if (x.queued) {
            b = &x;
            break;
        }
    }
    void* handle = b;
    // Fixed before the variants below change b, so in case 2 the user pointer can belong to a
    // different buffer than the handle.
    void* priv = b ? b->priv : nullptr;
    if (c >= 0) {
        // Variants 3 and 4 leave the choice of buffer alone and falsify the size further down; 5
        // to 7 have no branch of their own.
        switch (c % 8) {
        case 0:
            return AnyError();
        case 1: // a handle never announced
            // Either memory that exists but was never announced, or any 64-bit value. A value of 0
            // ends as a timeout.
            handle = Next() % 2 ? static_cast<void*>(g.stranger) : reinterpret_cast<void*>(NextValue(8));
            break;
        case 2: // a buffer that is not queued, again
            if (!g.buffers.empty()) {
                auto it = g.buffers.begin();
                // Picks among all buffers, so the result may also be one that is queued.
                std::advance(it, Next() % g.buffers.size());
                b = &*it;
                handle = b;
            }
            break;
        default:
            break;
        }
    }
    // No queued buffer means an immediate timeout; the wait time passed in is ignored, so runs do
    // not stall.
    if (handle == nullptr) {
        return GC_ERR_TIMEOUT;
    }
    // Skipped for an invented handle, so the queued buffer stays queued and can be delivered by a
    // later call.
    if (b != nullptr && handle == b) {
        b->queued = false;
        b->delivered = true;
        // The frame's bytes: the honest raw size, or any count up to the buffer.
        b->filled = std::min<std::size_t>(b->size, Number(RawSize(g.width, g.height, g.pixelFormat)));
        // Writes a repeating pattern into the consumer's or the producer's memory alike, so
        // announced memory has to stay valid until it is revoked. The value wraps at 256: i = 37
        // gives 3.
        for (std::size_t i = 0; i < b->filled; ++i) {
            b->base[i] = static_cast<std::uint8_t>(i * 7);
        }
    }
    EVENT_NEW_BUFFER_DATA data { handle, priv };
    // A short caller buffer receives a cut structure, while the full size is still reported as
    // success.
    std::size_t written = std::min(capacity, sizeof data);
    std::size_t reported = sizeof data;
    // Copies and reports fewer bytes than the structure has, possibly none, so handle or user
    // pointer may arrive incomplete.
    if (c >= 0 && c % 8 == 3) {
        written = std::min<std::size_t>(written, Next() % sizeof data);
        reported = written;
    } else if (c >= 0 && c % 8 == 4) {
        // The whole structure is copied if it fits, but the size claims 1 to 256 bytes more.
        reported = sizeof data + 1 + Next();
    }
    std::memcpy(pBuffer, &data, written);
    *piSize = reported;
    return GC_ERR_SUCCESS;
}

GC_API EventGetDataInfo(EVENT_HANDLE, const void*, size_t, EVENT_DATA_INFO_CMD, INFO_DATATYPE*, void*, size_t*)
{
    return GC_ERR_NOT_IMPLEMENTED;
}

GC_API EventGetInfo(EVENT_HANDLE, EVENT_INFO_CMD, INFO_DATATYPE*, void*, size_t*)
{
    return GC_ERR_NOT_IMPLEMENTED;
}

GC_API EventFlush(EVENT_HANDLE)
{
    return GC_ERR_SUCCESS;
}

GC_API EventKill(EVENT_HANDLE)
{
    return Choice() >= 0 ? AnyError() : GC_ERR_SUCCESS;
}

GC_API TLOpen(TL_HANDLE* phTL)
{
    // The initialised flag is enforced here; opening the other modules does not check it.
    if (!g.initialised) {
        return GC_ERR_NOT_INITIALIZED;
    }
    if (phTL == nullptr) {
        return GC_ERR_INVALID_PARAMETER;
    }
    if (Choice() >= 0) {
        return AnyError();
    }
    *phTL = &g.system;
    return GC_ERR_SUCCESS;
}

GC_API TLClose(TL_HANDLE)
{
    return GC_ERR_SUCCESS;
}

GC_API TLGetInfo(TL_HANDLE, TL_INFO_CMD, INFO_DATATYPE*, void*, size_t*)
{
    return GC_ERR_NOT_IMPLEMENTED;
}

// A list's count: honest, or larger, smaller or huge.
GC_ERROR Count(std::uint32_t honest, uint32_t* out)
{
    if (out == nullptr) {
        return GC_ERR_INVALID_PARAMETER;
    }
    // The count is drawn anew on every call, so a list may seem to grow or shrink between two
    // queries while g stays the same.
    const int c = Choice();
    if (c < 0) {
        *out = honest;
        return GC_ERR_SUCCESS;
    }
    switch (c % 5) {
    case 0:
        return AnyError();
    case 1:
        *out = 0;
        break;
    case 2:
        *out = honest + 1 + Next();
        break;
    case 3:
        *out = 0xFFFFFFFFu - Next();
        break;
    default:
        *out = static_cast<std::uint32_t>(NextValue(4));
        break;
    }
    return GC_ERR_SUCCESS;
}

// An entry of a list: the honest one, or an answer for an index the list does not have.
GC_ERROR Entry(const std::string& prefix, std::uint32_t count, uint32_t index, char* out, size_t* size)
{
    // Past the end, odd variants still hand out an ID: with one interface, index 5 can give "IF5".
    // A valid index skips this choice byte.
    if (index >= count) {
        const int c = Choice();
        if (c < 0 || c % 2 == 0) {
            return GC_ERR_INVALID_INDEX;
        }
    }
    return Text(prefix + std::to_string(index), nullptr, out, size);
}

GC_API TLGetNumInterfaces(TL_HANDLE, uint32_t* piNumIfaces)
{
    return Count(g.interfaces, piNumIfaces);
}

GC_API TLGetInterfaceID(TL_HANDLE, uint32_t iIndex, char* sID, size_t* piSize)
{
    return Entry("IF", g.interfaces, iIndex, sID, piSize);
}

GC_API TLGetInterfaceInfo(TL_HANDLE, const char*, INTERFACE_INFO_CMD, INFO_DATATYPE*, void*, size_t*)
{
    return GC_ERR_NOT_IMPLEMENTED;
}

// Any string opens an interface, known or not. "IF0" has three characters and so gives slot 3; IDs
// of equal length share a slot.
GC_API TLOpenInterface(TL_HANDLE, const char* sIfaceID, IF_HANDLE* phIface)
{
    if (sIfaceID == nullptr || phIface == nullptr) {
        return GC_ERR_INVALID_PARAMETER;
    }
    if (Choice() >= 0) {
        return AnyError();
    }
    *phIface = &g.iface[std::strlen(sIfaceID) % 4];
    return GC_ERR_SUCCESS;
}

GC_API TLUpdateInterfaceList(TL_HANDLE, bool8_t* pbChanged, uint64_t)
{
    // The list is always reported as unchanged, even when the call then fails, although Count may
    // answer differently each time.
    if (pbChanged != nullptr) {
        *pbChanged = 0;
    }
    return Choice() >= 0 ? AnyError() : GC_ERR_SUCCESS;
}

GC_API IFClose(IF_HANDLE)
{
    return GC_ERR_SUCCESS;
}

GC_API IFGetInfo(IF_HANDLE, INTERFACE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    switch (iInfoCmd) {
    case INTERFACE_INFO_ID:
        // The same ID for every interface handle, so it can differ from the ID the interface was
        // opened with.
        return Text("IF0", piType, pBuffer, piSize);
    case INTERFACE_INFO_TLTYPE:
        return Text(g.tltype, piType, pBuffer, piSize);
    default:
        return GC_ERR_NOT_IMPLEMENTED;
    }
}

GC_API IFGetNumDevices(IF_HANDLE, uint32_t* piNumDevices)
{
    return Count(g.devices, piNumDevices);
}

GC_API IFGetDeviceID(IF_HANDLE, uint32_t iIndex, char* sIDeviceID, size_t* piSize)
{
    return Entry("DEV", g.devices, iIndex, sIDeviceID, piSize);
}

GC_API IFUpdateDeviceList(IF_HANDLE, bool8_t* pbChanged, uint64_t)
{
    if (pbChanged != nullptr) {
        *pbChanged = 0;
    }
    return Choice() >= 0 ? AnyError() : GC_ERR_SUCCESS;
}

// Serves the query by ID and the one on an open device. A null ID is treated as empty text, and
// the ID is echoed without checking that such a device was listed.
GC_ERROR DeviceInfo(const char* id, DEVICE_INFO_CMD cmd, INFO_DATATYPE* t, void* out, size_t* size)
{
    const std::string device = id != nullptr ? id : "";
    switch (cmd) {
    case DEVICE_INFO_ID:
        return Text(device, t, out, size);
    case DEVICE_INFO_VENDOR:
        return Text("Lyx", t, out, size);
    case DEVICE_INFO_MODEL:
        return Text("Fuzz", t, out, size);
    case DEVICE_INFO_TLTYPE:
        return Text(g.tltype, t, out, size);
    case DEVICE_INFO_DISPLAYNAME:
    case DEVICE_INFO_USER_DEFINED_NAME:
        return Text("Fuzz " + device, t, out, size);
    case DEVICE_INFO_SERIAL_NUMBER:
        return Text("SN" + device, t, out, size);
    case DEVICE_INFO_VERSION:
        return Text("1.0", t, out, size);
    case DEVICE_INFO_ACCESS_STATUS:
        return Value<std::int32_t>(1, INFO_DATATYPE_INT32, t, out, size);
    case DEVICE_INFO_TIMESTAMP_FREQUENCY:
        return Value<std::uint64_t>(1000000000, INFO_DATATYPE_UINT64, t, out, size);
    // From here to 1106 the commands are matched by number rather than by a GenTL name.
    case 1100:
        return Value<std::uint64_t>(0x001A2B3C4D5EULL, INFO_DATATYPE_UINT64, t, out, size);
    case 1101:
    case 1102:
    case 1103:
    case 1105:
    case 1106:
        return Value<std::uint32_t>(0x0A01A8C0, INFO_DATATYPE_UINT32, t, out, size);
    case 1104:
        return Text("eth0", t, out, size);
    default:
        return GC_ERR_INVALID_ID;
    }
}

GC_API IFGetDeviceInfo(
    IF_HANDLE, const char* sDeviceID, DEVICE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    return DeviceInfo(sDeviceID, iInfoCmd, piType, pBuffer, piSize);
}

// Every ID opens the same device module, so two opened devices share registers and state.
GC_API IFOpenDevice(IF_HANDLE, const char* sDeviceID, DEVICE_ACCESS_FLAGS, DEV_HANDLE* phDevice)
{
    if (sDeviceID == nullptr || phDevice == nullptr) {
        return GC_ERR_INVALID_PARAMETER;
    }
    if (Choice() >= 0) {
        return AnyError();
    }
    *phDevice = &g.device;
    return GC_ERR_SUCCESS;
}

// Gives the remote device's module, whose registers and description are separate from those of the
// device handle itself.
GC_API DevGetPort(DEV_HANDLE, PORT_HANDLE* phRemoteDevice)
{
    if (Choice() >= 0) {
        return AnyError();
    }
    *phRemoteDevice = &g.remote;
    return GC_ERR_SUCCESS;
}

GC_API DevGetNumDataStreams(DEV_HANDLE, uint32_t* piNumDataStreams)
{
    // Honestly there is a single stream, and DevOpenDataStream returns it whatever ID is passed.
    return Count(1, piNumDataStreams);
}

GC_API DevGetDataStreamID(DEV_HANDLE, uint32_t iIndex, char* sDataStreamID, size_t* piSize)
{
    return Entry("DS", 1, iIndex, sDataStreamID, piSize);
}

GC_API DevOpenDataStream(DEV_HANDLE, const char*, DS_HANDLE* phDataStream)
{
    if (Choice() >= 0) {
        return AnyError();
    }
    *phDataStream = &g.stream;
    return GC_ERR_SUCCESS;
}

GC_API DevGetInfo(DEV_HANDLE, DEVICE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    return DeviceInfo("DEV0", iInfoCmd, piType, pBuffer, piSize);
}

GC_API DevClose(DEV_HANDLE)
{
    return GC_ERR_SUCCESS;
}

// Records the consumer's memory without taking ownership: owned stays empty, so dropping the
// record does not free it.
GC_API DSAnnounceBuffer(DS_HANDLE, void* pBuffer, size_t iSize, void* pPrivate, BUFFER_HANDLE* phBuffer)
{
    if (pBuffer == nullptr || phBuffer == nullptr) {
        return GC_ERR_INVALID_PARAMETER;
    }
    if (Choice() >= 0) {
        return AnyError();
    }
    Buffer& b = g.buffers.emplace_back();
    b.base = static_cast<std::uint8_t*>(pBuffer);
    b.size = iSize;
    b.priv = pPrivate;
    *phBuffer = &b;
    return GC_ERR_SUCCESS;
}

GC_API DSAllocAndAnnounceBuffer(DS_HANDLE, size_t iSize, void* pPrivate, BUFFER_HANDLE* phBuffer)
{
    if (phBuffer == nullptr) {
        return GC_ERR_INVALID_PARAMETER;
    }
    // The size test comes first, so an oversized request is refused without using an input byte.
    if (iSize > kLargestBuffer || Choice() >= 0) {
        return GC_ERR_RESOURCE_EXHAUSTED;
    }
    Buffer& b = g.buffers.emplace_back();
    // Exactly the size asked for, so that any read beyond it is seen.
    b.owned.reset(new std::uint8_t[iSize]());
    b.base = b.owned.get();
    b.size = iSize;
    b.priv = pPrivate;
    *phBuffer = &b;
    return GC_ERR_SUCCESS;
}

// Discards by clearing the queued flags. Moving input to output therefore delivers nothing, and
// the remaining operations have no effect.
GC_API DSFlushQueue(DS_HANDLE, ACQ_QUEUE_TYPE iOperation)
{
    if (iOperation == ACQ_QUEUE_INPUT_TO_OUTPUT || iOperation == ACQ_QUEUE_ALL_DISCARD) {
        for (auto& b : g.buffers) {
            b.queued = false;
        }
    }
    return GC_ERR_SUCCESS;
}

GC_API DSStartAcquisition(DS_HANDLE, ACQ_START_FLAGS, uint64_t)
{
    return Choice() >= 0 ? AnyError() : GC_ERR_SUCCESS;
}

GC_API DSStopAcquisition(DS_HANDLE, ACQ_STOP_FLAGS)
{
    return GC_ERR_SUCCESS;
}

GC_API DSGetInfo(DS_HANDLE, STREAM_INFO_CMD, INFO_DATATYPE*, void*, size_t*)
{
    return GC_ERR_NOT_IMPLEMENTED;
}

// The index counts in order of announcement, so revoking a buffer shifts the index of those after
// it while their handles stay the same.
GC_API DSGetBufferID(DS_HANDLE, uint32_t iIndex, BUFFER_HANDLE* phBuffer)
{
    if (iIndex >= g.buffers.size()) {
        return GC_ERR_INVALID_INDEX;
    }
    *phBuffer = &*std::next(g.buffers.begin(), iIndex);
    return GC_ERR_SUCCESS;
}

GC_API DSClose(DS_HANDLE)
{
    return GC_ERR_SUCCESS;
}

GC_API DSRevokeBuffer(DS_HANDLE, BUFFER_HANDLE hBuffer, void** pBuffer, void** pPrivate)
{
    for (auto it = g.buffers.begin(); it != g.buffers.end(); ++it) {
        if (&*it == hBuffer) {
            // A buffer allocated by the producer reports null, because its memory is freed by the
            // erase below and the caller must not use or free it.
            if (pBuffer != nullptr) {
                *pBuffer = it->owned ? nullptr : it->base;
            }
            if (pPrivate != nullptr) {
                *pPrivate = it->priv;
            }
            // Comes after both outputs are filled, since it destroys the record they are read
            // from.
            g.buffers.erase(it);
            return GC_ERR_SUCCESS;
        }
    }
    return GC_ERR_INVALID_HANDLE;
}

GC_API DSQueueBuffer(DS_HANDLE, BUFFER_HANDLE hBuffer)
{
    Buffer* b = Find(hBuffer);
    if (b == nullptr) {
        return GC_ERR_INVALID_HANDLE;
    }
    // Queueing is a flag, so queueing a buffer twice still delivers it once.
    b->queued = true;
    return GC_ERR_SUCCESS;
}

GC_API DSGetBufferInfo(
    DS_HANDLE, BUFFER_HANDLE hBuffer, BUFFER_INFO_CMD iInfoCmd, INFO_DATATYPE* t, void* out, size_t* size)
{
    Buffer* b = Find(hBuffer);
    if (b == nullptr) {
        // A producer that mixes up its handles answers for another buffer.
        const int c = Choice();
        // The wrong-buffer answer needs a hostile choice and at least one buffer; front() on an
        // empty list would be undefined.
        if (c < 0 || g.buffers.empty()) {
            return GC_ERR_INVALID_HANDLE;
        }
        b = &g.buffers.front();
    }
    // Reads two choices: Number may falsify the value, then Info may falsify its type, size or
    // bytes.
    auto size_t_ = [&](std::uint64_t honest) {
        return Value<std::size_t>(static_cast<std::size_t>(Number(honest)), INFO_DATATYPE_SIZET, t, out, size);
    };
    auto flag = [&](bool honest) {
        const int c = Choice();
        // Hostile flags are 0, 1 or 2, the last being neither of the usual truth values.
        return Value<bool8_t>(c < 0 ? honest : static_cast<bool8_t>(c % 3), INFO_DATATYPE_BOOL8, t, out, size);
    };
    switch (iInfoCmd) {
    case BUFFER_INFO_BASE: {
        // Null, this buffer or another one: never a wild address.
        void* base = b->base;
        // Before the first delivery no choice byte is read at all, and the answer is the true
        // base.
        const int c = b->delivered ? Choice() : -1;
        if (c >= 0) {
            if (c % 3 == 0) {
                base = nullptr;
            } else if (c % 3 == 1 && !g.buffers.empty()) {
                // Picks among all buffers, including this one, so the answer can still happen to
                // be right.
                base = std::next(g.buffers.begin(), Next() % g.buffers.size())->base;
            } else {
                return AnyError();
            }
        }
        // Written directly rather than through Info, whose hostile variants could put arbitrary
        // bytes into the pointer. There is no size query: a null output gets the same error as a
        // short one.
        if (out == nullptr || size == nullptr || *size < sizeof base) {
            return GC_ERR_BUFFER_TOO_SMALL;
        }
        std::memcpy(out, &base, sizeof base);
        if (t != nullptr) {
            *t = INFO_DATATYPE_PTR;
        }
        *size = sizeof base;
        return GC_ERR_SUCCESS;
    }
    case BUFFER_INFO_SIZE:
        return size_t_(b->size);
    case BUFFER_INFO_USER_PTR:
        // Goes through Info, unlike the base, so a hostile answer can be a pointer the consumer
        // never passed in.
        return Value<void*>(b->priv, INFO_DATATYPE_PTR, t, out, size);
    case BUFFER_INFO_TIMESTAMP:
        return Value<std::uint64_t>(Number(1234), INFO_DATATYPE_UINT64, t, out, size);
    case BUFFER_INFO_IS_INCOMPLETE:
        return flag(false);
    case BUFFER_INFO_SIZE_FILLED:
        return size_t_(b->filled);
    case BUFFER_INFO_WIDTH:
        return size_t_(g.width);
    case BUFFER_INFO_HEIGHT:
        return size_t_(g.height);
    case BUFFER_INFO_XOFFSET:
    case BUFFER_INFO_YOFFSET:
    case BUFFER_INFO_XPADDING:
    case BUFFER_INFO_YPADDING:
    case BUFFER_INFO_IMAGEOFFSET:
        return size_t_(0);
    case BUFFER_INFO_FRAMEID:
        return Value<std::uint64_t>(Number(1), INFO_DATATYPE_UINT64, t, out, size);
    case BUFFER_INFO_IMAGEPRESENT:
        return flag(true);
    case BUFFER_INFO_PAYLOADTYPE:
        return size_t_(PAYLOAD_TYPE_IMAGE);
    case BUFFER_INFO_PIXELFORMAT:
        return Value<std::uint64_t>(Number(g.pixelFormat), INFO_DATATYPE_UINT64, t, out, size);
    case BUFFER_INFO_CONTAINS_CHUNKDATA:
        return flag(false);
    default:
        return GC_ERR_NOT_IMPLEMENTED;
    }
}

GC_API GCGetNumPortURLs(PORT_HANDLE, uint32_t*)
{
    return GC_ERR_NOT_IMPLEMENTED;
}

GC_API GCGetPortURLInfo(PORT_HANDLE, uint32_t, URL_INFO_CMD, INFO_DATATYPE*, void*, size_t*)
{
    return GC_ERR_NOT_IMPLEMENTED;
}

GC_API GCReadPortStacked(PORT_HANDLE, PORT_REGISTER_STACK_ENTRY*, size_t*)
{
    return GC_ERR_NOT_IMPLEMENTED;
}
GC_API GCWritePortStacked(PORT_HANDLE, PORT_REGISTER_STACK_ENTRY*, size_t*)
{
    return GC_ERR_NOT_IMPLEMENTED;
}

GC_API DSGetBufferChunkData(DS_HANDLE, BUFFER_HANDLE hBuffer, SINGLE_CHUNK_DATA* pChunkData, size_t* piNumChunks)
{
    Buffer* b = Find(hBuffer);
    if (b == nullptr || piNumChunks == nullptr) {
        return GC_ERR_INVALID_PARAMETER;
    }
    // Honest: one chunk after the image, when it fits.
    const std::uint64_t raw = RawSize(g.width, g.height, g.pixelFormat);
    // The chunk is 8 bytes long: an 8 x 8 image of 8 bits needs a buffer of at least 72 bytes, and
    // one of 71 honestly has no chunk.
    const std::size_t honest = raw + 8 <= b->size ? 1 : 0;
    if (pChunkData == nullptr) {
        *piNumChunks = static_cast<std::size_t>(Number(honest));
        return GC_ERR_SUCCESS;
    }
    const int c = Choice();
    if (c >= 0 && c % 4 == 0) {
        return AnyError();
    }
    // Saved before *piNumChunks is overwritten; it limits how many entries of the caller's array
    // may be filled.
    const std::size_t room = *piNumChunks;
    // A hostile answer describes up to three chunks, even for a buffer too small for one, but
    // never more than the caller has room for.
    const std::size_t count = c < 0 ? std::min(room, honest) : std::min<std::size_t>(room, Next() % 4);
    for (std::size_t i = 0; i < count; ++i) {
        pChunkData[i].ChunkID = Next();
        // Offset and length are falsified independently, so a chunk may start inside the buffer
        // and end beyond it, or lie wholly outside.
        pChunkData[i].ChunkOffset = static_cast<ptrdiff_t>(c < 0 ? raw : Number(raw));
        pChunkData[i].ChunkLength = static_cast<size_t>(c < 0 ? 8 : Number(8));
    }
    *piNumChunks = c >= 0 && c % 4 == 1 ? static_cast<std::size_t>(Number(count)) : count;
    return GC_ERR_SUCCESS;
}

// All interfaces belong to the one system, so the handle passed in is not looked at.
GC_API IFGetParentTL(IF_HANDLE, TL_HANDLE* phSystem)
{
    *phSystem = &g.system;
    return GC_ERR_SUCCESS;
}

GC_API DevGetParentIF(DEV_HANDLE, IF_HANDLE*)
{
    return GC_ERR_NOT_IMPLEMENTED;
}
GC_API DSGetParentDev(DS_HANDLE, DEV_HANDLE*)
{
    return GC_ERR_NOT_IMPLEMENTED;
}
GC_API DSGetNumBufferParts(DS_HANDLE, BUFFER_HANDLE, uint32_t*)
{
    return GC_ERR_NOT_IMPLEMENTED;
}
GC_API DSGetBufferPartInfo(DS_HANDLE, BUFFER_HANDLE, uint32_t, BUFFER_PART_INFO_CMD, INFO_DATATYPE*, void*, size_t*)
{
    return GC_ERR_NOT_IMPLEMENTED;
}
