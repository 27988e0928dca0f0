// A bridge library with the recorder functions but without LyxSaveImage.
#include <cvbridge/LyxCvBridge.h>

extern "C" {
__attribute__((visibility("default"))) LyxIVideoRecorder* LyxCreateVideoRecorder()
{
    return nullptr;
}
__attribute__((visibility("default"))) void LyxReleaseVideoRecorder(LyxIVideoRecorder*) { }
}
