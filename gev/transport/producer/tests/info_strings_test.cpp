// Every text answer of every module, through the exported functions: zero-terminated, its size counting the zero.
#include "device_info.h"
#include "producer_fixture.h"

#include <functional>
#include <map>
#include <set>

namespace GenTL::test {
namespace {

// One information function of one module, taking (command, type, buffer, size) after its leading arguments.
using Query = std::function<GC_ERROR(int32_t, INFO_DATATYPE*, void*, size_t*)>;

// A text answer without a type argument (ids by index, URLs, the last error), asked as command 0.
template <typename F> Query Plain(F f)
{
    // Holds its own copy of f, so the Query may outlive the argument; whatever f captured by
    // reference must still be alive. The command is ignored and the type is filled in here,
    // because these functions report none and Check only follows answers of type STRING.
    return [f](int32_t, INFO_DATATYPE* type, void* buffer, size_t* size) {
        *type = INFO_DATATYPE_STRING;
        return f(static_cast<char*>(buffer), size);
    };
}

// The size query, a buffer of exactly that size and one a byte short; every failure names the answer.
void CheckText(const std::string& where, const Query& query, int32_t command, size_t need)
{
    SCOPED_TRACE(where);
    // Fatal, because need - 1 would wrap around for a size of zero and index far outside the text.
    ASSERT_GE(need, 1u) << "the size counts the terminating zero";
    INFO_DATATYPE type = 0;
    // Four guard bytes follow the text. For the answer "DS" need is 3: the vector has 7 bytes,
    // text[2] must be zero, the length 2 and text[3] still X.
    std::vector<char> text(need + 4, 'X');
    size_t size = need;
    ASSERT_EQ(query(command, &type, text.data(), &size), GC_ERR_SUCCESS);
    EXPECT_EQ(size, need);
    EXPECT_EQ(text[need - 1], '\0');
    // Also catches a zero inside the text, which would make the string shorter than the reported
    // size.
    EXPECT_EQ(std::strlen(text.data()), need - 1);
    EXPECT_EQ(text[need], 'X') << "written beyond the size";

    std::vector<char> short_text(need + 4, 'X');
    // One byte short, which is 0 for an empty text whose size is 1.
    size = need - 1;
    EXPECT_EQ(query(command, &type, short_text.data(), &size), GC_ERR_BUFFER_TOO_SMALL);
    // The refused call must replace the short size with the full one, so that a caller can
    // allocate and try again.
    EXPECT_EQ(size, need);
    EXPECT_EQ(std::count(short_text.begin(), short_text.end(), 'X'), static_cast<long>(short_text.size()))
        << "a refused buffer stays untouched";
}

class InfoStrings : public ProducerTest {
protected:
    // One function to walk; `function` only labels the failures.
    struct Walk {
        std::string function;
        Query query;
        std::set<int32_t> texts; // the commands that answer a text
    };

    // Asks every command of `commands`; those answering STRING must be exactly `texts`, each well formed.
    void Check(const Walk& w, const std::vector<int32_t>& commands)
    {
        std::set<int32_t> seen;
        for (int32_t command : commands) {
            // Starts at -1, so a call that succeeds without setting the type is not taken for a
            // text.
            INFO_DATATYPE type = -1;
            size_t size = 0;
            // A command that fails or answers another type is no failure by itself; if it should
            // have been a text, the comparison of the sets below reports it.
            if (w.query(command, &type, nullptr, &size) != GC_ERR_SUCCESS || type != INFO_DATATYPE_STRING) {
                continue;
            }
            // Recorded before the text is checked, so a malformed text is reported as malformed
            // and not as missing too.
            seen.insert(command);
            CheckText(w.function + " command " + std::to_string(command), w.query, command, size);
            ++checked;
        }
        // Equality works both ways: it reports an expected text that is missing and a text nobody
        // listed.
        EXPECT_EQ(seen, w.texts) << w.function;
    }

