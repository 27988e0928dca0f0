// Runs a fuzz target without libFuzzer: the seed folders given, then fixed pseudo-random inputs of many shapes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

// Targets whose inputs take long (call programs with grabs) replay fewer rounds.
#ifndef SDKFUZZ_REPLAY_ROUNDS
#define SDKFUZZ_REPLAY_ROUNDS 20000
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

// The whole inputs of a seed folder, so that valid payloads are replayed with their checks.
int ReplayFolder(const std::filesystem::path& folder)
{
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
        ++replayed;
    }
    return replayed;
}

int main(int argc, char** argv)
{
    for (int k = 1; k < argc; ++k) {
        if (ReplayFolder(argv[k]) == 0) {
            std::fprintf(stderr, "no inputs in %s\n", argv[k]);
            return 1;
        }
    }
    std::mt19937 random(20261215);
    std::vector<std::uint8_t> input;
    for (int round = 0; round < SDKFUZZ_REPLAY_ROUNDS; ++round) {
        input.resize(random() % 700);
        for (auto& byte : input) {
            byte = static_cast<std::uint8_t>(random());
        }
        // Short length prefixes, so inputs often split into several plausible chunks.
        for (std::size_t at = 3; at + 1 < input.size(); at += 2 + input[at]) {
            input[at + 1] = 0;
            if (round % 3 == 0) {
                input[at] = round % 2 == 0 ? 24 : static_cast<std::uint8_t>(input[at] | 1);
            }
        }
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    LLVMFuzzerTestOneInput(nullptr, 0);
    return 0;
}
