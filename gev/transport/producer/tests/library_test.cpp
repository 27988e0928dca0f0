// Library start and end, information rules, the handle registry and the system and interface modules.
#include "info_result.h"
#include "producer_fixture.h"
#include "producer_info.h"

#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>

namespace GenTL::test {
namespace {

// Uses plain TEST because it makes each GCInitLib and GCCloseLib call itself and has to begin with
// the library not initialized.
TEST(Library, LifecycleAndCallsWithoutLibrary)
{
    INFO_DATATYPE type = 0;
    size_t size = 0;
    EXPECT_EQ(GCGetInfo(TL_INFO_MODEL, &type, nullptr, &size), GC_ERR_NOT_INITIALIZED);
    EXPECT_EQ(GCCloseLib(), GC_ERR_NOT_INITIALIZED);
    ASSERT_EQ(GCInitLib(), GC_ERR_SUCCESS);
    EXPECT_EQ(GCInitLib(), GC_ERR_RESOURCE_IN_USE);
    EXPECT_EQ(GCGetInfo(TL_INFO_MODEL, &type, nullptr, &size), GC_ERR_SUCCESS);
    // A null buffer only asks for the size, which includes the terminator: VOVEZ has 5 characters,
    // so 6.
    EXPECT_EQ(size, 6u);
    TL_HANDLE tl = nullptr;
    ASSERT_EQ(TLOpen(&tl), GC_ERR_SUCCESS);
    // The system module is still open here. Closing the library succeeds anyway and ends the
    // handle with it.
    EXPECT_EQ(GCCloseLib(), GC_ERR_SUCCESS);
    // The same stale handle gives two answers: the library state is checked before the handle, and
    // after a new GCInitLib the old handle is still unknown.
    EXPECT_EQ(TLGetInfo(tl, TL_INFO_MODEL, &type, nullptr, &size), GC_ERR_NOT_INITIALIZED);
    ASSERT_EQ(GCInitLib(), GC_ERR_SUCCESS);
    EXPECT_EQ(TLGetInfo(tl, TL_INFO_MODEL, &type, nullptr, &size), GC_ERR_INVALID_HANDLE);
    EXPECT_EQ(GCCloseLib(), GC_ERR_SUCCESS);
}

// Both writes fail with GC_ERR_NOT_INITIALIZED, yet one of them still prints, and the printed line
// carries that error as -1002. The trigger message therefore does not depend on an open library or
// a valid handle.
TEST(Library, SoftwareTriggerWritesPrintOneLine)
{
    const uint32_t value = 1;
    size_t size = 4;
    testing::internal::CaptureStdout();
    EXPECT_EQ(GCWritePort(nullptr, 0x10001028, &value, &size), GC_ERR_NOT_INITIALIZED);
    EXPECT_EQ(GCWritePort(nullptr, 0x10001020, &value, &size), GC_ERR_NOT_INITIALIZED);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("*GC Software Trigger: -1002, ", 0), 0u) << out;
    // Counts newlines over the output of both writes together, so a second message from either of
    // them would fail here.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1);
}

using Producer = ProducerTest;

TEST_F(Producer, SystemInformationAndTheLastError)
{
    struct Case {
        TL_INFO_CMD command;
        std::string text;
    } cases[] = { { TL_INFO_ID, "VOVEZ" }, { TL_INFO_VENDOR, kVendorName }, { TL_INFO_MODEL, "VOVEZ" },
        { TL_INFO_TLTYPE, "Mixed" }, { TL_INFO_DISPLAYNAME, "VOVEZ" }, { TL_INFO_PATHNAME, ModulePath() },
        { TL_INFO_NAME, "gevproducer_tests" } }; // the file that holds the producer: here the test itself
    for (const Case& c : cases) {
        EXPECT_EQ(
            InfoString([&](INFO_DATATYPE* t, void* b, size_t* s) { return GCGetInfo(c.command, t, b, s); }), c.text)
            << c.command;
    }
    // The table above compares the producer's path with ModulePath() itself, so this separate
    // check is what demands an absolute path.
    EXPECT_EQ(ModulePath().front(), '/');
    EXPECT_NE(InfoString([](auto t, auto b, auto s) { return GCGetInfo(TL_INFO_VERSION, t, b, s); }), "");
    EXPECT_EQ((InfoValue<uint32_t>([](auto t, auto b, auto s) { return GCGetInfo(TL_INFO_GENTL_VER_MINOR, t, b, s); },
                  INFO_DATATYPE_UINT32)),
        5u);
    INFO_DATATYPE type = 0;
    size_t size = 0;
    // A command that GCGetInfo does not answer gives GC_ERR_ERROR, while the port queries further
    // down give GC_ERR_NOT_IMPLEMENTED in the same situation. Consumers see the difference, so
    // keep the two codes apart.
    EXPECT_EQ(GCGetInfo(11, &type, nullptr, &size), GC_ERR_ERROR);
    // The buffer may be null, but the type pointer may not.
    EXPECT_EQ(GCGetInfo(TL_INFO_MODEL, nullptr, nullptr, &size), GC_ERR_INVALID_PARAMETER);

    // A string one byte short is refused untouched; the exact size is enough.
    char text[6] = "xxxxx";
    size = 5;
    EXPECT_EQ(GCGetInfo(TL_INFO_MODEL, &type, text, &size), GC_ERR_BUFFER_TOO_SMALL);
    // The refused call has replaced 5 with the needed 6. The next call passes that value straight
    // back, so size must not be reset in between.
    EXPECT_EQ(size, 6u);
    EXPECT_STREQ(text, "xxxxx");
    EXPECT_EQ(GCGetInfo(TL_INFO_MODEL, &type, text, &size), GC_ERR_SUCCESS);
    EXPECT_STREQ(text, "VOVEZ");

    TLOpen(nullptr); // any failing call
    // Starts at a value other than 0, so the check below proves that the call really wrote the
    // code.
    GC_ERROR code = -1;
    size = 0;
    // The failed TLOpen leaves no trace here: the code is 0 and the text is empty, which makes its
    // size 1 for the terminator alone.
    EXPECT_EQ(GCGetLastError(&code, nullptr, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(size, 1u);
    EXPECT_EQ(GCGetLastError(nullptr, nullptr, &size), GC_ERR_INVALID_PARAMETER);
}

TEST_F(Producer, SystemModuleListsTheOneInterface)
{
    ASSERT_EQ(TLOpen(&tl), GC_ERR_SUCCESS);
    TL_HANDLE second = nullptr;
    // Only one system module can be open at a time; the second open is refused while the first
    // handle stays usable.
    EXPECT_EQ(TLOpen(&second), GC_ERR_RESOURCE_IN_USE);

    bool8_t changed = 0;
    EXPECT_EQ(TLUpdateInterfaceList(tl, &changed, 100), GC_ERR_SUCCESS);
    // The first update reports a change because the interface is new to the list, the second
    // reports none. The flag pointer is optional, as the third call shows.
    EXPECT_TRUE(changed);
    EXPECT_EQ(TLUpdateInterfaceList(tl, &changed, 100), GC_ERR_SUCCESS);
    EXPECT_FALSE(changed);
    EXPECT_EQ(TLUpdateInterfaceList(tl, nullptr, 100), GC_ERR_SUCCESS);
    uint32_t count = 0;
    EXPECT_EQ(TLGetNumInterfaces(tl, &count), GC_ERR_SUCCESS);
    EXPECT_EQ(count, 1u);
    char id[16] = {};
    size_t size = sizeof id;
    EXPECT_EQ(TLGetInterfaceID(tl, 0, id, &size), GC_ERR_SUCCESS);
    EXPECT_STREQ(id, "VAZIZI");
    EXPECT_EQ(TLGetInterfaceID(tl, 1, id, &size), GC_ERR_INVALID_INDEX);

    auto iface_info = [&](const char* ifid, INTERFACE_INFO_CMD c) {
        return InfoString(
            [&](INFO_DATATYPE* t, void* b, size_t* s) { return TLGetInterfaceInfo(tl, ifid, c, t, b, s); });
    };
    EXPECT_EQ(iface_info("VAZIZI", INTERFACE_INFO_DISPLAYNAME), "VAZIZIIIF");
    EXPECT_EQ(iface_info("VAZIZI", INTERFACE_INFO_TLTYPE), "GEV");
    // The type follows from the text of the id and not from the interface list: ZUBGEV is not the
    // listed interface but still answers GEV, while ZUB gives an empty string.
    EXPECT_EQ(iface_info("ZUBGEV", INTERFACE_INFO_TLTYPE), "GEV");
    EXPECT_EQ(iface_info("ZUB", INTERFACE_INFO_TLTYPE), "");
    INFO_DATATYPE type = 0;
    EXPECT_EQ(TLGetInterfaceInfo(tl, "VAZIZI", 3, &type, nullptr, &size), GC_ERR_ERROR);

    ASSERT_EQ(TLOpenInterface(tl, "VAZIZI", &iface), GC_ERR_SUCCESS);
    IF_HANDLE again = nullptr;
    EXPECT_EQ(TLOpenInterface(tl, "VAZIZI", &again), GC_ERR_RESOURCE_IN_USE);
    // A refused open must leave the caller's handle as it was, so null stays null.
    EXPECT_EQ(again, nullptr);
    EXPECT_EQ(TLOpenInterface(tl, nullptr, &again), GC_ERR_INVALID_ID);
    // Handles are checked for their kind: a valid interface handle is still invalid where a system
    // handle is expected.
    EXPECT_EQ(TLGetNumInterfaces(iface, &count), GC_ERR_INVALID_HANDLE);
    EXPECT_EQ(
        InfoString([&](auto t, auto b, auto s) { return IFGetInfo(iface, INTERFACE_INFO_TLTYPE, t, b, s); }), "GEV");

    // Any non-null value other than tl will do; it makes a call that never writes the parent fail
    // the comparison below.
    TL_HANDLE parent = &parent;
    EXPECT_EQ(IFGetParentTL(iface, &parent), GC_ERR_SUCCESS);
    EXPECT_EQ(parent, tl);
    // A system module has no parent. The call succeeds and stores null instead of refusing the
    // handle's kind.
    EXPECT_EQ(IFGetParentTL(tl, &parent), GC_ERR_SUCCESS);
    EXPECT_EQ(parent, nullptr);

    EXPECT_EQ(IFClose(iface), GC_ERR_SUCCESS);
    EXPECT_EQ(IFGetInfo(iface, INTERFACE_INFO_ID, &type, nullptr, &size), GC_ERR_INVALID_HANDLE);
    // Closing released the interface, so the same id opens again where it was refused as in use
    // before.
    EXPECT_EQ(TLOpenInterface(tl, "VAZIZI", &iface), GC_ERR_SUCCESS);
    // Any close function closes any module; a new system module opens after it.
    EXPECT_EQ(DSClose(tl), GC_ERR_SUCCESS);
    // Closing the system module also closed the interface opened from it, so its handle is dead
    // without an IFClose of its own.
    EXPECT_EQ(IFGetInfo(iface, INTERFACE_INFO_ID, &type, nullptr, &size), GC_ERR_INVALID_HANDLE);
    EXPECT_EQ(TLOpen(&tl), GC_ERR_SUCCESS);
}

TEST_F(Producer, ModulePortsServeTheirDescriptionAndRegisters)
{
    OpenInterface();
    char url[128] = {};
    size_t size = sizeof url;
    ASSERT_EQ(GCGetPortURL(tl, url, &size), GC_ERR_SUCCESS);
    const std::string text(url);
    ASSERT_EQ(text.rfind("Local:tlReg.xml;940;", 0), 0u) << text;
    // The prefix checked above is exactly 20 characters long, so the length starts at index 20. It
    // is hexadecimal, and stoul stops at the first character that is not a digit.
    const size_t length = std::stoul(text.substr(20), nullptr, 16);
    std::string xml(length, '\0');
    size = length;
    ASSERT_EQ(GCReadPort(tl, 0x940, xml.data(), &size), GC_ERR_SUCCESS);
    EXPECT_NE(xml.find("<RegisterDescription"), std::string::npos);
    EXPECT_NE(xml.find("TLVendorName"), std::string::npos);

    // A read over the map's end copies what is there.
    std::vector<char> tail(length + 4);
    size = 8;
    // Asks for 8 bytes starting 4 before the end: 4 are copied and size says so, although the call
    // reports an error.
    EXPECT_EQ(GCReadPort(tl, 0x940 + length - 4, tail.data(), &size), GC_ERR_OUT_OF_MEMORY);
    EXPECT_EQ(size, 4u);

    uint32_t value = 0;
    size = 4;
    EXPECT_EQ(GCReadPort(tl, 216, &value, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(value, 5u);
    value = 99;
    EXPECT_EQ(GCWritePort(tl, 216, &value, &size), GC_ERR_ACCESS_DENIED);
    // After the refused write, size holds the number of bytes written, which is none.
    EXPECT_EQ(size, 0u);

    // Stacked access stops at the first failing entry.
    uint32_t a = 0, b = 0, c = 0;
    PORT_REGISTER_STACK_ENTRY entries[3] = { { 4, &a, 4 }, { 16, &b, 4 }, { 12, &c, 4 } };
    size_t count = 3;
    // The first entry is read and gives 1, the second at address 16 is denied, and the third is
    // never tried, so c keeps its 0. The count comes back as the number of entries completed.
    EXPECT_EQ(GCReadPortStacked(tl, entries, &count), GC_ERR_ACCESS_DENIED);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(c, 0u);
    count = 0;
    // An empty stack is an error, not a success with nothing to do.
    EXPECT_EQ(GCWritePortStacked(tl, entries, &count), GC_ERR_INVALID_PARAMETER);

    uint32_t urls = 0;
    EXPECT_EQ(GCGetNumPortURLs(iface, &urls), GC_ERR_SUCCESS);
    EXPECT_EQ(urls, 1u);
    EXPECT_EQ(InfoString([&](auto t, auto p, auto s) {
        return GCGetPortURLInfo(iface, 0, URL_INFO_URL, t, p, s);
    }).rfind("Local:SITLI.xml;700;", 0),
        0u);
    INFO_DATATYPE type = 0;
    EXPECT_EQ(GCGetPortURLInfo(iface, 1, URL_INFO_URL, &type, nullptr, &size), GC_ERR_INVALID_INDEX);
    EXPECT_EQ(GCGetPortURLInfo(iface, 0, 6, &type, nullptr, &size), GC_ERR_NOT_IMPLEMENTED);
    EXPECT_EQ(
        (InfoValue<int32_t>(
            [&](auto t, auto p, auto s) { return GCGetPortURLInfo(iface, 0, URL_INFO_FILE_VER_SUBMINOR, t, p, s); },
            INFO_DATATYPE_INT32)),
        2);
    EXPECT_EQ(InfoString([&](auto t, auto p, auto s) { return GCGetPortInfo(iface, PORT_INFO_PORTNAME, t, p, s); }),
        "InterfacePort");
    EXPECT_EQ(
        InfoString([&](auto t, auto p, auto s) { return GCGetPortInfo(iface, PORT_INFO_ID, t, p, s); }), "VAZIZI");
    // A bool answer into a buffer of size 0 is too small and asks for one byte.
    uint8_t flag = 0;
    size = 0;
    EXPECT_EQ(GCGetPortInfo(iface, PORT_INFO_LITTLE_ENDIAN, &type, &flag, &size), GC_ERR_BUFFER_TOO_SMALL);
    EXPECT_EQ(size, 1u);
    EXPECT_EQ(GCGetPortInfo(iface, 13, &type, &flag, &size), GC_ERR_NOT_IMPLEMENTED);

    char id[300] = {};
    size = 3;
    EXPECT_EQ(GCReadPort(iface, 512, id, &size), GC_ERR_SUCCESS);
    // Three bytes were asked for, so no terminator is relied on; the string is built from exactly
    // those three.
    EXPECT_EQ(std::string(id, 3), "Gev");
}

TEST_F(Producer, MissingDescriptionFilesGiveTheEmptyDescription)
{
    // The process id in the name keeps test processes that run at the same time out of each
    // other's directory.
    const auto dir = std::filesystem::temp_directory_path() / ("gevproducer_no_res_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    SetResourceDirForTest(dir.string());
    testing::internal::CaptureStdout();
    const GC_ERROR opened = TLOpen(&tl);
    const std::string log = testing::internal::GetCapturedStdout();
    // The override and the directory are cleaned up before the first ASSERT, because a failing
    // ASSERT returns at once and would skip both.
    SetResourceDirForTest("");
    std::filesystem::remove_all(dir);
    ASSERT_EQ(opened, GC_ERR_SUCCESS);
    EXPECT_NE(log.find("GevCtiRes/TLRegs.xml missing"), std::string::npos) << log;
    char url[64] = {};
    size_t size = sizeof url;
    ASSERT_EQ(GCGetPortURL(tl, url, &size), GC_ERR_SUCCESS);
    // The file name and address are the usual ones; only the length differs. It is written in
    // hexadecimal, so 300 bytes would appear as 12c.
    EXPECT_EQ(std::string(url), Format("Local:tlReg.xml;940;%zx;", EmptyDescription().size()));
}

TEST_F(Producer, NoCloseFunctionClosesABuffer)
{
    OpenStream();
    EVENT_HANDLE event = nullptr;
    ASSERT_EQ(GCRegisterEvent(ds, EVENT_NEW_BUFFER, &event), GC_ERR_SUCCESS);
    // Announced only, delivered to the consumer, and in the core's queue.
    BUFFER_HANDLE idle = nullptr, held = nullptr, in_core = nullptr;
    for (BUFFER_HANDLE* b : { &idle, &held, &in_core }) {
        ASSERT_EQ(DSAllocAndAnnounceBuffer(ds, 64, nullptr, b), GC_ERR_SUCCESS);
    }
    // The queueing order decides the roles: held goes in first and is filled by the first
    // delivery, while in_core keeps waiting. idle is never queued.
    ASSERT_EQ(DSQueueBuffer(ds, held), GC_ERR_SUCCESS);
    ASSERT_EQ(DSQueueBuffer(ds, in_core), GC_ERR_SUCCESS);
    ASSERT_EQ(DSStartAcquisition(ds, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE), GC_ERR_SUCCESS);
    // Lets the fake core complete one buffer, then takes the resulting event and returns the
    // handle of the buffer that was filled.
    const auto next = [&] {
        EXPECT_TRUE(fake->Deliver([](gev::PayloadBuffer& b) { b.complete = true; }));
        EVENT_NEW_BUFFER_DATA data {};
        size_t size = sizeof data;
        EXPECT_EQ(EventGetData(event, &data, &size, 1000), GC_ERR_SUCCESS);
        return data.BufferHandle;
    };
    // An ASSERT, because the loop below means nothing unless held has been delivered and in_core
    // is still queued.
    ASSERT_EQ(next(), held);

    const struct {
        const char* name;
        GC_ERROR (*close)(void*);
    } closes[] = { { "TLClose", TLClose }, { "IFClose", IFClose }, { "DevClose", DevClose }, { "DSClose", DSClose } };
    // Tries all 12 pairs of 4 close functions and 3 buffer states.
    for (const auto& c : closes) {
        for (BUFFER_HANDLE b : { idle, held, in_core }) {
            EXPECT_EQ(c.close(b), GC_ERR_INVALID_HANDLE) << c.name << " of " << b;
        }
    }
    // Each is still the stream's: counted, filled by the core, revoked.
    INFO_DATATYPE type = 0;
    size_t announced = 0, size = sizeof announced;
    EXPECT_EQ(DSGetInfo(ds, STREAM_INFO_NUM_ANNOUNCED, &type, &announced, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(announced, 3u);
    // Had a close taken in_core out of the queue, this delivery could not return it.
    EXPECT_EQ(next(), in_core);
    EXPECT_EQ(DSStopAcquisition(ds, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
    for (BUFFER_HANDLE b : { idle, held, in_core }) {
        EXPECT_EQ(DSRevokeBuffer(ds, b, nullptr, nullptr), GC_ERR_SUCCESS);
    }
    // Any close function still closes any module.
    EXPECT_EQ(TLClose(ds), GC_ERR_SUCCESS);
}

TEST_F(Producer, EventRegistrationPerTypeAndModule)
{
    OpenStream();
    EVENT_HANDLE event = nullptr, second = nullptr;
    ASSERT_EQ(GCRegisterEvent(ds, EVENT_NEW_BUFFER, &event), GC_ERR_SUCCESS);
    EXPECT_EQ(GCRegisterEvent(ds, EVENT_NEW_BUFFER, &second), GC_ERR_RESOURCE_IN_USE);
    // Kinds the module never signals are refused: a wait for them would never end.
    EXPECT_EQ(GCRegisterEvent(iface, EVENT_MODULE, &second), GC_ERR_NOT_IMPLEMENTED);
    EXPECT_EQ(GCRegisterEvent(tl, EVENT_MODULE, &second), GC_ERR_NOT_IMPLEMENTED);
    EXPECT_EQ(EventFlush(event), GC_ERR_SUCCESS);
    // Unregistering a type that was never registered is refused and leaves the new-buffer event
    // alone, as the next line shows.
    EXPECT_EQ(GCUnregisterEvent(ds, EVENT_ERROR), GC_ERR_INVALID_HANDLE);
    EXPECT_EQ(GCUnregisterEvent(ds, EVENT_NEW_BUFFER), GC_ERR_SUCCESS);
    EXPECT_EQ(EventFlush(event), GC_ERR_INVALID_HANDLE);
    EXPECT_EQ(GCRegisterEvent(ds, EVENT_NEW_BUFFER, nullptr), GC_ERR_INVALID_PARAMETER);
    // Success here also shows that the refused null call did not occupy the registration;
    // otherwise this would report the resource in use.
    EXPECT_EQ(GCRegisterEvent(ds, EVENT_NEW_BUFFER, &second), GC_ERR_SUCCESS);
}

} // namespace
} // namespace GenTL::test
