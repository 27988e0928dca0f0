// gevgrabtest: lists cameras, opens one, sizes packets, streams into eight buffers and prints every frame.
#include "device_text.h"
#include "gev/address.h"
#include "gev/byte_order.h"
#include "gev/device.h"
#include "gev/discovery.h"
#include "gev/log.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <iostream>
#include <list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// The program is a console loop that finds cameras and takes one through a whole streaming run.
// Control nests: main calls TestDiscovery, which passes the chosen entry to TestDevice, then
// TestDevOpen opens it, sizes and queues the buffers, and TestDevGrab streams. While streaming, a
// second thread repeats TestGrab2 and the first thread waits for 'q' on standard input. The two
// share the device, a stop flag and one GrabStats. Buffers stay owned by TestDevOpen throughout
// and circulate between device and grabber thread by pointer.
const gev::Global_Test banner;

// The fixed test settings; the last five are carried for the camera model the tool was made for.
struct CamXmlParam {
    // The span 9156 - 220 = 8936 is 2234 steps of 4, so both limits lie on the step grid.
    uint32_t min_packet = 220;
    uint32_t max_packet = 9156;
    uint32_t packet_step = 4;
    uint32_t payload_register = 0x31900;
    uint32_t start_register = 0x30804;
    uint32_t stop_register = 0x30808;
    // Divisor in TestGrab2, so it must not be 0. With 10, good frames would print only when the
    // grab count is 10, 20 and so on, while bad frames print regardless.
    uint32_t print_interval = 1;
    uint32_t unused[5] = { 0x30840, 0x308d8, 7, 0x30880, 6 };
};
const CamXmlParam kParam;
constexpr int kBuffers = 8;
// The grabber thread looks at the stop flag between grabs only, so a longer wait here can also
// lengthen the join in TestDevGrab.
constexpr unsigned kGrabTimeoutMs = 2000;

// One character from standard input, white space skipped; 'q' at the end of input.
char read_choice()
{
    char c = 0;
    // Each loop that reads a choice leaves on 'q', so a closed input ends the program step by step
    // instead of spinning.
    return std::cin >> c ? c : 'q';
}

std::string text(const char* field, size_t size)
{
    return gevutil::printable_text(field, size);
}

uint64_t micros_now()
{
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<microseconds>(system_clock::now().time_since_epoch()).count());
}

struct GrabStats {
    // The grabber thread writes these and TestDevGrab prints them. A timeout raises grabs alone:
    // 10 grabs with 7 good and 1 failed mean 2 timeouts.
    std::atomic<uint64_t> grabs { 0 }, good { 0 }, failed { 0 }, packets { 0 };
    // Touched by the grabber thread only, hence plain integers. The minimum starts at the largest
    // value so that the first wait replaces it.
    uint64_t min_wait_us = UINT64_MAX, max_wait_us = 0;
};

// Prints one line per frame and must run before the buffer is queued again, because it reads the
// header fields and the data in place.
void ShowGrabResult2(const gev::PayloadBuffer& b, GrabStats& s, uint64_t wait_us)
{
    std::cout << "count(" << s.grabs << "," << s.failed << "); bId:" << b.block_id;
    // Any one of the three signs is enough to treat the frame as carrying chunks.
    const bool chunks = b.chunk_layout_id != 0 || b.payload_type == 0x4000 || b.chunk_payload_length != 0;
    if (!chunks) {
        std::cout << "; data: " << b.buffer << "; acqc:" << wait_us / 1000 << "(" << s.min_wait_us / 1000 << ","
                  << s.max_wait_us / 1000 << ")";
    } else {
        std::cout << "; acqc:" << wait_us / 1000;
    }
    std::cout << "; gspc:" << (b.last_packet_time - b.first_packet_time) / 1000 << "; w: " << b.size_x
              << "; h: " << b.size_y << "; ps: " << b.data_bytes_per_packet << "; rrs: " << b.packets_requested
              << "; err: " << gev::buffer_result_text(b.result) << "[" << b.leader_packets << ","
              << b.payload_packets_received << "(" << b.payload_packets_copied << ")," << b.trailer_packets;
    if (!chunks) {
        std::cout << "]" << std::endl;
        return;
    }
    std::cout << "] ";
    // The chunk list is read backwards from its end, which may not have arrived in a partly filled
    // buffer, so the line stops here.
    if (b.payload_bytes_received < b.size) {
        std::cout << std::endl;
        return;
    }
    // The walk below indexes the data with this length, so it must fit both the bytes received and
    // the buffer itself.
    if (b.chunk_payload_length > b.payload_bytes_received || b.chunk_payload_length > b.size) {
        std::cout << "  ***chunkDataPayloadLength Overflow!" << std::endl;
        return;
    }
    // Chunks end with their big-endian identifier and length; walk them from the end.
    const auto* data = static_cast<const uint8_t*>(b.buffer);
    uint64_t end = b.chunk_payload_length;
    std::cout << "[";
    // Each chunk ends in 8 bytes of identifier and length, so 8 bytes or fewer cannot hold a chunk
    // with data. With end 108 and a length of 20, the next end is 108 - 28 = 80. The last chunk is
    // therefore listed first.
    while (end >= 9) {
        const uint32_t length = gev::get_be32(data + end - 4);
        // Keeps the unsigned end from wrapping below zero: at end 30 a length of 22 is accepted
        // and leaves 0, while 23 stops the walk.
        if (length > end - 8) {
            break;
        }
        std::cout << length << ", ";
        end -= 8 + length;
    }
    std::cout << "] " << std::endl;
}

