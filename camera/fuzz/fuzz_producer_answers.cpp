// The camera layer driven as a user drives it, over a producer whose every answer comes from the input.
// Beyond the sanitizers: no exception leaves the layer, a frame reported good stays inside the buffer the
// layer announced (its payload, its image, its chunks and its converted pixels), and a failed frame gives
// no pixels.
#include "fuzz_script.h"

#include <RODIDEZORI/RODIDEZORI.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <lyx/imgtool/CImgTool.h>
#include <lyx/imgtool/pixel_formats.h>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace RODIDEZORI;

// Load fills every pointer or aborts, so the code after it calls them without a null check.
struct Layer {
    void (*Init)() = nullptr;
    void (*UnInit)() = nullptr;
    std::list<ICameraInfo*> (*DiscoveryByTLType)(std::uint64_t) = nullptr;
    std::list<ICameraInfo*> (*Discovery)(const char*) = nullptr;
    ICamera* (*CreateCamera)(ICameraInfo*) = nullptr;
    ICamera* (*CreateCameraBySN)(const char*) = nullptr;
};

Layer g_layer;
const fuzzcti::Control* g_producer = nullptr;
fs::path g_dir;
// FUZZ_PRODUCER_TRACE=1 prints what each step answered, to see how far an input gets.
const bool g_trace = std::getenv("FUZZ_PRODUCER_TRACE") != nullptr;

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "oracle: %s\n", what);
    std::abort();
}

// T is deduced from the destination, so the signature used for the call is the one declared in
// Layer; dlsym cannot check it. A missing symbol aborts with its own name as the message.
template <typename T> void Resolve(void* lib, const char* symbol, T& out)
{
    out = reinterpret_cast<T>(dlsym(lib, symbol));
    if (out == nullptr) {
        Fail(symbol);
    }
}

void RemoveFolder()
{
    // The error_code overload keeps a failed removal from throwing out of an exit handler.
    std::error_code ec;
    fs::remove_all(g_dir, ec);
}

// A private copy of the layer with the fuzzing producer beside it, as the layer finds producers.
void Load()
{
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp needs the six trailing X and overwrites them in
    // place with the name it created, hence the mutable string that g_dir is then taken from.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/fuzz_producer_answers.XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        Fail("no scratch folder");
    }
    g_dir = pattern;
    std::atexit(RemoveFolder);
    const fs::path layer = g_dir / fs::path(LAYER_LIBRARY).filename();
    fs::copy_file(LAYER_LIBRARY, layer);
    fs::copy_file(GENAPI_LIBRARY, g_dir / fs::path(GENAPI_LIBRARY).filename());
    const fs::path producer = g_dir / "fuzz.cti";
    fs::copy_file(FUZZCTI_PATH, producer);
    // Loaded first, so that the layer gets this instance and the script reaches it.
    void* cti = dlopen(producer.c_str(), RTLD_NOW | RTLD_LOCAL);
    // The layer is not loaded when the producer failed, so dlerror still describes the first
    // failure and one null check covers both.
    void* lib = cti ? dlopen(layer.c_str(), RTLD_NOW | RTLD_LOCAL) : nullptr;
    if (lib == nullptr) {
        Fail(dlerror());
    }
    const fuzzcti::Control* (*control)() = nullptr;
    Resolve(cti, "fuzzcti_control", control);
    g_producer = control();
    // These are mangled C++ names, which encode the parameter types: a changed parameter changes
    // the symbol and Resolve aborts. The trailing m is unsigned long, which stands for
    // std::uint64_t on 64-bit Linux.
    Resolve(lib, "_ZN10RODIDEZORI4InitEv", g_layer.Init);
    Resolve(lib, "_ZN10RODIDEZORI6UnInitEv", g_layer.UnInit);
    Resolve(lib, "_ZN10RODIDEZORI17DiscoveryByTLTypeB5cxx11Em", g_layer.DiscoveryByTLType);
    Resolve(lib, "_ZN10RODIDEZORI9DiscoveryB5cxx11EPKc", g_layer.Discovery);
    Resolve(lib, "_ZN10RODIDEZORI12CreateCameraEPNS_11ICameraInfoE", g_layer.CreateCamera);
    Resolve(lib, "_ZN10RODIDEZORI16CreateCameraBySNEPKc", g_layer.CreateCameraBySN);
}

