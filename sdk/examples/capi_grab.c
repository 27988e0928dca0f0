/* A C program on the SDK's C API: finds a camera by serial number, grabs payloads by pull and by callback. */
#include <LYXSDK/LyxCamApi.h>
#include <pthread.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

/* The records as a C compiler lays them out are the library's. */
_Static_assert(sizeof(_LYX_DEVICE_INFO_) == 2312, "device record");
_Static_assert(offsetof(_LYX_DEVICE_INFO_, info) == 264, "device record view");
_Static_assert(offsetof(_LYX_DEVICE_INFO_, info.gigeInfo.ip) == 464, "GigE address");
_Static_assert(sizeof(_LYX_DEVICE_INFO_LIST_) == 591876, "device list");
_Static_assert(sizeof(_LYX_CAM_IMAGE_ATTRIBUTE_) == 88, "attribute record");
_Static_assert(sizeof(_LYX_NODE_VAL_ENUM_) == 16912, "enumeration record");
_Static_assert(sizeof(_LYX_CAM_SL3D_DATA_) == 176, "structured-light plane");

/* State shared by PushFrames and the SDK's calls of OnPayload. The mutex guards received and
   failures. It lives on PushFrames' stack, so the callback must be unregistered before that
   function returns. */
typedef struct {
    void* device;
    pthread_mutex_t mutex;
    pthread_cond_t changed;
    int received;
    int wanted;
    int failures;
} Pushed;

/* Handles one pushed payload. The registration turned automatic release off, so the payload is
   given back here. The SDK calls are made before the mutex is taken, which keeps the waiting
   thread's lock short. */
static void OnPayload(void* payload, void* user)
{
    Pushed* pushed = (Pushed*)user;
    _LYX_CAM_IMAGE_ATTRIBUTE_ attribute;
    int ok = LyxCam_Payload_GetAttribute(payload, &attribute) == 0 && attribute.width > 0;
    ok = ok && LyxCam_FreePayload(pushed->device, payload) == 0;
    pthread_mutex_lock(&pushed->mutex);
    /* Failed payloads count as received too, so the waiter does not sit out its time-out over one;
       failures decides the result afterwards. */
    pushed->received++;
    pushed->failures += !ok;
    pthread_cond_broadcast(&pushed->changed);
    pthread_mutex_unlock(&pushed->mutex);
}

static int Check(unsigned int code, const char* what)
{
    if (code != 0) {
        fprintf(stderr, "%s failed: %u\n", what, code);
    }
    return code == 0;
}

/* Runs up to ten discoveries and creates a handle for the first record with this serial. Returns
   NULL when the list cannot be allocated, a discovery fails or no device was made. The caller
   deletes the handle. */
static void* FindAndCreate(const char* serial)
{
    /* The list takes more than half a megabyte, so it goes on the heap. */
    _LYX_DEVICE_INFO_LIST_* list = calloc(1, sizeof *list);
    void* device = NULL;
    for (int attempt = 0; attempt < 10 && device == NULL && list != NULL; ++attempt) {
        if (!Check(LyxCam_DiscoveryDevices(list, LyxCamTL_GigE), "discovery")) {
            break;
        }
        for (uint32_t i = 0; i < list->count; ++i) {
            if (strcmp(list->devices[i].info.gigeInfo.serialNumber, serial) == 0) {
                Check(LyxCam_CreateDevice(&device, &list->devices[i]), "create");
                /* Leaves only the search of this list; a failed creation keeps device NULL and the
                   outer loop discovers again. */
                break;
            }
        }
    }
    free(list);
    return device;
}

static int PullFrames(void* device, int frames)
{
    int ok = Check(LyxCam_StartGrabbing(device), "start (pull)");
    for (int i = 0; ok && i < frames; ++i) {
        void* payload = NULL;
        const unsigned int code = LyxCam_Grab(device, &payload);
        if (code == 100100024u) { /* a lost frame: the camera keeps streaming */
            /* Cancels the loop's increment, so a lost frame does not use up one of the wanted
               frames. */
            --i;
            continue;
        }
        ok = Check(code, "grab");
        uint64_t size = 0;
        _LYX_CAM_IMAGE_ATTRIBUTE_ attribute;
        ok = ok && Check(LyxCam_Payload_GetAttribute(payload, &attribute), "attribute");
        /* With no output buffer this only asks for the size. One byte per pixel is expected: 640 x
           480 must give 307200. */
        ok = ok && Check(LyxCam_Payload_ConvertImage(&attribute, payload, LyxCamPixel_Auto, NULL, &size, true), "size");
        ok = ok && size == attribute.width * attribute.height;
        if (payload != NULL) {
            /* The call stands before "&& ok" so that a payload is freed even after an earlier
               check failed. */
            ok = Check(LyxCam_FreePayload(device, payload), "free") && ok;
        }
    }
    return Check(LyxCam_StopGrabbing(device), "stop (pull)") && ok;
}

static int PushFrames(void* device, int frames)
{
    Pushed pushed = { device, PTHREAD_MUTEX_INITIALIZER, PTHREAD_COND_INITIALIZER, 0, frames, 0 };
    int ok = Check(LyxCam_RegisterPayloadCallBack(device, OnPayload, &pushed, false), "register");
    ok = ok && Check(LyxCam_StartGrabbing(device), "start (push)");
    struct timespec deadline;
    /* A condition variable with default attributes measures its deadline on the realtime clock.
       The 30 seconds cover all frames together. */
    clock_gettime(CLOCK_REALTIME, &deadline);
    deadline.tv_sec += 30;
    pthread_mutex_lock(&pushed.mutex);
    /* Testing the count under the mutex covers payloads that came before the wait and wake-ups
       without a payload. */
    while (ok && pushed.received < frames) {
        if (pthread_cond_timedwait(&pushed.changed, &pushed.mutex, &deadline) != 0) {
            fprintf(stderr, "%d of %d payloads pushed\n", pushed.received, frames);
            ok = 0;
        }
    }
    pthread_mutex_unlock(&pushed.mutex);
    /* Grabbing stops first, then the callback is removed, both even after a failure. */
    ok = Check(LyxCam_StopGrabbing(device), "stop (push)") && ok;
    ok = Check(LyxCam_RegisterPayloadCallBack(device, NULL, NULL, true), "unregister") && ok;
    return ok && pushed.failures == 0;
}

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: %s serial frames\n", argv[0]);
        return 2;
    }
    const int frames = atoi(argv[2]);
    if (LyxCam_GetSDKVersion() != 0x01060100u) {
        return 1;
    }
    void* device = FindAndCreate(argv[1]);
    if (device == NULL) {
        fprintf(stderr, "camera %s not found\n", argv[1]);
        return 1;
    }
    int ok = Check(LyxCam_OpenDevice(device), "open");
    ok = ok && Check(LyxCam_SetGrabTimeout(device, 1000), "timeout");
    ok = ok && PullFrames(device, frames);
    ok = ok && PushFrames(device, frames);
    /* Close and delete run whatever failed before, and keep the failure in ok. */
    ok = Check(LyxCam_CloseDevice(device), "close") && ok;
    ok = Check(LyxCam_DeleteDevice(device), "delete") && ok;
    printf("%s: %d payloads pulled and %d pushed\n", ok ? "ok" : "failed", frames, frames);
    return ok ? 0 : 1;
}
