// The outputs of one frame on every worker count: the contours are cut into pieces that the calling
// thread and its helpers take as they come, so only the joined result may be compared, and it must
// be what one worker gives.
#include "engine_fixture.h"

#include <thread>

namespace {

// Isolated pixels on every other row and column, `count` of them in raster order: one contour each,
// so the count puts the contour list just at, below or above a piece boundary of the tracing.
cv::Mat Dots(int count, int perRow)
{
    const int rows = (count + perRow - 1) / perRow;
    cv::Mat m = cv::Mat::zeros(std::max(2 * rows, 1), 2 * perRow, CV_8UC1);
    for (int k = 0; k < count; ++k)
        m.at<uint8_t>(2 * (k / perRow), 2 * (k % perRow)) = 255;
    return m;
}

cv::Mat Discs(int rows, int cols)
{
    cv::Mat m = cv::Mat::zeros(rows, cols, CV_8UC1);
    cv::RNG rng(11);
    rlctest::DrawDiscs(m, 60, 3, 30, rng, 255);
    // Holes in some of them.
    rlctest::DrawDiscs(m, 40, 1, 6, rng, 0);
    return m;
}

cv::Mat OnePixelIn(int rows, int cols)
{
    cv::Mat m = cv::Mat::zeros(rows, cols, CV_8UC1);
    m.at<uint8_t>(rows / 2, cols / 3) = 255;
    return m;
}

TEST(TracingWorkers, EveryWorkerCountTracesWhatOneWorkerTraces)
{
    const int all = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    const struct {
        const char* what;
        cv::Mat image;
    } frames[] = {
        { "checkerboard", rlctest::Checkerboard(300, 257) },
        { "noise 50%", rlctest::RandomPicture(211, 190, 0.5, 21) },
        { "noise 10%", rlctest::RandomPicture(240, 333, 0.1, 22) },
        { "discs with holes", Discs(260, 300) },
        { "empty", cv::Mat::zeros(40, 30, CV_8UC1) },
        { "one pixel image", rlctest::Picture({ "#" }) },
        { "one pixel in a frame", OnePixelIn(90, 70) },
        { "one row", rlctest::RandomPicture(1, 517, 0.5, 23) },
        { "one column", rlctest::RandomPicture(517, 1, 0.5, 24) },
        { "full", cv::Mat(64, 65, CV_8UC1, cv::Scalar(255)) },
        // Contour counts at and around the pieces' bounds of 2048 contours.
        { "2047 dots", Dots(2047, 64) },
        { "2048 dots", Dots(2048, 64) },
        { "2049 dots", Dots(2049, 64) },
        { "4095 dots", Dots(4095, 65) },
        { "4096 dots", Dots(4096, 64) },
        { "4097 dots", Dots(4097, 63) },
        { "16385 dots", Dots(16385, 128) },
    };
    const struct {
        char mode;
        bool simple;
    } kinds[] = { { 1, true }, { 1, false }, { 0, true }, { 2, false }, { 3, true }, { 4, false } };
    for (const auto& f : frames) {
        for (const auto& k : kinds) {
            const rlctest::Settings one { .mode = k.mode, .flags = 15, .simpleContours = k.simple, .workers = 1 };
            rlctest::Engine reference(f.image.clone(), one);
            reference.Contours();
            for (int workers : { 2, 3, 4, all, 2 * all + 1 }) {
                SCOPED_TRACE(testing::Message() << f.what << ", mode " << int(k.mode)
                                                << (k.simple ? " simple" : " full") << ", " << workers << " workers");
                rlctest::Settings many = one;
                many.workers = workers;
                rlctest::Engine e(f.image.clone(), many);
                e.Contours();
                rlctest::ExpectSameOutputs(e, reference);
                // A second frame on the same record, with its kept storage, gives the same again.
                e.Contours();
                rlctest::ExpectSameOutputs(e, reference);
            }
        }
    }
}

} // namespace
