// Camera contexts: grab start settings, delivery order from the filling list, queue rules and the grab call.
#include "engine_fixture.h"

#include <mutex>
#include <thread>
#include <vector>

namespace gevfilter::test {
namespace {

constexpr uint64_t kPayload = 2000; // two payload packets of 1000 bytes at packet size 1036
constexpr uint32_t kPacket = 1036;

class Context : public EngineTest {
protected:
    _cam_* grabbing(int buffers, _grab_param_ p)
    {
        _cam_* c = camera(buffers, kPayload);
        c->param = p;
        EXPECT_EQ(cam_start(c), 0);
        return c;
    }
    _cam_* grabbing(int buffers) { return grabbing(buffers, param(kPayload, kPacket)); }
    static void finish(uint64_t bid)
    {
        receive(payload(bid, 1, 1000));
        receive(payload(bid, 2, 1000));
        receive(trailer(bid, 3));
    }
};

TEST_F(Context, StartDerivesLimitsAndIntervals)
{
    // A client's "no limit" and "never" become the engine's bounds, and so do values beyond them.
    const struct {
        int buffers;
        uint32_t blf, ovd, rrsi, rsti, rrsmax;
        uint32_t want_blf, want_ovd, want_rrsi, want_rsti, want_rrsmax;
    } cases[] = {
        { 4, 0xFFFFFFFFu, 1, 0, 3, 5, 2, 30, 5, 10, 5 },
        { 4, 7, 29, 20, 40, 1, 3, 30, 20, 40, 1 },
        { 4, 0, 0, 5, 10, 0, 0, kMaxOverdueMs, 5, 10, kMaxResendAttempts },
        { 1, 0xFFFFFFFFu, 3000, 6, 11, kMaxResendAttempts, 0, 3000, 6, 11, kMaxResendAttempts },
        { 4, 1, kMaxOverdueMs, 20, 40, kMaxResendAttempts + 1, 1, kMaxOverdueMs, 20, 40, kMaxResendAttempts },
        { 4, 1, kMaxOverdueMs + 1, 20, 40, 0xFFFFFFFFu, 1, kMaxOverdueMs, 20, 40, kMaxResendAttempts },
        { 4, 1, 0xFFFFFFFFu, 20, 40, 0, 1, kMaxOverdueMs, 20, 40, kMaxResendAttempts },
    };
    for (const auto& k : cases) {
        _grab_param_ p = param(kPayload, kPacket);
        p.blf = k.blf;
        p.ovd = k.ovd;
        p.rrsi = k.rrsi;
        p.rsti = k.rsti;
        p.rrsmax = k.rrsmax;
        _cam_* c = grabbing(k.buffers, p);
        EXPECT_EQ(c->blf, k.want_blf) << k.blf;
        EXPECT_EQ(c->ovd, k.want_ovd) << k.ovd;
        EXPECT_EQ(c->rrsi, k.want_rrsi);
        EXPECT_EQ(c->rsti, k.want_rsti);
        EXPECT_EQ(c->rrsmax, k.want_rrsmax) << k.rrsmax;
        EXPECT_EQ(cam_start(c), -1); // already grabbing
        EXPECT_EQ(cam_stop(c), 0);
        EXPECT_EQ(cam_stop(c), -1);
        EXPECT_EQ(cam_start(c), -1); // every buffer served its grab
        EXPECT_TRUE(logged("start grab error: no buf."));
    }
}

TEST_F(Context, InOrderDeliveryHoldsANewerFrameUntilTheOlderEnds)
{
    _cam_* c = grabbing(4);
    receive(leader(1));
    receive(leader(2));
    finish(2);
    EXPECT_EQ(c->filled_count, 0u);
    finish(1);
    _buf_* first = cam_read(c);
    _buf_* second = cam_read(c);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(block(first), 1u);
    EXPECT_EQ(block(second), 2u);
    EXPECT_EQ(result(first), kFrameOk);
    EXPECT_EQ(result(second), kFrameOk);
    EXPECT_EQ(first->header[512 + 1500], static_cast<uint8_t>(2 * 7 + 500)); // packet 2 at offset 1000
    EXPECT_EQ(cam_read(c), nullptr); // timeout 0: no wait
}

TEST_F(Context, AnErrorDeliversOlderFramesAsFollowFinish)
{
    _grab_param_ p = param(kPayload, kPacket);
    p.blf = 7;
    _cam_* c = grabbing(4, p);
    receive(leader(1));
    receive(leader(2));
    receive(leader(3));
    receive(gvsp(3, 3, 1, {}, 0x800C));
    const uint32_t expected[][2] = { { 1, kFrameFollowFinish }, { 2, kFrameFollowFinish }, { 3, 10 } };
    for (const auto& e : expected) {
        _buf_* b = cam_read(c);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(block(b), e[0]);
        EXPECT_EQ(result(b), e[1]);
    }
    EXPECT_TRUE(logged("frame NG: UNAVAILABLE, bid:3"));
}

TEST_F(Context, CleanModesReturnFilledBuffersToTheBlankQueue)
{
    _grab_param_ p = param(kPayload, kPacket);
    p.cws = 0;
    _cam_* c = grabbing(6, p);
    for (uint64_t bid = 1; bid <= 5; ++bid) {
        receive(leader(bid));
        finish(bid);
    }
    ASSERT_EQ(c->filled_count, 5u);
    EXPECT_EQ(cam_filled_queue_clean(c, 0), -1);
    EXPECT_EQ(cam_filled_queue_clean(c, 4), -1);
    EXPECT_EQ(cam_filled_queue_clean(c, 3), 0);
    EXPECT_EQ(c->filled_count, 1u);
    EXPECT_EQ(zub_fifo_len(&c->blank) / sizeof(_buf_*), 5u);
    EXPECT_EQ(block(cam_read(c)), 5u); // the newest stayed
    receive(leader(6)); // still filling: mode 1 delivers it first
    EXPECT_EQ(cam_filled_queue_clean(c, 1), 0);
    EXPECT_EQ(c->filled_count, 0u);
}

TEST_F(Context, OnlyABufferTheClientHoldsMayBeQueued)
{
    _cam_* c = camera(3, kPayload);
    _buf_* idle = of_first(c);
    EXPECT_EQ(cam_client_queue_buf(c, idle->handle), 0); // before the grab: the start queues it anyway
    c->param = param(kPayload, kPacket);
    ASSERT_EQ(cam_start(c), 0);
    EXPECT_EQ(cam_client_queue_buf(c, idle->handle), -1); // blank already: two frames would share it
    receive(leader(1));
    EXPECT_EQ(idle->state, BufState::Filling);
    EXPECT_EQ(cam_client_queue_buf(c, idle->handle), -1);
    finish(1);
    EXPECT_EQ(cam_client_queue_buf(c, idle->handle), -1); // filled, not yet handed out
    _buf_* held = cam_read(c);
    ASSERT_EQ(held, idle);
    EXPECT_EQ(cam_client_queue_buf(c, held->handle), 0);
    EXPECT_EQ(cam_client_queue_buf(c, held->handle), -1);
    EXPECT_EQ(cam_client_queue_buf(c, 0xBAD), -1);
    EXPECT_EQ(zub_fifo_len(&c->blank) / sizeof(_buf_*), 3u);
}

// Handles that share a slot of the lookup table, and buffers released, are found (or not) as by a walk of them all.
TEST_F(Context, EveryBufferIsFoundByItsHandleAndAReleasedOneNoLonger)
{
    _cam_* c = camera(70, 4096); // handles 1 to 70: 5 and 69 share a slot
    std::vector<_buf_*> all;
    for (_zub_list_head_* l = c->buffers.next; l != &c->buffers; l = l->next) {
        all.push_back(reinterpret_cast<_buf_*>(reinterpret_cast<uint8_t*>(l) - offsetof(_buf_, all_link)));
    }
    ASSERT_EQ(all.size(), 70u);
    for (_buf_* b : all) {
        EXPECT_EQ(cam_find_buf(c, b->handle), b) << b->handle;
    }
    EXPECT_EQ(cam_find_buf(c, 0xBAD), nullptr);
    EXPECT_EQ(cam_find_buf(c, 71), nullptr);
    ASSERT_EQ(all[68]->handle, 69u);
    ASSERT_EQ(cam_release_buf(c, all[68]), 0);
    EXPECT_EQ(cam_find_buf(c, 69), nullptr);
    EXPECT_EQ(cam_find_buf(c, 5), all[4]);
    ASSERT_EQ(cam_release_buf(c, all[4]), 0);
    EXPECT_EQ(cam_find_buf(c, 5), nullptr);
    _buf_* added = add_buffer(c, 4096); // handle 71: a slot of its own again
    EXPECT_EQ(cam_find_buf(c, 71), added);
    EXPECT_EQ(cam_find_buf(c, 7), all[6]);
}

TEST_F(Context, AStopEndsAWaitingGrab)
{
    _grab_param_ p = param(kPayload, kPacket);
    p.grabTimeout = 60000;
    _cam_* c = grabbing(2, p);
    _buf_* got = reinterpret_cast<_buf_*>(1);
    std::thread grabber([&] { got = cam_read(c); });
    EXPECT_EQ(cam_stop(c), 0);
    grabber.join();
    EXPECT_EQ(got, nullptr);
    EXPECT_EQ(cam_read(c), nullptr); // idle
}

TEST_F(Context, DeletingABufferWhileGrabbingIsRefused)
{
    _cam_* c = grabbing(2);
    _buf_* b = of_first(c);
    EXPECT_EQ(biz_del_buf(c, b->handle), -1);
    EXPECT_EQ(c->buffer_count, 2u);
    cam_stop(c);
    EXPECT_EQ(biz_del_buf(c, b->handle), 0);
    EXPECT_EQ(c->buffer_count, 1u);
}

// Asked between the steps of a payload fill: records whether the context's lock was free, and says whether to go on.
struct FillWatch {
    _cam_* cam = nullptr;
    int steps = 0, lock_free = 0, go_on_for = 1 << 30;
    static bool ask(void* self)
    {
        auto* w = static_cast<FillWatch*>(self);
        auto* lock = static_cast<std::mutex*>(w->cam->lock.lock);
        if (lock->try_lock()) {
            lock->unlock();
            ++w->lock_free;
        }
        return ++w->steps <= w->go_on_for;
    }
};

// A large fill used to run under the context's lock, which the packet path of every camera waits for, and went
// on after its client had left.
TEST_F(Context, PayloadFillsRunOutsideTheLockAndStopWhenTheClientHasGone)
{
    constexpr uint64_t kLarge = 40u << 20; // three steps of the fill
    _cam_* c = camera(1, kLarge);
    FillWatch watch { c };
    c->keep_on = FillWatch::ask;
    c->keep_on_context = &watch;
    c->param = param(kLarge, kPacket);
    c->param.refreshPayload = 1;
    c->param.refreshVal = 0x77;
    ASSERT_EQ(cam_start(c), 0);
    _buf_* b = of_first(c);
    EXPECT_EQ(watch.steps, 3);
    EXPECT_EQ(watch.lock_free, 3);
    EXPECT_EQ(b->header[512], 0x77);
    EXPECT_EQ(b->header[512 + kLarge - 1], 0x77);

    // Filled, handed out, queued again: refilled outside the lock too.
    receive(leader(1));
    receive(trailer(1, kLarge / 1000 + 1));
    cam_blf_limit_size(c, 0);
    ASSERT_EQ(cam_read(c), b);
    b->header[512] = 0;
    watch.steps = watch.lock_free = 0;
    EXPECT_EQ(cam_client_queue_buf(c, b->handle), 0);
    EXPECT_EQ(watch.lock_free, 3);
    EXPECT_EQ(b->header[512], 0x77);
    EXPECT_EQ(b->state, BufState::Blank);
    cam_stop(c);

    // The client goes during the fill of a grab start: the rest is not filled and the grab does not start.
    _cam_* gone = camera(2, kLarge);
    FillWatch leaving { gone };
    leaving.go_on_for = 2;
    gone->keep_on = FillWatch::ask;
    gone->keep_on_context = &leaving;
    gone->param = c->param;
    EXPECT_EQ(cam_start(gone), -1);
    EXPECT_EQ(leaving.steps, 3);
    EXPECT_EQ(gone->grabbing, 0u);
}

} // namespace
} // namespace gevfilter::test

