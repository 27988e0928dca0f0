// Fuzz target: the files a customer hands the SDK. The first byte picks the Camera Link card file (read as
// settings) or an attribute file (.camcfg, checked, applied to a node map, written out and read back); the rest
// is the file.
#include "attribute_files.h"
#include "card_file.h"
#include "fuzz_payload.h"

#include <GenApi/GenApi.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

const std::string& Folder()
{
    static const std::string folder = [] {
        // In the folder the fuzzer runs in, one per process: workers do not share their files.
        const std::string path = "sdkfuzz-files-" + std::to_string(getpid());
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

void CardFile(const std::string& text)
{
    std::istringstream in(text);
    const auto settings = LYXSDK::ReadCardFileSettings(in);
    // One setting at most per line, each a name and a value without the file's separators.
    const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    SDKFUZZ_CHECK(settings.size() <= lines);
    for (const auto& [name, value] : settings) {
        for (const std::string* field : { &name, &value }) {
            SDKFUZZ_CHECK(!field->empty());
            SDKFUZZ_CHECK(field->find_first_of(" ;=\n") == std::string::npos);
        }
    }
}

void AttributeFile(const std::string& text)
{
    static GenApi::CNodeMapRef map = [] {
        GenApi::CNodeMapRef loaded;
        loaded._LoadXMLFromFile(ATTRFILE_TEST_DATA "/selector_camera.xml");
        return loaded;
    }();
    static LYXSDK::capi::AttributeFiles files([](std::chrono::milliseconds) {});
    const std::string path = Folder() + "/in.camcfg";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
    }
    const bool readable = files.Readable(path.c_str());
    const int imported = files.Import(map._Ptr, path.c_str());
    // A file that holds no feature tree is applied nowhere.
    if (!readable) {
        SDKFUZZ_CHECK(imported != 0);
    }
    // What the SDK writes it reads back, whatever the map holds now.
    const std::string written = Folder() + "/out.camcfg";
    GenApi::INode* root = map._Ptr->GetNode("Root");
    SDKFUZZ_CHECK(root != nullptr);
    if (files.Export(root, written.c_str()) == 0) {
        SDKFUZZ_CHECK(files.Readable(written.c_str()));
        files.Import(map._Ptr, written.c_str());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 0) {
        CardFile(text);
    } else {
        AttributeFile(text);
    }
    return 0;
}
