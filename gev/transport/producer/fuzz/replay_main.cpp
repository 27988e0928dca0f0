// Runs fuzz_gentl_calls without libFuzzer: the inputs of the folders given (a fuzzer's corpus), its seeds, then
// fixed pseudo-random programs that start by opening a stream; `--write-seeds DIR` writes the seeds as files for the
// fuzzer instead.
#include "gentl_calls.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--write-seeds") == 0) {
        std::filesystem::create_directories(argv[2]);
        for (const auto& [name, bytes] : gentl_calls::Seeds()) {
            std::ofstream out(std::filesystem::path(argv[2]) / name, std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        return 0;
    }
    LLVMFuzzerInitialize(&argc, &argv);
    int runs = 0;
    for (int k = 1; k < argc; ++k) {
        for (const auto& entry : std::filesystem::directory_iterator(argv[k])) {
            std::ifstream in(entry.path(), std::ios::binary);
            const std::vector<std::uint8_t> bytes(
                (std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
            ++runs;
        }
    }
    for (const auto& [name, bytes] : gentl_calls::Seeds()) {
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
        ++runs;
    }
    // Programs of valid steps with arbitrary arguments, within a few seconds.
    std::mt19937 random(20261221);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    for (int round = 0; round < 3000 && std::chrono::steady_clock::now() < until; ++round) {
        std::vector<std::uint8_t> input = gentl_calls::OpenAll();
        const size_t length = random() % 400;
        for (size_t i = 0; i < length; ++i) {
            const bool small = random() % 4 != 0;
            input.push_back(static_cast<std::uint8_t>(small ? random() % 4 : random()));
            if (random() % 6 == 0) {
                input.push_back(static_cast<std::uint8_t>(random() % gentl_calls::kStepCount));
            }
        }
        LLVMFuzzerTestOneInput(input.data(), input.size());
        ++runs;
    }
    LLVMFuzzerTestOneInput(nullptr, 0);
    std::fprintf(stderr, "fuzz_gentl_calls_replay: %d programs\n", runs + 1);
    return 0;
}
