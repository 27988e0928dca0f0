// Test set-up for aravis' fake camera: started in a namespace pair's device side once it can be, else skipped.
#pragma once

#include "gevsim/independent_peer.h"
#include "gevsim/netns.h"

#include <gtest/gtest.h>
#include <memory>

namespace gev::test {

// Starts the peer and waits for its first discovery answer. Skips the test where the program or the
// namespaces are missing; `peer` stays null then and after a failure.
inline void StartPeerOrSkip(const NetnsPair& ns, std::unique_ptr<IndependentPeer>& peer, unsigned loss_per_thousand = 0)
{
    if (!IndependentPeer::available()) {
        GTEST_SKIP() << IndependentPeer::kProgram << " is not installed (package aravis-tools)";
    }
    if (!ns.ok()) {
        GTEST_SKIP() << "network namespace test skipped: " << ns.error();
    }
    auto started = std::make_unique<IndependentPeer>(ns.device_ns(), ns.device_if(), loss_per_thousand);
    ASSERT_TRUE(started->ok()) << started->error();
    ASSERT_EQ(DiscoverPeer(ns).size(), 1u) << "the peer never answered a discovery";
    peer = std::move(started);
}

} // namespace gev::test