namespace gevfilter::test {
namespace {

// A member's context that starts and stops in a loop writes its start and stop lines within its cap, and the count of
// lines left out at most once a second; root's context keeps every start and stop line.
TEST_F(Context, AMembersStartAndStopLinesCountInItsCap)
{
    for (const bool member : { true, false }) {
        g_log.clear();
        _cam_* c = camera(0, kPayload);
        c->pooled = member;
        c->param = param(kPayload, kPacket);
        constexpr int kRounds = 400;
        for (int i = 0; i < kRounds; ++i) {
            if (i % 100 == 0) {
                advance(1000); // four seconds of the clock in all
            }
            add_buffer(c, kPayload); // a buffer serves one grab
            ASSERT_EQ(cam_start(c), 0);
            ASSERT_EQ(cam_stop(c), 0);
        }
        int lines = 0, counts = 0;
        for (const auto& line : g_log) {
            lines += line.find("start grab") != std::string::npos || line.find("stop grab") != std::string::npos;
            counts += line.find("log lines left out") != std::string::npos;
        }
        if (member) {
            EXPECT_LE(lines, 4 * static_cast<int>(kLogLinesPerSecond));
            EXPECT_LE(counts, 4);
        } else {
            EXPECT_EQ(lines, 2 * kRounds);
            EXPECT_EQ(counts, 0);
        }
    }
}

} // namespace
} // namespace gevfilter::test
