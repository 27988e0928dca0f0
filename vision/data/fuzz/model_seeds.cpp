// Writes whole match-model blocks of every kind into a folder: the seeds of the model fuzz target.
#include "visiondata/match_model.h"

#include <cstdio>
#include <fstream>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

namespace {

// Builds match models in memory, turns them into blocks and saves one file per block. The helper
// sizes the buffer with GetLenth, fills it with GetData and has a second model read it before the
// file is opened, so a rejected block leaves no file behind. The main function first writes the
// seven kinds with default fields, then models with chosen fields, and gathers the results into
// the exit code.
bool write(const std::string& folder, const std::string& name, const LyxMatchModel& model)
{
    std::vector<unsigned char> block(model.GetLenth());
    model.GetData(block.data());
    LyxMatchModel back;
    if (!back.SetData(block.data(), block.size())) {
        std::fprintf(stderr, "the %s block does not read back\n", name.c_str());
        return false;
    }
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size()));
    return static_cast<bool>(out.flush());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    bool ok = true;
    const char* kinds[] = { "grey", "contour", "feature", "scale", "deform", "surface", "colour" };
    for (int kind = 1; kind <= 7; ++kind) {
        LyxMatchModel model;
        model.Record().type = kind;
        // The write stands before the && so that it still runs after an earlier failure.
        ok = write(folder, kinds[kind - 1], model) && ok;
    }
    cv::Mat pixels(2, 3, CV_8UC1);
    // A freshly allocated matrix has no gaps between rows, so one index reaches all 2 x 3 pixels,
    // giving 10 to 15.
    for (int i = 0; i < 6; ++i)
        pixels.data[i] = static_cast<uchar>(10 + i);
    LyxMatchModel grey;
    grey.Record().type = 1;
    grey.Record().greyMatsA = { pixels, pixels };
    ok = write(folder, "grey_matrices", grey) && ok;

    LyxMatchModel contour;
    contour.Record().type = 2;
    contour.Record().contourShapes.Append(LyxContour({ { 1, 2 }, { 3, 4 }, { 5, 6 } }));
    // A contour without points still counts as an element, so the array has length 2.
    contour.Record().contourShapes.Append(LyxContour());
    ok = write(folder, "contour_shapes", contour) && ok;

    LyxMatchModel scale;
    scale.Record().type = 4;
    for (int i = 0; i < 10; ++i)
        scale.Record().scaleParams[static_cast<size_t>(i)] = i;
    ok = write(folder, "scale_parameters", scale) && ok;

    cv::Mat surface(3, 4, CV_16UC3);
    cv::randu(surface, 0, 60000);
    LyxMatchModel depth;
    depth.Record().type = 6;
    depth.Record().surfaceMat = surface;
    ok = write(folder, "surface_matrix", depth) && ok;

    cv::Mat parent(4, 5, CV_8UC1);
    cv::randu(parent, 0, 255);
    LyxMatchModel colour;
    colour.Record().type = 7;
    // The view holds 2 bytes per row but keeps its parent's step of 5, so its rows are not
    // contiguous.
    colour.Record().colorMats = { parent(cv::Rect(1, 1, 2, 2)) };
    colour.Record().colorParams = { 11, 12 };
    colour.Record().colorSizes = { cv::Size(1, 2) };
    ok = write(folder, "colour_view", colour) && ok;
    return ok ? 0 : 1;
}
