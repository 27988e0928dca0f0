// A customer's program over the installed headers and libraries: a few calls into each, checked.
#include <GenApi/GenApi.h>
#include <RODIDEZORI/RODIDEZORI.h>
#include <cstdio>
#include <cstring>
#include <cvbridge/LyxCvBridge.h>
#include <dataconvert/dataconvert.h>
#include <gevutil/gev_camera_api.h>
#include <pixelconvert/LyxPixelConvert.h>
#include <roiconvert/LyxROIDataConvert.h>
#include <runregion/lyx_rlc.h>
#include <vector>
#include <viewerlogic/viewer_facade.h>
#include <visionconfig/vision_config.h>
#include <visiondata/visiondata.h>

namespace {

// Makes a small call into each of several installed libraries, checks the answer against a known
// value and turns the failures counted into the exit status. A failed check does not stop the run,
// so one run reports every check that fails.
int failures = 0;

void expect(bool ok, const char* what)
{
    if (!ok) {
        std::printf("FAILED: %s\n", what);
        ++failures;
    }
}

const char* kDescription = R"(<?xml version="1.0" encoding="utf-8"?>
<RegisterDescription ModelName="Consumer" VendorName="Lyx" StandardNameSpace="None" SchemaMajorVersion="1"
  SchemaMinorVersion="1" SchemaSubMinorVersion="0" MajorVersion="1" MinorVersion="0" SubMinorVersion="0"
  ProductGuid="00000000-0000-0000-0000-000000000021" VersionGuid="00000000-0000-0000-0000-000000000022"
  xmlns="http://www.genicam.org/GenApi/Version_1_1">
  <Category Name="Root"><pFeature>Answer</pFeature></Category>
  <Integer Name="Answer"><Value>42</Value></Integer>
</RegisterDescription>
)";

} // namespace

int main()
{
    GenApi::CNodeMapRef map;
    map._LoadXMLFromString(kDescription);
    // The pointer's validity is tested before GetValue, so a node that was not found fails the
    // check instead of being dereferenced.
    GenApi::CIntegerPtr answer = map._GetNode("Answer");
    expect(answer.IsValid() && answer->GetValue() == 42, "an integer node of a register description");

    const unsigned char mono[4] = { 1, 2, 3, 4 };
    unsigned char copy[4] = {};
    constexpr uint64_t kMono8 = 0x01080001;
    expect(LyxCam_Img_Convert(kMono8, mono, 4, 1, kMono8, copy, false) && std::memcmp(mono, copy, 4) == 0,
        "a Mono8 frame converted to Mono8");

    // Two rows of three set pixels: one run a row.
    cv::Mat image = cv::Mat::zeros(8, 8, CV_8UC1);
    // The rectangle is x 2, y 3, width 3, height 2: columns 2 to 4 of rows 3 and 4, hence two
    // runs.
    image(cv::Rect(2, 3, 3, 2)).setTo(255);
    std::vector<LyxRun> runs;
    LyxRLC::GetRuns(image, runs);
    expect(runs.size() == 2, "the runs of a rectangle");

    bool gpu = true;
    const long found = VIDEZ::LyxGetGPU(&gpu);
    // Either return code passes, and the value left in gpu is not checked.
    expect(found == 0 || found == 11603001, "a vision setting read");

    expect(RODIDEZORI::GetCLProtocols().empty(), "no Camera Link protocols");

    std::printf("%d failures\n", failures);
    // Reduced to 0 or 1, since a raw count could be cut to the low bits of an exit status: 256
    // would read as success.
    return failures == 0 ? 0 : 1;
}
