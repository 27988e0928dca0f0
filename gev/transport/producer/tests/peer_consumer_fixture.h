// aravis' fake camera in the device namespace, and our GenTL consumer on the host side that sees only the link to it.
#pragma once

#include "gentl_session.h"
#include "gevsim/peer_fixture.h"

#include <GenApi/GenApi.h>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace GenTL::consumer::test {

inline constexpr const char* kPeerSerial = gev::test::IndependentPeer::kSerial;
inline constexpr uint64_t kMono8 = 0x01080001;

class PeerConsumer : public ::testing::Test {
protected:
    // Starts the peer; `loss_per_thousand` of its stream packets are dropped and never resent.
    void start_peer(unsigned loss_per_thousand = 0) { gev::test::StartPeerOrSkip(ns, peer, loss_per_thousand); }
    // Runs `fn` on the host side with the peer found and opened through the producer; nothing when the
    // peer was skipped or did not start.
    void with_open_peer(const std::function<void(GenTLSession&)>& fn)
    {
        if (!peer) {
            return;
        }
        ASSERT_TRUE(ns.run_in(ns.host_ns(), [&] {
            GenTLSession session(PRODUCER_LIBRARY);
            ASSERT_TRUE(session.ok()) << session.error();
            // The peer needs a moment to bind: the lists are updated until it answers, bounded.
            ASSERT_TRUE(session.find(kPeerSerial, 20)) << session.error();
            ASSERT_TRUE(session.open()) << session.error();
            fn(session);
        }));
    }
    void TearDown() override { peer.reset(); }

    gev::test::NetnsPair ns;
    std::unique_ptr<gev::test::IndependentPeer> peer;
};

template <typename Ptr> Ptr feature(GenTLSession& session, const char* name)
{
    Ptr node = session.features().GetNode(name);
    EXPECT_TRUE(node.IsValid()) << name;
    return node;
}

// Stream block ids are 16 bits wide and skip 0 when they wrap; the peer starts just below the wrap.
inline uint64_t NextBlockId(uint64_t id)
{
    return id >= 0xFFFF ? 1 : id + 1;
}

// The peer's Mono8 pattern at gain 0 and 10 ms exposure: pixel (x, y) of frame n is (x + y + n) % 255.
inline ::testing::AssertionResult ShowsPeerPattern(const Frame& frame)
{
    const uint64_t n = frame.frame_id;
    for (size_t y = 0; y < frame.height; ++y) {
        for (size_t x = 0; x < frame.width; ++x) {
            const unsigned expected = static_cast<unsigned>((x + y + n) % 255);
            const unsigned got = frame.data[y * frame.width + x];
            if (got != expected) {
                return ::testing::AssertionFailure() << "frame " << n << " pixel (" << x << ", " << y << ") is " << got
                                                     << ", the peer sends " << expected;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// Feature reads past the cache for `period`, then true while the device still names us its controller.
inline bool HoldsControlThroughReads(GenTLSession& session, std::chrono::milliseconds period)
{
    GenApi::CIntegerPtr exposure_raw = session.features().GetNode("ExposureTimeAbsRegister");
    GenApi::CIntegerPtr width = session.features().GetNode("Width");
    if (!exposure_raw.IsValid() || !width.IsValid()) {
        return false;
    }
    const auto until = std::chrono::steady_clock::now() + period;
    while (std::chrono::steady_clock::now() < until) {
        exposure_raw->GetValue(false, true);
        width->GetValue(false, true);
    }
    // Control channel privilege register: bit 0 exclusive, bit 1 control.
    uint8_t ccp[4] = {};
    size_t size = sizeof ccp;
    return session.cti().GCReadPort(session.port(), 0x0A00, ccp, &size) == GC_ERR_SUCCESS && (ccp[3] & 3u) != 0;
}

} // namespace GenTL::consumer::test
