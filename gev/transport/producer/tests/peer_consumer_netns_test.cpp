// Our producer under a GenTL consumer of our own, against aravis' fake camera in a namespace.
#include "genapi_consumer.h"
#include "lyx/sanitizer.h"
#include "peer_consumer_fixture.h"
#include "session_walk.h"

#include <map>
#include <set>

namespace GenTL::consumer::test {
namespace {

using PeerConsumerNetns = PeerConsumer;

// A frame that finds no queued buffer is lost, as with any producer. A loaded machine may hold this process
// off the processor for longer than 8 buffers last at 200 frames a second (40 ms); the socket keeps what
// arrives meanwhile, but the receive thread then drains it faster than the consumer checks frames. So the
// buffers cover such a pause (320 ms), not only the steady rate.
constexpr size_t kPauseBuffers = 64;

TEST_F(PeerConsumerNetns, ReadsTheDescriptionThroughThePortAndKeepsControl)
{
    start_peer();
    with_open_peer([&](GenTLSession& session) {
        // The description is the device's own, read with READMEM at the address the URL names.
        EXPECT_EQ(session.url().rfind("Local:arv-fake-camera.xml;", 0), 0u) << session.url();
        EXPECT_EQ(std::string(feature<GenApi::CStringPtr>(session, "DeviceVendorName")->GetValue().c_str()), "Aravis");
        EXPECT_EQ(std::string(feature<GenApi::CStringPtr>(session, "DeviceID")->GetValue().c_str()), kPeerSerial);
        // Longer than the peer's 3 s heartbeat time-out, which only a CCP read resets.
        EXPECT_TRUE(HoldsControlThroughReads(session, std::chrono::milliseconds(4500)));
        session.close();
    });
}

// As consumers built on GenApi find it: one URL, a C string, and the port named as the description names it.
TEST_F(PeerConsumerNetns, ItsDescriptionLoadsAsGenApiBasedConsumersLoadItAndAFeatureIsWritten)
{
    start_peer();
    with_open_peer([&](GenTLSession& session) {
        std::vector<char> url(256, 'X');
        size_t size = 0;
        ASSERT_EQ(session.cti().GCGetPortURL(session.port(), nullptr, &size), GC_ERR_SUCCESS);
        ASSERT_EQ(session.cti().GCGetPortURL(session.port(), url.data(), &size), GC_ERR_SUCCESS);
        EXPECT_EQ(std::string(url.data()), session.url());
        EXPECT_EQ(size, session.url().size() + 1);
        EXPECT_EQ(url[size], 'X');

        GenTL::test::GenApiDevice device(session.cti(), session.port());
        ASSERT_EQ(device.Load(), "");
        EXPECT_EQ(device.URL(), session.url());
        GenApi::CIntegerPtr width = device.Map()._GetNode("Width");
        ASSERT_TRUE(width.IsValid());
        EXPECT_EQ(width->GetValue(), 512);
        width->SetValue(640);
        EXPECT_EQ(width->GetValue(false, true), 640);
        // The camera holds it: another node map over the same port reads it back.
        EXPECT_EQ(feature<GenApi::CIntegerPtr>(session, "Width")->GetValue(false, true), 640);
        session.close();
    });
}

TEST_F(PeerConsumerNetns, WritesTheImageFormatAndGrabsFramesWithThePeersPattern)
{
    if (lyx::kThreadSanitizer) {
        GTEST_SKIP() << "300 frames at 200 per second without a lost one are more than a thread-sanitized consumer "
                        "keeps up with";
    }
    start_peer();
    with_open_peer([&](GenTLSession& session) {
        auto width = feature<GenApi::CIntegerPtr>(session, "Width");
        auto height = feature<GenApi::CIntegerPtr>(session, "Height");
        auto format = feature<GenApi::CEnumerationPtr>(session, "PixelFormat");
        auto payload = feature<GenApi::CIntegerPtr>(session, "PayloadSize");
        EXPECT_EQ(width->GetValue(), 512);
        EXPECT_EQ(height->GetValue(), 512);
        EXPECT_EQ(std::string(format->ToString().c_str()), "Mono8");
        width->SetValue(640);
        height->SetValue(480);
        format->FromString("Mono16");
        EXPECT_EQ(width->GetValue(false, true), 640);
        EXPECT_EQ(height->GetValue(false, true), 480);
        EXPECT_EQ(std::string(format->ToString().c_str()), "Mono16");
        EXPECT_EQ(payload->GetValue(), 640 * 480 * 2);
        format->FromString("Mono8");
        EXPECT_EQ(payload->GetValue(), 640 * 480);
        feature<GenApi::CFloatPtr>(session, "AcquisitionFrameRate")->SetValue(200.0);

        // Both kinds of buffer: half allocated by the producer, half of our own memory.
        ASSERT_TRUE(session.start(kPauseBuffers, kPauseBuffers / 2)) << session.error();
        std::set<bool> kinds;
        int whole = 0;
        uint64_t previous = 0;
        for (int i = 0; i < 300; ++i) {
            Frame frame;
            ASSERT_EQ(session.next(frame, 3000), GC_ERR_SUCCESS) << "after " << i << " frames";
            EXPECT_FALSE(frame.incomplete) << frame.frame_id;
            EXPECT_TRUE(frame.image_present);
            EXPECT_EQ(frame.width, 640u);
            EXPECT_EQ(frame.height, 480u);
            EXPECT_EQ(frame.pixel_format, kMono8);
            ASSERT_EQ(frame.filled, 640u * 480u);
            if (i > 0) {
                EXPECT_EQ(frame.frame_id, NextBlockId(previous)) << "frames lost for want of a queued buffer";
            }
            previous = frame.frame_id;
            EXPECT_TRUE(ShowsPeerPattern(frame));
            whole += frame.incomplete ? 0 : 1;
            kinds.insert(session.own_memory(frame.data));
        }
        EXPECT_EQ(whole, 300);
        EXPECT_EQ(kinds.size(), 2u) << "frames landed in one kind of buffer only";
        // The stream's answers with the standard's types and sizes.
        const auto stream_value = [&](STREAM_INFO_CMD c, INFO_DATATYPE want) {
            INFO_DATATYPE type = 0;
            uint64_t value = 0;
            size_t size = sizeof value;
            EXPECT_EQ(session.cti().DSGetInfo(session.stream(), c, &type, &value, &size), GC_ERR_SUCCESS) << c;
            EXPECT_EQ(type, want) << c;
            EXPECT_EQ(size, 8u) << c;
            return value;
        };
        EXPECT_EQ(stream_value(STREAM_INFO_NUM_DELIVERED, INFO_DATATYPE_UINT64), 300u);
        EXPECT_EQ(stream_value(STREAM_INFO_NUM_ANNOUNCED, INFO_DATATYPE_SIZET), kPauseBuffers);
        EXPECT_GE(stream_value(STREAM_INFO_NUM_STARTED, INFO_DATATYPE_UINT64), 300u);
        EXPECT_EQ(stream_value(STREAM_INFO_PAYLOAD_SIZE, INFO_DATATYPE_SIZET), 640u * 480u);
        session.close();
        EXPECT_EQ(session.revoked(), kPauseBuffers);
        EXPECT_EQ(session.revoke_failures(), 0u);
        // After the close the peer opens again at once, without waiting for its heartbeat time-out.
        EXPECT_TRUE(session.find(kPeerSerial, 5) && session.open()) << session.error();
    });
}

TEST_F(PeerConsumerNetns, AWholeSessionWalksThroughOnTheSocketPath)
{
    if (lyx::kThreadSanitizer) {
        GTEST_SKIP() << "100 frames at 200 per second without a lost one are more than a thread-sanitized consumer "
                        "keeps up with";
    }
    start_peer();
    if (!peer) {
        return;
    }
    WalkSource source;
    source.serial = kPeerSerial;
    source.width = source.height = 512;
    source.pixel_format = kMono8;
    source.pixels = ShowsPeerPattern;
    source.opened
        = [](GenTLSession& session) { feature<GenApi::CFloatPtr>(session, "AcquisitionFrameRate")->SetValue(200.0); };
    ASSERT_TRUE(ns.run_in(ns.host_ns(), [&] { WalkWholeSession(source, kPauseBuffers, kPauseBuffers / 2); }));
}

TEST_F(PeerConsumerNetns, LosingPacketsNeverDeliversADamagedFrameAsComplete)
{
    start_peer(20);
    with_open_peer([&](GenTLSession& session) {
        // Some 45 packets a frame: at 2 % loss about four frames in ten come through whole.
        feature<GenApi::CIntegerPtr>(session, "Width")->SetValue(256);
        feature<GenApi::CIntegerPtr>(session, "Height")->SetValue(256);
        feature<GenApi::CFloatPtr>(session, "AcquisitionFrameRate")->SetValue(100.0);
        ASSERT_TRUE(session.start(kPauseBuffers)) << session.error();
        int whole = 0, incomplete = 0, timeouts = 0;
        std::set<uint64_t> seen;
        uint64_t first = 0;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (whole + incomplete < 200 && std::chrono::steady_clock::now() < until) {
            Frame frame;
            const GC_ERROR r = session.next(frame, 1000);
            if (r == GC_ERR_TIMEOUT) {
                ++timeouts;
                continue;
            }
            ASSERT_EQ(r, GC_ERR_SUCCESS);
            EXPECT_TRUE(seen.insert(frame.frame_id).second) << "frame " << frame.frame_id << " delivered twice";
            first = seen.size() == 1 ? frame.frame_id : first;
            if (frame.incomplete) {
                ++incomplete;
                continue;
            }
            ++whole;
            EXPECT_EQ(frame.filled, 256u * 256u);
            EXPECT_TRUE(ShowsPeerPattern(frame));
        }
        EXPECT_EQ(whole + incomplete, 200) << "the stream hung: " << timeouts << " waits timed out";
        // No frame is skipped silently: the ids delivered are one unbroken run.
        uint64_t id = first;
        for (int i = 0; i < whole + incomplete; ++i, id = NextBlockId(id)) {
            EXPECT_EQ(seen.count(id), 1u) << "frame " << id << " was neither delivered nor reported incomplete";
        }
        EXPECT_GT(whole, 0);
        EXPECT_GT(incomplete, 0);
        session.close();
    });
}

} // namespace
} // namespace GenTL::consumer::test