// Volatile, so that the compiler cannot drop the reads whose sum ends here.
volatile std::uint8_t g_sink;

// Reads every byte, so that a sanitizer sees a range that is too long or already freed. A size of
// 0 reads nothing.
void Touch(const void* data, std::size_t size)
{
    const auto* p = static_cast<const std::uint8_t*>(data);
    std::uint8_t sum = 0;
    for (std::size_t i = 0; i < size; ++i) {
        sum = static_cast<std::uint8_t>(sum + p[i]);
    }
    g_sink = sum;
}

void ReadInfo(ICameraInfo* info)
{
    for (const char* text : { info->GetID(), info->GetSN(), info->GetManufacture(), info->GetModel(),
             info->GetDisplayName(), info->GetUserDefineName(), info->GetVersion() }) {
        if (text == nullptr) {
            Fail("null text of a device information");
        }
        Touch(text, std::strlen(text));
    }
    // Unlike the texts above, a null answer is accepted here.
    for (int id = 0; id < 8; ++id) {
        if (const char* ex = info->GetExInfo(static_cast<EX_INFOID>(id))) {
            Touch(ex, std::strlen(ex));
        }
    }
    g_sink = static_cast<std::uint8_t>(
        int(info->GetTLType()) + int(info->GetAccessStatus()) + info->GetTimestampFrequency());
}

void ReadXml(IXml* xml)
{
    if (xml == nullptr) {
        return;
    }
    const std::string name = xml->GetFileName();
    const std::string suffix = xml->GetFileSuffix();
    const std::string content = xml->GetFileContent();
    Touch(content.data(), content.size());
    g_sink = static_cast<std::uint8_t>(name.size() + suffix.size() + (xml->GetNodeMap() != nullptr));
}

// What the layer's callers do with a frame: the SDK copies step x height bytes of the converted pixels,
// the viewer converts the payload itself.
void CheckFrame(IImage* image, int code)
{
    // Chunks are checked before the code is looked at, so those of a failed frame must stay inside
    // a buffer too.
    for (IChunk* chunk : image->GetChunks()) {
        if (chunk->GetLength() != 0 && !g_producer->inside_buffer(chunk->GetData(), chunk->GetLength())) {
            Fail("a chunk reaches beyond its buffer");
        }
    }
    if (code != 0) {
        if (image->GetImageData() != nullptr) {
            Fail("pixels of a failed frame");
        }
        return;
    }
    auto* base = static_cast<std::uint8_t*>(image->GetPayloadBuf());
    const std::size_t size = image->GetPayloadSize();
    if (g_trace) {
        std::fprintf(stderr, "frame %p + %zu\n", static_cast<void*>(base), size);
    }
    if (base == nullptr || !g_producer->inside_buffer(base, size)) {
        Fail("a good frame's payload reaches beyond its buffer");
    }
    const std::uint64_t width = image->GetImageWidth();
    const std::uint64_t height = image->GetImageHeight();
    const std::uint64_t format = image->GetPixelFormat();
    const std::size_t offset = image->GetImageOffset();
    const auto raw = lyx::imgtool::payload_calc(width, height, format, lyx::imgtool::CamSize).size;
    // The offset is tested first because the subtraction is unsigned. With size 100, offset 40
    // leaves 60 bytes, so a raw size of 61 fails; offset 101 fails before 100 - 101 can wrap to a
    // huge number.
    if (offset > size || raw > size - offset) {
        Fail("a good frame's image reaches beyond its payload");
    }
    if (void* pixels = image->GetImageData()) {
        const std::uint64_t bytes = image->GetImageStep() * height;
        // Pixels may be the payload itself or a separate converted buffer. Only the first kind can
        // be checked with the producer; for the second, Touch reads the whole range and leaves an
        // overrun to the sanitizers.
        const bool inBuffer = pixels >= base && pixels < base + size;
        if (inBuffer && !g_producer->inside_buffer(pixels, bytes)) {
            Fail("a good frame's pixels reach beyond its buffer");
        }
        Touch(pixels, bytes);
    }
    // Built with cached buffers and kept across frames and inputs, so results are reused, never
    // released here, and valid for one thread at a time.
    static CImgTool viewer(false);
    if (auto* shown = viewer.TransImage(base, size, width, height, format, true, true)) {
        // Some formats come back as the input pointer, whose range was checked above; only a
        // separate result is read, for example 4 x 2 pixels of 3 channels as 24 bytes.
        if (shown < base || shown >= base + size) {
            Touch(shown, width * height * image->GetImageChannel());
        }
    }
}