    // Adds up over all the Check calls of a test, which compares it with a minimum at the end.
    int checked = 0;
};

// Both ends are included, so Range(0, 40) gives 41 commands; a first above last gives none.
std::vector<int32_t> Range(int32_t first, int32_t last)
{
    std::vector<int32_t> out;
    for (int32_t c = first; c <= last; ++c) {
        out.push_back(c);
    }
    return out;
}

// Delivers one real buffer first, because EventGetDataInfo needs event data to describe and
// DSGetBufferInfo is asked about a filled buffer. Then each information function is walked over a
// range of commands.
TEST_F(InfoStrings, EveryModuleAnswersEveryTextAsACString)
{
    OpenStream();
    bool8_t changed = 0;
    ASSERT_EQ(IFUpdateDeviceList(iface, &changed, 100), GC_ERR_SUCCESS);
    PORT_HANDLE remote = nullptr;
    ASSERT_EQ(DevGetPort(dev, &remote), GC_ERR_SUCCESS);
    std::vector<uint8_t> memory(64);
    BUFFER_HANDLE buffer = nullptr;
    ASSERT_EQ(DSAnnounceBuffer(ds, memory.data(), memory.size(), nullptr, &buffer), GC_ERR_SUCCESS);
    ASSERT_EQ(DSQueueBuffer(ds, buffer), GC_ERR_SUCCESS);
    EVENT_HANDLE event = nullptr;
    ASSERT_EQ(GCRegisterEvent(ds, EVENT_NEW_BUFFER, &event), GC_ERR_SUCCESS);
    ASSERT_EQ(DSStartAcquisition(ds, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE), GC_ERR_SUCCESS);
    // 8 by 8 with 64 bytes copied fills the announced 64 bytes exactly.
    ASSERT_TRUE(fake->Deliver([](gev::PayloadBuffer& b) {
        b.block_id = 3;
        b.payload_type = 1;
        b.size_x = 8;
        b.size_y = 8;
        b.bytes_copied = 64;
        b.complete = true;
    }));
    // Kept for the whole test: the EventGetDataInfo walk below passes this data back.
    EVENT_NEW_BUFFER_DATA delivered {};
    size_t data_size = sizeof delivered;
    ASSERT_EQ(EventGetData(event, &delivered, &data_size, 1000), GC_ERR_SUCCESS);

    // Wider than the lists of texts below, so that a command answering a text unexpectedly is
    // found as well.
    const std::vector<int32_t> standard = Range(0, 40);
    std::vector<int32_t> device_commands = Range(0, 40);
    for (int32_t c : Range(1000, 1010)) {
        device_commands.push_back(c);
    }
    // Runs to two past the reserved value, so the commands just beyond the GEV block are asked
    // too.
    for (int32_t c : Range(DEVICE_INFO_GEV_MAC, DEVICE_INFO_GEV_RESERVED + 2)) {
        device_commands.push_back(c);
    }
    // Shared by GCGetInfo and TLGetInfo, which must answer texts for the same commands; the device
    // and port sets are shared in the same way.
    const std::set<int32_t> tl_texts { TL_INFO_ID, TL_INFO_VENDOR, TL_INFO_MODEL, TL_INFO_VERSION, TL_INFO_TLTYPE,
        TL_INFO_NAME, TL_INFO_PATHNAME, TL_INFO_DISPLAYNAME };
    const std::set<int32_t> if_texts { INTERFACE_INFO_ID, INTERFACE_INFO_DISPLAYNAME, INTERFACE_INFO_TLTYPE };
    const std::set<int32_t> dev_texts { DEVICE_INFO_ID, DEVICE_INFO_VENDOR, DEVICE_INFO_MODEL, DEVICE_INFO_TLTYPE,
        DEVICE_INFO_DISPLAYNAME, DEVICE_INFO_USER_DEFINED_NAME, DEVICE_INFO_SERIAL_NUMBER, DEVICE_INFO_VERSION,
        DEVICE_INFO_GEV_ADAPTER_NAME };
    const std::set<int32_t> port_texts { PORT_INFO_ID, PORT_INFO_VENDOR, PORT_INFO_MODEL, PORT_INFO_TLTYPE,
        PORT_INFO_MODULE, PORT_INFO_VERSION, PORT_INFO_PORTNAME };

    // The reference captures are fine because the walks are used only inside this test. An empty
    // set, as for the two event functions, means that no command may answer a text.
    const std::vector<Walk> walks = {
        { "GCGetInfo", [](int32_t c, auto t, auto b, auto s) { return GCGetInfo(c, t, b, s); }, tl_texts },
        { "TLGetInfo", [&](int32_t c, auto t, auto b, auto s) { return TLGetInfo(tl, c, t, b, s); }, tl_texts },
        { "TLGetInterfaceInfo",
            [&](int32_t c, auto t, auto b, auto s) { return TLGetInterfaceInfo(tl, "VAZIZI", c, t, b, s); }, if_texts },
        { "IFGetInfo", [&](int32_t c, auto t, auto b, auto s) { return IFGetInfo(iface, c, t, b, s); }, if_texts },
        { "DSGetInfo", [&](int32_t c, auto t, auto b, auto s) { return DSGetInfo(ds, c, t, b, s); },
            { STREAM_INFO_ID, STREAM_INFO_TLTYPE } },
        { "DSGetBufferInfo", [&](int32_t c, auto t, auto b, auto s) { return DSGetBufferInfo(ds, buffer, c, t, b, s); },
            { BUFFER_INFO_TLTYPE, BUFFER_INFO_FILENAME } },
        { "EventGetInfo", [&](int32_t c, auto t, auto b, auto s) { return EventGetInfo(event, c, t, b, s); }, {} },
        { "EventGetDataInfo",
            [&](int32_t c, auto t, auto b, auto s) {
                return EventGetDataInfo(event, &delivered, sizeof delivered, c, t, b, s);
            },
            {} },
    };
    for (const Walk& w : walks) {
        Check(w, standard);
    }
    // Kept apart for the longer list of commands. The same set is expected through the interface,
    // by device id, and through the open device.
    const std::vector<Walk> device_walks = {
        { "IFGetDeviceInfo",
            [&](int32_t c, auto t, auto b, auto s) { return IFGetDeviceInfo(iface, kM20Id, c, t, b, s); }, dev_texts },
        { "DevGetInfo", [&](int32_t c, auto t, auto b, auto s) { return DevGetInfo(dev, c, t, b, s); }, dev_texts },
    };
    for (const Walk& w : device_walks) {
        Check(w, device_commands);
    }

    // Every module is a port: its port information, its URL information and its URL.
    const std::map<std::string, void*> ports { { "system", tl }, { "interface", iface }, { "device", dev },
        { "remote device", remote }, { "data stream", ds } };
    for (const auto& [name, port] : ports) {
        // The init-capture gives the lambda its own copy of the handle; C++17 does not let a
        // lambda capture a structured binding directly.
        Check({ "GCGetPortInfo of the " + name,
                  [port = port](int32_t c, auto t, auto b, auto s) { return GCGetPortInfo(port, c, t, b, s); },
                  port_texts },
            standard);
        Check({ "GCGetPortURLInfo of the " + name,
                  [port = port](int32_t c, auto t, auto b, auto s) { return GCGetPortURLInfo(port, 0, c, t, b, s); },
                  { URL_INFO_URL } },
            standard);
        // Plain ignores the command, so asking 0 once is enough and 0 is the whole expected set.
        Check({ "GCGetPortURL of the " + name,
                  Plain([port = port](char* b, size_t* s) { return GCGetPortURL(port, b, s); }), { 0 } },
            { 0 });
    }
    // A buffer has no description; its port information is the base's.
    Check({ "GCGetPortInfo of a buffer",
              [&](int32_t c, auto t, auto b, auto s) { return GCGetPortInfo(buffer, c, t, b, s); }, port_texts },
        standard);

    // Ids by index and the text of the last error.
    const std::vector<Walk> plain = {
        { "TLGetInterfaceID", Plain([&](char* b, size_t* s) { return TLGetInterfaceID(tl, 0, b, s); }), { 0 } },
        { "IFGetDeviceID", Plain([&](char* b, size_t* s) { return IFGetDeviceID(iface, 0, b, s); }), { 0 } },
        { "DevGetDataStreamID", Plain([&](char* b, size_t* s) { return DevGetDataStreamID(dev, 0, b, s); }), { 0 } },
        { "GCGetLastError", Plain([](char* b, size_t* s) {
             GC_ERROR code = 0;
             return GCGetLastError(&code, b, s);
         }),
            { 0 } },
    };
    for (const Walk& w : plain) {
        Check(w, { 0 });
    }
    // Guards against walks that check next to nothing. With every listed text answered the sum is
    // 100: 26 from the standard walks, 18 from the device walks, 45 from the five ports, 7 from
    // the buffer and 4 from the plain ones.
    EXPECT_GE(checked, 80);
    EXPECT_EQ(DSStopAcquisition(ds, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
}

// The remote device port as consumers built on GenApi find it: one URL, as a C string, and the port's name.
TEST_F(InfoStrings, TheRemotePortOffersOneURLAndTheNameDevice)
{
    OpenStream();
    PORT_HANDLE remote = nullptr;
    ASSERT_EQ(DevGetPort(dev, &remote), GC_ERR_SUCCESS);
    // Starts at a wrong value, so a call that succeeds without writing the count is noticed.
    uint32_t urls = 7;
    EXPECT_EQ(GCGetNumPortURLs(remote, &urls), GC_ERR_SUCCESS);
    EXPECT_EQ(urls, 1u);
    EXPECT_EQ(GCGetNumPortURLs(remote, nullptr), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(InfoString([&](auto t, auto b, auto s) { return GCGetPortURLInfo(remote, 0, URL_INFO_URL, t, b, s); }),
        fake->url);
    EXPECT_EQ(InfoString([&](auto t, auto b, auto s) { return GCGetPortInfo(remote, PORT_INFO_PORTNAME, t, b, s); }),
        "Device");
    INFO_DATATYPE type = 0;
    size_t size = 0;
    // With a single URL, 1 is the first index out of range.
    EXPECT_EQ(GCGetPortURLInfo(remote, 1, URL_INFO_URL, &type, nullptr, &size), GC_ERR_INVALID_INDEX);
    // Type and size are both required, while a null buffer is accepted as a size query in the
    // calls above.
    EXPECT_EQ(GCGetPortURLInfo(remote, 0, URL_INFO_URL, nullptr, nullptr, &size), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(GCGetPortURLInfo(remote, 0, URL_INFO_URL, &type, nullptr, nullptr), GC_ERR_INVALID_PARAMETER);
    // Versions only where the URL gives them: the camera's description is not read for them.
    for (const URL_INFO_CMD c : { URL_INFO_SCHEMA_VER_MAJOR, URL_INFO_SCHEMA_VER_MINOR, URL_INFO_FILE_VER_MAJOR,
             URL_INFO_FILE_VER_MINOR, URL_INFO_FILE_VER_SUBMINOR }) {
        EXPECT_EQ(GCGetPortURLInfo(remote, 0, c, &type, nullptr, &size), GC_ERR_NOT_AVAILABLE) << c;
    }
    // Kept so that the URL can be put back once the version queries are done.
    const std::string plain = fake->url;
    fake->url = plain + "?SchemaVersion=1.1.0";
    const auto version = [&](URL_INFO_CMD c) {
        return InfoValue<int32_t>(
            [&](auto t, auto b, auto s) { return GCGetPortURLInfo(remote, 0, c, t, b, s); }, INFO_DATATYPE_INT32);
    };
    // The schema version 1.1.0 gives 1 for major and 1 for minor.
    EXPECT_EQ(version(URL_INFO_SCHEMA_VER_MAJOR), 1);
    EXPECT_EQ(version(URL_INFO_SCHEMA_VER_MINOR), 1);
    // A schema version in the URL does not make a file version available.
    EXPECT_EQ(GCGetPortURLInfo(remote, 0, URL_INFO_FILE_VER_MAJOR, &type, nullptr, &size), GC_ERR_NOT_AVAILABLE);
    fake->url = plain;
    // An unknown command gets a different code from a known one whose value is merely absent.
    EXPECT_EQ(GCGetPortURLInfo(remote, 0, 6, &type, nullptr, &size), GC_ERR_NOT_IMPLEMENTED);

    // The URL register filled to its last byte still gives a terminated text; an unreadable one an error.
    fake->url = "Local:" + std::string(502, 'u') + ";0;4";
    // The prefix has 6 characters, the name 502 and the suffix 4, which leaves no room for a
    // terminating zero within the 512 bytes.
    ASSERT_EQ(fake->url.size(), 512u);
    EXPECT_EQ(InfoString([&](auto t, auto b, auto s) { return GCGetPortURLInfo(remote, 0, URL_INFO_URL, t, b, s); }),
        fake->url);
    fake->url.clear();
    size = 0;
    EXPECT_EQ(GCGetPortURL(remote, nullptr, &size), GC_ERR_ERROR);
    EXPECT_EQ(GCGetPortURLInfo(remote, 0, URL_INFO_URL, &type, nullptr, &size), GC_ERR_ERROR);
    // The count does not depend on the URL being readable, so it still succeeds after the URL was
    // cleared.
    EXPECT_EQ(GCGetNumPortURLs(remote, &urls), GC_ERR_SUCCESS);
}

} // namespace
} // namespace GenTL::test
