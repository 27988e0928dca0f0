// Generators of the benchmark images; fixed seeds so every run sees the same frames.
#include "bench_images.h"

#include <opencv2/imgproc.hpp>

namespace rlcbench {
namespace {

cv::Mat Blobs(int rows, int cols)
{
    cv::Mat m = cv::Mat::zeros(rows, cols, CV_8UC1);
    cv::RNG rng(1);
    for (int k = 0; k < rows * cols / 40000; ++k) {
        cv::circle(m, { rng.uniform(0, cols), rng.uniform(0, rows) }, rng.uniform(20, 90), cv::Scalar(255), cv::FILLED);
    }
    return m;
}

cv::Mat Noise(int rows, int cols, double density)
{
    cv::Mat m(rows, cols, CV_8UC1);
    cv::RNG rng(2);
    for (int y = 0; y < rows; ++y) {
        uint8_t* p = m.ptr<uint8_t>(y);
        for (int x = 0; x < cols; ++x)
            p[x] = rng.uniform(0.0, 1.0) < density ? 255 : 0;
    }
    return m;
}

cv::Mat Noise10(int rows, int cols)
{
    return Noise(rows, cols, 0.1);
}
cv::Mat Noise50(int rows, int cols)
{
    return Noise(rows, cols, 0.5);
}

cv::Mat Stripes(int rows, int cols)
{
    cv::Mat m = cv::Mat::zeros(rows, cols, CV_8UC1);
    for (int x = 0; x < cols; x += 16)
        m.colRange(x, std::min(x + 8, cols)).setTo(255);
    return m;
}

cv::Mat Checkerboard(int rows, int cols)
{
    cv::Mat m(rows, cols, CV_8UC1);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x)
            m.at<uint8_t>(y, x) = (x + y) % 2 ? 255 : 0;
    return m;
}

} // namespace

// One long snake: every other row set, joined alternately at the right and the left end.
cv::Mat Serpentine(int rows, int cols)
{
    cv::Mat m = cv::Mat::zeros(rows, cols, CV_8UC1);
    for (int y = 0; y < rows; y += 2) {
        m.row(y).setTo(255);
        if (y + 1 < rows)
            m.at<uint8_t>(y + 1, (y / 2) % 2 ? 0 : cols - 1) = 255;
    }
    return m;
}

// The same snake standing: every other column set, joined alternately at the bottom and the top.
cv::Mat VerticalSerpentine(int rows, int cols)
{
    cv::Mat t = Serpentine(cols, rows);
    return t.t();
}

const std::vector<ImageKind>& Kinds()
{
    static const std::vector<ImageKind> kinds = {
        { "blobs", Blobs },
        { "noise10", Noise10 },
        { "noise50", Noise50 },
        { "stripes", Stripes },
        { "checkerboard", Checkerboard },
        { "serpentine", Serpentine },
    };
    return kinds;
}

} // namespace rlcbench
