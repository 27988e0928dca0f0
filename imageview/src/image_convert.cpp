// LyxImage to QImage honouring the row step and the depth, back again, and pixel value texts.
#include "image_convert.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace imageview {
namespace {

// Brings any depth to 8 bits: 16-bit as v / 65535 * 255 truncated, 8-bit signed shifted by 128,
// the wide depths stretched from their own minimum and maximum.
cv::Mat to8Bit(const cv::Mat& src)
{
    const int depth = src.depth();
    // The result shares its pixels with the source here, so callers may only read it.
    if (depth == CV_8U)
        return src;
    cv::Mat out(src.rows, src.cols, CV_MAKETYPE(CV_8U, src.channels()));
    if (depth == CV_16U || depth == CV_16S) {
        // Channels count as further columns: 100 pixels of 3 channels are 300 values in a row.
        const int n = src.cols * src.channels();
        for (int y = 0; y < src.rows; ++y) {
            const auto* in = src.ptr<uint16_t>(y);
            auto* o = out.ptr<uint8_t>(y);
            for (int i = 0; i < n; ++i)
                o[i] = static_cast<uint8_t>(static_cast<float>(in[i]) / 65535.0f * 255.0f);
        }
    } else if (depth == CV_8S) {
        src.convertTo(out, CV_8U, 1.0, 128.0);
    } else {
        double lo = 0, hi = 0;
        // minMaxLoc takes a single channel, so the channels are laid side by side. All of them
        // share one range, which keeps their relation to each other.
        cv::minMaxLoc(src.reshape(1), &lo, &hi);
        // A range of 100 to 300 gives the scale 1.275 and maps 100 to 0 and 300 to 255. A flat
        // image has no range; the scale 0 turns it black and avoids a division by zero.
        const double scale = hi > lo ? 255.0 / (hi - lo) : 0.0;
        src.convertTo(out, CV_8U, scale, -lo * scale);
    }
    return out;
}

} // namespace

QImage lyxImageToQImage(const LyxImage& image)
{
    const cv::Mat& m = image.Mat();
    const int c = m.empty() ? 0 : m.channels();
    if (m.cols < 1 || m.rows < 1 || (c != 1 && c != 3))
        return QImage();
    const cv::Mat src = to8Bit(m);
    if (c == 3) {
        QImage out(src.cols, src.rows, QImage::Format_RGB32);
        // RGB32 lies in memory as blue, green, red, alpha: exactly BGRA.
        cv::Mat dst(src.rows, src.cols, CV_8UC4, out.bits(), static_cast<size_t>(out.bytesPerLine()));
        // dst is a header over the QImage's memory. Its size and type must match what cvtColor
        // produces, or OpenCV would allocate a new buffer and leave the QImage unfilled.
        cv::cvtColor(src, dst, cv::COLOR_BGR2BGRA);
        return out;
    }
    QImage out(src.cols, src.rows, QImage::Format_Indexed8);
    QVector<QRgb> greys(256);
    for (int i = 0; i < 256; ++i)
        greys[i] = qRgb(i, i, i);
    out.setColorTable(greys);
    // Copied by rows, because QImage pads each line to a multiple of four bytes: a width of 5
    // takes 8.
    for (int y = 0; y < src.rows; ++y)
        memcpy(out.scanLine(y), src.ptr<uint8_t>(y), static_cast<size_t>(src.cols));
    return out;
}

void qImageToLyxImage(const QImage& image, LyxImage* out)
{
    if (!out)
        return;
    const auto f = image.format();
    cv::Mat m;
    if (f == QImage::Format_Indexed8) {
        m.create(image.height(), image.width(), CV_8UC1);
        for (int y = 0; y < image.height(); ++y)
            memcpy(m.ptr<uint8_t>(y), image.constScanLine(y), static_cast<size_t>(image.width()));
    } else if (f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 || f == QImage::Format_ARGB32_Premultiplied) {
        // The header only borrows the QImage's pixels; clone() gives the result its own memory, so
        // it can outlive the image.
        m = cv::Mat(image.height(), image.width(), CV_8UC4, const_cast<uchar*>(image.constBits()),
            static_cast<size_t>(image.bytesPerLine()))
                .clone();
    }
    out->Mat() = m;
}

QString pixelText(const QImage& image, int x, int y)
{
    // Must come first, as the scan line accesses below do not check x.
    if (!image.valid(x, y))
        return QString();
    switch (image.format()) {
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8: // how the viewer hands mono frames over
        return QString("gray: %1").arg(image.constScanLine(y)[x]);
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32: {
        const QRgb p = image.pixel(x, y);
        return QString("r: %1\ng: %2\nb: %3").arg(qRed(p)).arg(qGreen(p)).arg(qBlue(p));
    }
    case QImage::Format_RGB888: {
        // Three bytes for each pixel, red first: x = 10 starts at byte 30.
        const uchar* p = image.constScanLine(y) + 3 * x;
        return QString::asprintf("r: %03d\ng: %03d\nb: %03d", p[0], p[1], p[2]);
    }
    default:
        return QString();
    }
}

} // namespace imageview
