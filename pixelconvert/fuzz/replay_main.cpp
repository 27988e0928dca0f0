// Runs the conversion fuzz target without libFuzzer: every entry over every format and argument choice at a few
// shapes, then fixed pseudo-random inputs, a few of them frames large enough to be cut into bands.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

// The target's header: entry, choice, extra, flags, offsets, size kind, width (2 bytes), height, mask, then the
// sample generator's seed.
std::vector<std::uint8_t> input(unsigned entry, unsigned choice, unsigned extra, unsigned flags, unsigned offsets,
    unsigned kind, unsigned width, unsigned height, std::uint64_t seed)
{
    std::vector<std::uint8_t> in { static_cast<std::uint8_t>(entry), static_cast<std::uint8_t>(choice),
        static_cast<std::uint8_t>(extra), static_cast<std::uint8_t>(flags), static_cast<std::uint8_t>(offsets),
        static_cast<std::uint8_t>(kind), static_cast<std::uint8_t>(width), static_cast<std::uint8_t>(width >> 8),
        static_cast<std::uint8_t>(height), static_cast<std::uint8_t>(seed % 3) };
    for (int k = 0; k < 8; ++k)
        in.push_back(static_cast<std::uint8_t>(seed >> (8 * k)));
    return in;
}

} // namespace

// With a folder argument, the table's inputs are written there as seeds for the libFuzzer program instead of run.
int main(int argc, char** argv)
{
    std::mt19937_64 random(20261221);
    int runs = 0;
    const std::string seeds = argc > 1 ? argv[1] : "";
    const auto run = [&](const std::vector<std::uint8_t>& in) {
        if (!seeds.empty()) {
            std::ofstream(seeds + "/seed" + std::to_string(runs), std::ios::binary)
                .write(reinterpret_cast<const char*>(in.data()), static_cast<std::streamsize>(in.size()));
        } else {
            LLVMFuzzerTestOneInput(in.data(), in.size());
        }
        ++runs;
    };
    // Every choice byte of every entry (formats, packings, kernels) with every extra byte of a few (depths,
    // destinations, variants), at a small odd shape and a small even one.
    for (unsigned entry = 0; entry < 14; ++entry) {
        for (unsigned choice = 0; choice < 80; ++choice) {
            for (unsigned extra : { 0u, 1u, 3u, 5u, 8u, 10u, 12u, 13u, 14u, 17u }) {
                const auto flags = static_cast<unsigned>(random());
                run(input(entry, choice, extra, flags, static_cast<unsigned>(random()), 4, 7, 5, random()));
                run(input(entry, choice, extra, flags ^ 0x1F, static_cast<unsigned>(random()), 5,
                    static_cast<unsigned>(random()), static_cast<unsigned>(random()), random()));
            }
        }
    }
    // Random headers at the small shapes, and a few frames cut into bands.
    for (int k = 0; k < 3000; ++k) {
        const auto word = random();
        unsigned kind = static_cast<unsigned>(word >> 40) % 8;
        if (kind == 6 && k % 100 != 0)
            kind = 5;
        run(input(static_cast<unsigned>(word % 14), static_cast<unsigned>(word >> 8), static_cast<unsigned>(word >> 16),
            static_cast<unsigned>(word >> 24), static_cast<unsigned>(word >> 32), kind, static_cast<unsigned>(random()),
            static_cast<unsigned>(random()), random()));
    }
    LLVMFuzzerTestOneInput(nullptr, 0);
    std::printf("%d conversion cases replayed\n", runs);
    return 0;
}
