// Pointing camera handles at their logical cameras.
#include <LYXSDK/LyxTypes.h>
#include <cstring>

namespace LYXSDK {

// Stores an implementation pointer in a camera handle, through its field or, for an untyped
// handle, by raw copy; a null handle is ignored.
void SetWrapperValue(void* handle, void* impl, bool secondWord)
{
    if (handle != nullptr) {
        // With secondWord set, the copy starts 8 bytes in on a 64-bit platform.
        std::memcpy(static_cast<char*>(handle) + (secondWord ? sizeof(void*) : 0), &impl, sizeof impl);
    }
}

void SetWrapperValue(LyxCamera* handle, LogicCamera* impl)
{
    if (handle != nullptr) {
        handle->m_impl = impl;
    }
}

void SetWrapperValue(Lyx3DCamera* handle, LogicCamera* impl)
{
    if (handle != nullptr) {
        handle->m_impl = impl;
    }
}

} // namespace LYXSDK
