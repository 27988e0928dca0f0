// Writes small pictures in every format the image checks read into a folder: the seeds of their fuzz target.
#include <cstdio>
#include <fstream>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <string>
#include <vector>

// Fills three small matrices with random pixels and encodes them in memory under several
// extensions, then writes the resulting bytes to the folder given as the only argument. The folder
// must already exist, since opening a file does not create it.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    // Sizes are rows, then columns. A colour row holds 7 x 3 = 21 bytes, which BMP pads to 24.
    cv::Mat grey(12, 20, CV_8UC1), colour(9, 7, CV_8UC3), deep(5, 6, CV_16UC1);
    cv::randu(grey, 0, 255);
    cv::randu(colour, 0, 255);
    cv::randu(deep, 0, 65535);
    const struct {
        const char* name;
        const char* extension;
        const cv::Mat* picture;
    } seeds[] = { { "grey.png", ".png", &grey }, { "deep.png", ".png", &deep }, { "colour.jpg", ".jpg", &colour },
        { "grey.jpg", ".jpg", &grey }, { "colour.bmp", ".bmp", &colour }, { "grey.tif", ".tif", &grey },
        { "deep.tif", ".tif", &deep }, { "colour.webp", ".webp", &colour }, { "grey.pgm", ".pgm", &grey },
        { "colour.ppm", ".ppm", &colour }, { "grey.pbm", ".pbm", &grey } };
    for (const auto& s : seeds) {
        std::vector<unsigned char> bytes;
        if (!cv::imencode(s.extension, *s.picture, bytes)) {
            std::fprintf(stderr, "no %s encoder\n", s.extension);
            continue;
        }
        std::ofstream out(std::string(argv[1]) + "/" + s.name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Flushing brings out buffered write errors; a file that could not be opened also ends
        // here.
        if (!out.flush())
            return 1;
    }
    return 0;
}