// Runs one whole session. Example for a first byte of 0xA9: bit 0 picks DiscoveryByTLType, clear
// bits 1 and 2 pick CreateCamera and OPEN_CONTROL, bits 3-4 hold 1 and give 4 buffers, bits 5-6
// hold 1 and give 2 grabs, and bit 7 keeps an image past the stop.
void Drive(const std::uint8_t* data, std::size_t size)
{
    // The first byte is the user's: how they discover, open and grab; the rest answers the layer.
    const std::uint8_t user = size > 0 ? data[0] : 0;
    // Comes before Init so that the layer's first question is already answered from this input. An
    // empty input passes size 0 without stepping the pointer.
    g_producer->reset(size > 0 ? data + 1 : data, size > 0 ? size - 1 : 0);
    g_layer.Init();
    auto infos = (user & 1) ? g_layer.DiscoveryByTLType(0x1FF) : g_layer.Discovery(nullptr);
    ICamera* camera = nullptr;
    if (g_trace) {
        std::fprintf(stderr, "found %zu\n", infos.size());
    }
    // Every entry is read, but only the first that yields a camera is opened; a null result lets
    // the next one try.
    for (ICameraInfo* info : infos) {
        ReadInfo(info);
        if (camera == nullptr) {
            camera = (user & 2) ? g_layer.CreateCameraBySN(info->GetSN()) : g_layer.CreateCamera(info);
        }
    }
    // Released before the camera is used, so the camera must not depend on these entries; ReadInfo
    // below reads its own information afterwards.
    for (ICameraInfo* info : infos) {
        info->Release();
    }
    if (camera != nullptr) {
        ReadInfo(camera->GetCameraInfo());
        const int opened = camera->Open((user & 4) ? OPEN_EXCLUSIVE : OPEN_CONTROL);
        if (g_trace) {
            std::fprintf(stderr, "open %d\n", opened);
        }
        // Read whatever Open returned, so a camera that failed to open must answer too, if only
        // with null.
        for (IXml* xml :
            { camera->GetTLXml(), camera->GetIFXml(), camera->GetDEVXml(), camera->GetRMXml(), camera->GetDSXml() }) {
            ReadXml(xml);
        }
        if (opened == 0) {
            g_sink = camera->IsOnline();
            camera->SetAnnounceBufCount(3 + ((user >> 3) & 3));
            const int started = camera->StartGrab(GRAB_ONE_BY_ONE, 0);
            if (g_trace) {
                std::fprintf(stderr, "start %d\n", started);
            }
            if (started == 0) {
                IImage* kept = nullptr;
                const int frames = 1 + ((user >> 5) & 3);
                for (int i = 0; i < frames; ++i) {
                    IImage* image = nullptr;
                    const int code = camera->GrabImage(&image, 1);
                    if (g_trace) {
                        std::fprintf(stderr, "grab %d\n", code);
                    }
                    if (image == nullptr) {
                        continue;
                    }
                    CheckFrame(image, code);
                    // One image is held past the stop and the close, as the viewer may.
                    if (kept == nullptr && (user & 0x80)) {
                        kept = image;
                    } else {
                        image->Release();
                    }
                }
                camera->StopGrab();
                if (kept != nullptr) {
                    // No grab code exists any more, so it is rebuilt: complete with pixels counts
                    // as good, anything else as failed. An incomplete image that still offers
                    // pixels therefore aborts, and a good one must still lie in a live buffer
                    // after the stop.
                    CheckFrame(kept, kept->IsComplete() && kept->GetImageData() ? 0 : 1);
                }
                camera->Close();
                if (kept != nullptr) {
                    kept->Release();
                }
            }
        }
        // Also reached after a failed Open, and a second time after a started grab, so Close has
        // to bear repeated calls.
        camera->Close();
        camera->Release();
    }
    // The layer shuts down first and can revoke its buffers; only what it left behind is then
    // freed.
    g_layer.UnInit();
    g_producer->drop_buffers();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Runs once per process; all inputs share the loaded libraries, and reset, Init and UnInit
    // separate them.
    Load();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        Drive(data, size);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "oracle: exception out of the layer: %s\n", e.what());
        std::abort();
    } catch (...) {
        Fail("exception out of the layer");
    }
    return 0;
}