void TestGrab2(gev::IDevice* device, GrabStats& s)
{
    ++s.grabs;
    gev::PayloadBuffer* b = nullptr;
    const uint64_t start = micros_now();
    const bool got = device->GetFilledBuffer(&b, kGrabTimeoutMs);
    const uint64_t wait_us = micros_now() - start;
    // Updated before the result is checked, so waits that timed out count in both extremes.
    s.min_wait_us = std::min(s.min_wait_us, wait_us);
    s.max_wait_us = std::max(s.max_wait_us, wait_us);
    if (!got || b == nullptr) {
        std::cout << "Grab Error: Overtime!" << wait_us << std::endl;
        return;
    }
    s.packets += b->payload_packets_copied;
    // A frame without width or height counts as failed even if it is marked complete.
    const bool bad = !b->complete || b->size_x == 0 || b->size_y == 0;
    if (bad) {
        ++s.failed;
        ShowGrabResult2(*b, s, wait_us);
    } else {
        ++s.good;
        if (s.grabs % kParam.print_interval == 0) {
            ShowGrabResult2(*b, s, wait_us);
        }
    }
    // Good and bad frames both go back, otherwise the pool of eight would shrink with each one
    // kept. The buffer may be refilled from here on, so nothing may read it afterwards.
    device->QueueFreeBuffer(b);
}

// Runs fn on the calling thread and returns the elapsed microseconds.
template <typename Fn> uint64_t timed(Fn fn)
{
    const uint64_t start = micros_now();
    fn();
    return micros_now() - start;
}

void TestDevGrab(gev::IDevice* device)
{
    if (device->OpenStream() != 0) {
        std::cout << "OpenStream error!" << std::endl;
        return;
    }
    if (device->StartStream() != 0) {
        std::cout << "StartStream error!" << std::endl;
        return;
    }
    // Written after the stream has been opened and started, so that the receiving side is set up
    // before the camera is told to send.
    if (device->WriteRegister(kParam.start_register, 1) != 0) {
        std::cout << "Start Acq error!" << std::endl;
        return;
    }
    GrabStats stats;
    std::atomic<bool> stop { false };
    // The thread uses stats and stop by reference, so it has to be joined before this function
    // returns.
    std::thread grabber([&] {
        while (!stop && device->IsOpen()) {
            TestGrab2(device, stats);
        }
    });
    // Blocks the calling thread until 'q' or the end of input; other characters are swallowed.
    while (read_choice() != 'q') { }
    stop = true;
    const uint64_t write_us = timed([&] { device->WriteRegister(kParam.stop_register, 0); });
    const uint64_t stop_us = timed([&] { device->StopStream(); });
    // Joined before CloseStream, so that no GetFilledBuffer call is running while the stream is
    // closed, and the totals printed below are final.
    const uint64_t join_us = timed([&] { grabber.join(); });
    const uint64_t close_us = timed([&] { device->CloseStream(); });
    std::cout << "Grab:" << stats.grabs << "; OK:" << stats.good << "; ERR:" << stats.failed
              << "; pksCnt:" << stats.packets << "; trc:" << 0 << std::endl;
    std::cout << "*** WriteRegisterSafety:" << write_us << "; StopStreamSafety:" << stop_us
              << "; GrabThread:" << join_us << "; CloseStreamSafety:" << close_us << std::endl;
}

