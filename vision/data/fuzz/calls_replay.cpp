// Runs the public-call fuzz target without libFuzzer: every entry from fixed pseudo-random inputs, and far and
// undefined coordinates written out. With a folder argument the inputs are written there as seeds instead.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

void putReal(std::vector<std::uint8_t>& in, double d)
{
    in.push_back(0); // a whole double follows
    std::uint64_t bits = 0;
    std::memcpy(&bits, &d, sizeof d);
    for (int k = 0; k < 8; ++k)
        in.push_back(static_cast<std::uint8_t>(bits >> (8 * k)));
}

} // namespace

int main(int argc, char** argv)
{
    const std::string seeds = argc > 1 ? argv[1] : "";
    int runs = 0;
    const auto run = [&](const std::vector<std::uint8_t>& in) {
        if (!seeds.empty()) {
            std::ofstream(seeds + "/seed" + std::to_string(runs), std::ios::binary)
                .write(reinterpret_cast<const char*>(in.data()), static_cast<std::streamsize>(in.size()));
        } else {
            LLVMFuzzerTestOneInput(in.data(), in.size());
        }
        ++runs;
    };
    std::mt19937 random(20261222);
    for (unsigned entry = 0; entry < 4; ++entry) {
        for (int k = 0; k < 500; ++k) {
            std::vector<std::uint8_t> in { static_cast<std::uint8_t>(entry) };
            const int n = 8 + static_cast<int>(random() % 600);
            for (int b = 0; b < n; ++b)
                in.push_back(static_cast<std::uint8_t>(random()));
            run(in);
        }
    }
    // Contours and shapes with every kind of far or undefined coordinate at each corner.
    const double oddReals[] = { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(), 1e300, -1e300, 3e9, -3e9, -1e9, 0.5, -0.0 };
    for (double s : oddReals) {
        std::vector<std::uint8_t> contour { 3, 16, 16, 1, 4 };
        for (double v : { s, 2.0, 12.0, 2.0, 12.0, 12.0, 2.0, s })
            putReal(contour, v);
        run(contour);
        for (std::uint8_t shape = 0; shape < 4; ++shape) {
            std::vector<std::uint8_t> in { 2 };
            for (double v : { s, 3.0, s, 2.0, s })
                putReal(in, v);
            in.push_back(shape);
            in.push_back(5);
            for (double v : { s, 1.0, 4.0, s, 4.0, 4.0, 1.0, 4.0, s, s })
                putReal(in, v);
            run(in);
        }
    }
    return 0;
}
