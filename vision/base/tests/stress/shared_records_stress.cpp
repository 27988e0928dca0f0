// One queue and one resource record shared by many threads while others change their settings and names.
#include "variantdata/variantdata.h"
#include "visionbasics/kwo_queue.h"
#include "visionbasics/kwo_resource_ref.h"

#include <array>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <lyx/sanitizer.h>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Work counted per slice of the run: a stall in a slice shows as a zero.
class Windows {
public:
    static constexpr int kCount = 8;
    // ThreadSanitizer's locks hand over far less evenly: a thread among seven on one lock can wait a slice of 100 ms.
    static constexpr auto kWidth = lyx::kThreadSanitizer ? 400ms : 100ms;

    Windows()
        : start_(Clock::now())
    {
    }
    bool running() const { return Clock::now() - start_ < kCount * kWidth; }
    void count()
    {
        const auto slice = (Clock::now() - start_) / kWidth;
        if (slice >= 0 && slice < kCount)
            counts_[static_cast<size_t>(slice)].fetch_add(1, std::memory_order_relaxed);
    }
    long at(int i) const { return counts_[static_cast<size_t>(i)].load(); }

    // Both kinds of work go on in every window. A window in which neither moved is the whole process
    // paused by a busy machine, which is let pass as long as the work resumes and the last window has both.
    static void expectBothFlow(const Windows& a, const char* aName, const Windows& b, const char* bName)
    {
        int paused = 0;
        for (int i = 0; i < kCount; ++i) {
            if (a.at(i) == 0 && b.at(i) == 0 && i + 1 < kCount) {
                ++paused;
                continue;
            }
            EXPECT_GT(a.at(i), 0) << aName << " stalled in window " << i << " while " << bName << " went on";
            EXPECT_GT(b.at(i), 0) << bName << " stalled in window " << i << " while " << aName << " went on";
        }
        EXPECT_LE(paused, kCount / 2) << "the work stood still in most windows";
    }

private:
    Clock::time_point start_;
    std::array<std::atomic<long>, kCount> counts_ {};
};

TEST(SharedQueue, SettingsChangeWhileItemsFlow)
{
    KwoQueue q(1);
    Windows pops, changes;
    std::atomic<long> strange { 0 };
    std::vector<std::thread> threads;
    for (int p = 0; p < 3; ++p)
        threads.emplace_back([&, p] {
            for (int i = 0; pops.running(); ++i) {
                KwoVariant v(p * 1000000 + i % 1000000);
                KwoString tag(std::to_string(i).c_str());
                q.push(v, tag);
            }
        });
    for (int c = 0; c < 3; ++c)
        threads.emplace_back([&] {
            KwoVariant v;
            KwoString tag;
            while (pops.running()) {
                if (!q.pop(&v, 1, tag))
                    continue;
                int n = -1;
                if (!v.toInt(&n) || n < 0 || tag.isEmpty())
                    ++strange;
                pops.count();
            }
        });
    threads.emplace_back([&] {
        for (int i = 0; changes.running(); ++i) {
            q.setMaxLength(i % 7 - 1);
            q.setStrategyForPush(static_cast<KwoQueue::StrategyForPush>(i % 4));
            q.setName(KwoString(std::to_string(i).c_str()));
            q.setID(KwoString(std::to_string(-i).c_str()));
            q.setDescription(KwoString(std::string(static_cast<size_t>(i % 40), 'd').c_str()));
            q.setStrategyForStop(KwoQueuePrivate::StopAtOnce);
            // Long enough at times for the consumers to find items.
            q.setMaxLength(1000);
            q.setStrategyForPush(KwoQueuePrivate::DropOldest);
            changes.count();
        }
    });
    threads.emplace_back([&] {
        KwoVariant v;
        while (changes.running()) {
            if (q.maxLength() > 1000 || q.strategyForPush() > 3 || q.name().size() > 12 || q.id().size() > 38
                || q.description().size() >= 40)
                ++strange;
            q.queryElement(0, &v);
            q.length();
        }
    });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(strange.load(), 0);
    Windows::expectBothFlow(pops, "pops", changes, "setting changes");
}

TEST(SharedResourceRecord, BindingsAndNamesChangeWhileRead)
{
    KwoResourceRef ref;
    KwoResourceRefPrivate* record = ref.d_ptr();
    static int objects[2] = {};
    Windows reads, writes;
    std::atomic<long> strange { 0 };
    std::vector<std::thread> threads;
    threads.emplace_back([&] {
        for (int i = 0; writes.running(); ++i) {
            KwoString text(std::to_string(i).c_str());
            record->setID(text);
            record->setName(text);
            if (i % 2 == 0)
                record->setQueue(reinterpret_cast<KwoQueue*>(&objects[i % 2]));
            else
                record->setCamera(reinterpret_cast<KwoCamera*>(&objects[i % 2]));
            record->setValid(i % 3 != 0);
            KwoResourceRefPrivate copy;
            copy = *record;
            *record = copy;
            writes.count();
        }
    });
    for (int r = 0; r < 3; ++r)
        threads.emplace_back([&, handle = ref]() {
            while (reads.running()) {
                const KwoString id = handle.id();
                const KwoString name = handle.name();
                void* queue = handle.toQueue();
                void* camera = handle.toCamera();
                if (id.isEmpty() || id.size() > 38 || name.size() > 12 || (queue != nullptr && queue != &objects[0])
                    || (camera != nullptr && camera != &objects[1]) || handle.type() < 0)
                    ++strange;
                handle.isValid();
                reads.count();
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(strange.load(), 0);
    Windows::expectBothFlow(reads, "reads", writes, "writes");
}

} // namespace
