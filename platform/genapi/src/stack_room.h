// How much of the calling thread's stack is left, so that recursive parsers refuse input before it runs out.
#pragma once

#include <cstddef>
#include <cstdint>

namespace GenApi_3_4::detail {

class StackRoom {
public:
    // Reads the bounds of the calling thread's stack (once per thread).
    StackRoom();
    // False when the caller's frame is so near the end of the stack that a parser frame more, the
    // exception that refuses the input and its unwinding might not fit.
    bool enough() const;

private:
    std::uintptr_t low_ = 0; // lowest usable address plus the reserve; 0 when unknown
};

} // namespace GenApi_3_4::detail