void TestDevOpen(gev::IDevice* device)
{
    if (device->Open(gev::kAccessExclusive) != 0) {
        std::cout << "Open Failed. " << std::endl;
        return;
    }
    // The core prints lines of its own meanwhile: each of ours is written once it is complete.
    const int packet_search
        = device->FindAndSetMaxPacketSize(kParam.min_packet, kParam.max_packet, kParam.packet_step, 60);
    // The result is only printed; the test goes on whatever the search returned.
    std::cout << "FindMaxPacketSizeSafety: " << packet_search << std::endl;
    unsigned payload = 0;
    if (device->ReadRegister(kParam.payload_register, payload) != 0) {
        std::cout << "read payload error!!!" << std::endl;
        device->Close();
        return;
    }
    std::cout << "payload size: " << payload << std::endl;
    // Owns the buffer objects. The device holds raw pointers to them, which stay valid when the
    // vector grows because only the unique_ptrs move.
    std::vector<std::unique_ptr<gev::PayloadBuffer>> buffers;
    bool allocated = true;
    for (int i = 0; i < kBuffers && allocated; ++i) {
        auto b = std::make_unique<gev::PayloadBuffer>();
        b->size = payload;
        // A buffer whose allocation fails never enters the list, so the release loop skips it. One
        // that fails to queue is already in the list and is released.
        if (!device->AllocateBuffer(b.get())) {
            allocated = false;
            break;
        }
        buffers.push_back(std::move(b));
        allocated = device->QueueFreeBuffer(buffers.back().get());
    }
    if (allocated) {
        std::cout << "allocate bufs:" << buffers.size() << std::endl;
        TestDevGrab(device);
    }
    // Buffers are released while the device is still open, and before the vector destroys the
    // objects.
    for (auto& b : buffers) {
        device->ReleaseBuffer(b.get());
    }
    device->Close();
}

// The parameter refers to an element of the list in TestDiscovery, which outlives this call.
// Release follows TestDevOpen whether or not the device could be opened.
void TestDevice(gev::DeviceParam& param)
{
    std::cout << "TestDevice" << std::endl;
    gev::IDevice* device = gev::createDevice(&param);
    if (device == nullptr) {
        std::cout << "CreateDevice Failed!" << std::endl;
        return;
    }
    TestDevOpen(device);
    device->Release();
}

void showDevs(const std::list<gev::DeviceParam>& devices)
{
    if (devices.empty()) {
        std::cout << "No Device!" << std::endl;
        return;
    }
    int n = 0;
    for (const auto& d : devices) {
        std::cout << "id:" << ++n << "; ip:" << gev::i4tos(d.device_ip) << "; adapterIp:" << gev::i4tos(d.adapter_ip)
                  << "; model:" << text(d.model, sizeof d.model)
                  << "; vendor:" << text(d.manufacturer, sizeof d.manufacturer)
                  << "; version:" << text(d.version, sizeof d.version) << "; sn:" << text(d.serial, sizeof d.serial)
                  << "; mac:";
        for (int i = 0; i < 6; ++i) {
            // The conversion makes the bytes print as numbers, in decimal: 0x1a appears as 26.
            std::cout << (i ? ":" : "") << unsigned { d.mac[i] };
        }
        std::cout << "; subnet:" << gev::i4tos(d.device_mask) << "; gateway:" << gev::i4tos(d.device_gateway)
                  << "; adapterName:" << text(d.adapter_name, sizeof d.adapter_name)
                  << "; adapterMask:" << gev::i4tos(d.adapter_mask) << "; status:" << unsigned { d.status }
                  << std::endl;
    }
}

void TestDiscovery()
{
    std::list<gev::DeviceParam> devices;
    const int result = gev::discovery(&devices, 1000, true);
    if (result < 0) {
        std::cout << "discovery Error: " << result << std::endl;
        return;
    }
    showDevs(devices);
    // An empty list skips the prompt altogether; an unusable choice asks again.
    while (!devices.empty()) {
        std::cout << "Select Device: " << std::flush;
        const char c = read_choice();
        if (c == 'q') {
            return;
        }
        // One character is read, so only the first nine entries can be chosen. With two devices
        // '3' is refused, and '2' selects offset 1 in the list.
        if (c >= '1' && c <= '9' && static_cast<size_t>(c - '0') <= devices.size()) {
            TestDevice(*std::next(devices.begin(), c - '1'));
            return;
        }
    }
}

} // namespace

int main()
{
    std::cout << "IsDriverInstalled: " << (gev::isDriverInstalled() ? 1 : 0) << std::endl;
    for (;;) {
        std::cout << "Please input 'd' to discovery, 'q' to quit: " << std::flush;
        const char c = read_choice();
        if (c == 'q') {
            return 0;
        }
        if (c == 'd') {
            TestDiscovery();
        }
        std::cout << std::endl;
    }
}
