// Feature files through the attribute-file core: a node map written out and applied back.
#include "attribute_files.h"
#include "capi_fixture.h"

#include <filesystem>
#include <unistd.h>

namespace capitest {
namespace {

// Exports the tree under Root to a temporary file, changes Width and imports the file again, so
// that only the import can bring back the exported 640.
TEST(AttributeFiles, AMapWrittenOutIsAppliedBack)
{
    // The process id keeps test programs that run side by side from sharing one file.
    const std::filesystem::path path
        = std::filesystem::temp_directory_path() / ("capi_features_" + std::to_string(getpid()) + ".camcfg");
    TextXml xml { Description(kFeatures) };
    LYXSDK::capi::AttributeFiles files([](std::chrono::milliseconds) {});
    EXPECT_FALSE(files.Readable(path.c_str()));
    ASSERT_EQ(files.Export(xml.Map().GetNode("Root"), path.c_str()), 0);
    ASSERT_TRUE(files.Readable(path.c_str()));

    GenApi::CIntegerPtr width(xml.Map().GetNode("Width"));
    // 128 is a legal Width, 16 + 7 * 16, so the write itself succeeds.
    width->SetValue(128);
    EXPECT_EQ(files.Import(&xml.Map(), path.c_str()), 0);
    EXPECT_EQ(width->GetValue(), 640);
    std::filesystem::remove(path);
    EXPECT_NE(files.Import(&xml.Map(), path.c_str()), 0);
}

} // namespace
} // namespace capitest
