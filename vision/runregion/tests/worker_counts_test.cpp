// Worker counts far beyond any machine's give the results of one worker.
#include "engine_fixture.h"

#include <climits>

namespace {

TEST(WorkerCounts, HugeCountsAgreeWithOne)
{
    const cv::Mat image = rlctest::RandomPicture(70, 90, 0.55, 21);
    rlctest::Engine one(image.clone(), { .mode = 0, .flags = 15, .workers = 1 });
    one.Contours();
    // INT_MAX / 4 + 1 is 536870912, the smallest count that overflows an int when multiplied by 4;
    // all four counts exceed the image's 70 rows.
    for (int workers : { 1024, 1025, INT_MAX / 4 + 1, INT_MAX }) {
        SCOPED_TRACE(workers);
        rlctest::Engine many(image.clone(), { .mode = 0, .flags = 15, .workers = workers });
        many.Contours();
        rlctest::ExpectSameOutputs(many, one);
        // Contours may scan and link a small frame in one task, so the separate scan is also
        // called directly with the same count.
        std::vector<LyxRun> runs;
        std::vector<int> rowIndex;
        int most = 0;
        RLC::GetRuns(image, runs, cv::Rect(0, 0, image.cols, image.rows), rowIndex, most, workers);
        EXPECT_EQ(runs, one.runs);
    }
}

} // namespace
