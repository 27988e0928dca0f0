// Pointing camera handles at their logical cameras.
#include <LYXSDK/LyxTypes.h>

namespace LYXSDK {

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
