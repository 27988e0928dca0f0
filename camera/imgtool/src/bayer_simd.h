// Row kernels of the 8-bit demosaic (SSE4.1, AVX2, AVX-512); they cover the bulk of a row and leave the tail to
// scalar code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace lyx::imgtool::simd {

// Pixels x0, x0 + 1, ... of one row, in steps of the widest kernel this processor runs, then narrower ones, while
// x + step < x_end (so the right neighbour exists); returns the first column not processed. `colour_first`: the
// pixel at x0 is the row's red or blue site. `colour_is_red`: the row's coloured sites are red. variant 0, 1, 2;
// `rgb`: red written first. `stream`: the kernels write the whole 64-byte lines of a long enough row with stores that
// bypass the caches, the rest plainly; the caller fences them (the bytes are the same either way).
std::size_t demosaic_row8(const std::uint8_t* up, const std::uint8_t* cur, const std::uint8_t* dn, std::uint8_t* out,
    std::size_t x0, std::size_t x_end, bool colour_first, bool colour_is_red, int variant, bool rgb, bool stream);

// The same for one width alone (64 and 32 pixels a step); the caller checks that the processor runs it.
std::size_t demosaic_row8_avx512(const std::uint8_t* up, const std::uint8_t* cur, const std::uint8_t* dn,
    std::uint8_t* out, std::size_t x0, std::size_t x_end, bool colour_first, bool colour_is_red, int variant, bool rgb,
    bool stream);
std::size_t demosaic_row8_avx2(const std::uint8_t* up, const std::uint8_t* cur, const std::uint8_t* dn,
    std::uint8_t* out, std::size_t x0, std::size_t x_end, bool colour_first, bool colour_is_red, int variant, bool rgb,
    bool stream);

// Register width in bits of the widest row kernel used (512, 256, 128, or 0 for scalar code): what the processor
// runs, at most the cap. Tests and benchmarks cap it to reach the kernels of older processors.
unsigned demosaic_bits();
void cap_demosaic_bits(unsigned bits);

// A long enough row of `step`-pixel kernel steps with streamed stores on whole 64-byte output lines alone: a line that
// takes plain stores as well costs a read and a partial write-combining flush, more than plain stores alone. run(from,
// limit, first, streamed) writes pixels from, from + step, ... while the step's right neighbour is short of limit,
// `from` being the row's coloured site when `first`; streamed: with stores that bypass the caches, to an output aligned
// to the step's bytes. Plain steps up to the first pixel p from x + step on whose output starts a line, streamed ones
// over whole groups of 64 pixels (three lines) from p, plain ones after them, the last one ending on a pixel of x's
// site parity, which it returns. x where the row is too short to stream a line (nothing written then).
template <std::size_t Step, class Run>
std::size_t streamed_row(std::uint8_t* out, std::size_t x, std::size_t x_end, bool colour_first, const Run& run)
{
    if (x + 3 * 64 >= x_end)
        return x;
    // 43 is the inverse of 3 modulo 64.
    const std::size_t p = x + Step + (((0 - reinterpret_cast<std::uintptr_t>(out + 3 * (x + Step))) * 43) & 63);
    std::size_t last = x_end - Step - 1;
    last -= (last - x) % 2;
    if (p + 64 > last)
        return x;
    const bool first_at_p = colour_first == ((p - x) % 2 == 0);
    const std::size_t streamed_end = p + (last - p) / 64 * 64;
    run(x, p, colour_first, false);
    run(p - Step, p + 1, first_at_p, false);
    run(p, streamed_end + 1, first_at_p, true);
    run(streamed_end, last + Step, first_at_p, false);
    run(last, last + Step + 1, colour_first, false);
    return last + Step;
}

// pick(std::integral_constant<int, V>()) for the variant V (0, 1 or 2; 0 for any other value).
template <class Pick> std::size_t with_variant(int variant, const Pick& pick)
{
    switch (variant) {
    case 1:
        return pick(std::integral_constant<int, 1>());
    case 2:
        return pick(std::integral_constant<int, 2>());
    default:
        return pick(std::integral_constant<int, 0>());
    }
}

// A row through the kernel steps of `Step` pixels of the variant (as with_variant takes it): steps(v, s, from, limit,
// first) runs those of variant v with streamed stores where s is true (both integral constants), row(v) the whole
// row with plain ones; streamed_row takes the row where `stream` asks for it and the row is long enough.
template <std::size_t Step, class Steps, class Row>
std::size_t kernel_row(std::uint8_t* out, std::size_t x0, std::size_t x_end, bool colour_first, int variant,
    bool stream, const Steps& steps, const Row& row)
{
    return with_variant(variant, [&](auto v) {
        const auto run = [&](std::size_t from, std::size_t limit, bool first, bool streamed) {
            streamed ? steps(v, std::true_type {}, from, limit, first)
                     : steps(v, std::false_type {}, from, limit, first);
        };
        const std::size_t end = stream ? streamed_row<Step>(out, x0, x_end, colour_first, run) : x0;
        return end != x0 ? end : row(v);
    });
}

} // namespace lyx::imgtool::simd
