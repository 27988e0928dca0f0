// Thread counts the image kernels take from their work, and the pieces their loops are split into.
#include "pixel_ops.h"

#include <gtest/gtest.h>
#include <mutex>
#include <tbb/task_arena.h>
#include <thread>

namespace roiconv::test {
namespace {

struct ThreadCase {
    std::size_t total;
    const WorkKind* kind;
    int available;
    int want;
};

TEST(WorkSplit, ThreadsFollowWorkAndBandwidthDownToOne)
{
    const std::size_t task = kSampleWork.taskBytes;
    const WorkKind bounded { task, 3 };
    const ThreadCase cases[] = {
        { 0, &kSampleWork, 8, 1 }, { 2 * task - 1, &kSampleWork, 8, 1 }, // less than two tasks stays on the caller
        { 2 * task, &kSampleWork, 8, 2 }, { 5 * task + task / 2, &kSampleWork, 8, 5 },
        { 100 * task, &kSampleWork, 8, 8 }, // no more than there are
        { 100 * task, &kSampleWork, 0, 1 }, { ~std::size_t { 0 }, &kSampleWork, 3, 3 }, { 0, &kCopyWork, 8, 1 },
        { 2 * kCopyWork.taskBytes - 1, &kCopyWork, 8, 1 }, { 2 * kCopyWork.taskBytes, &kCopyWork, 8, 2 },
        { 1000 * kCopyWork.taskBytes, &kCopyWork, 8, 8 }, // copies split as far as their bytes go
        { 1000 * task, &bounded, 8, 3 }, { 2 * task, &bounded, 8, 2 }, // no more than the memory can feed
    };
    for (const ThreadCase& c : cases) {
        EXPECT_EQ(workThreads(c.total, *c.kind, c.available), c.want) << c.total << " of " << c.kind->taskBytes;
    }
}

// Every item is handed out exactly once; work one thread should do runs in one call on the caller.
TEST(WorkSplit, PiecesCoverTheRangeOnce)
{
    struct SplitCase {
        int items;
        std::size_t itemBytes;
        const WorkKind* kind;
        bool split;
    };
    const std::size_t task = kSampleWork.taskBytes;
    const SplitCase cases[] = {
        { 1, task * 4, &kSampleWork, false },
        { 2, task, &kSampleWork, true },
        { 1999, task / 1000, &kSampleWork, false },
        { 4096, task / 64, &kSampleWork, true },
        { 1, kCopyWork.taskBytes * 4, &kCopyWork, false },
        { 4096, kCopyWork.taskBytes, &kCopyWork, true },
    };
    tbb::task_arena four(4);
    for (const SplitCase& c : cases) {
        std::vector<int> seen(static_cast<std::size_t>(c.items), 0);
        std::mutex m;
        int calls = 0;
        bool onCaller = true;
        const std::thread::id caller = std::this_thread::get_id();
        four.execute([&] {
            parallelWork(0, c.items, 1, c.itemBytes, *c.kind, [&](int b, int e) {
                std::lock_guard<std::mutex> lock(m);
                ++calls;
                onCaller &= std::this_thread::get_id() == caller;
                for (int k = b; k < e; ++k) {
                    ++seen[static_cast<std::size_t>(k)];
                }
            });
        });
        EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), c.items) << c.items;
        if (!c.split) {
            EXPECT_EQ(calls, 1) << c.items;
            EXPECT_TRUE(onCaller) << c.items;
        } else {
            EXPECT_GE(calls, 2) << c.items;
        }
    }
}

} // namespace
} // namespace roiconv::test
