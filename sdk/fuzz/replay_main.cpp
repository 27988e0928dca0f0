// Runs a fuzz target without libFuzzer: fixed pseudo-random inputs of many shapes, so every build checks it.
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main()
{
    std::mt19937 random(20261215);
    std::vector<std::uint8_t> input;
    for (int round = 0; round < 20000; ++round) {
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
