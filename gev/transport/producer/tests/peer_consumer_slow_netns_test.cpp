// Our producer keeps control of aravis' fake camera through half a minute of feature reads.
#include "peer_consumer_fixture.h"

namespace GenTL::consumer::test {
namespace {

using PeerConsumerSlowNetns = PeerConsumer;

TEST_F(PeerConsumerSlowNetns, HoldsControlThroughThirtySecondsOfFeatureReads)
{
    start_peer();
    with_open_peer([&](GenTLSession& session) {
        EXPECT_TRUE(HoldsControlThroughReads(session, std::chrono::seconds(30)));
        session.close();
    });
}

} // namespace
} // namespace GenTL::consumer::test
