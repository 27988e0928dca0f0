// What the fuzz target tells the fuzzing producer and asks it: the answers come from the input bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzzcti {

struct Control {
    // Starts a new input: forgets every module, buffer and register, then reads the answers from `data`.
    void (*reset)(const std::uint8_t* data, std::size_t size);
    // True when [begin, begin + size) lies inside one buffer that the consumer had announced or allocated.
    bool (*inside_buffer)(const void* begin, std::size_t size);
    // Frees the buffers the consumer left announced (the layer revokes them, but a test keeps no leak).
    void (*drop_buffers)();
};

} // namespace fuzzcti

extern "C" __attribute__((visibility("default"))) const fuzzcti::Control* fuzzcti_control();
