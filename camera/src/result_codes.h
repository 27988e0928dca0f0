// Result codes of the camera layer's operations, one table per operation: (name, code, meaning).
// The transport core and the viewer logic keep tables of this shape but not these codes: each layer's
// numbers are what its own callers are given, and -1 means another thing per operation and per layer.
#pragma once

// ICamera::Open
#define GENICAMWRAP_OPEN_RESULTS(X)                                                                                    \
    X(kOpenNoProducer, -1, "the device information has no producer")                                                   \
    X(kOpenDeviceFailed, -2, "no interface, its device list update failed or the open failed")                         \
    X(kOpenNoRemotePort, -3, "no remote device port")                                                                  \
    X(kOpenStreamCountFailed, -4, "reading the number of data streams failed")                                         \
    X(kOpenNoStream, -5, "the device has no data stream")                                                              \
    X(kOpenStreamIdFailed, -6, "reading the first data stream's id failed")                                            \
    X(kOpenStreamFailed, -7, "opening the data stream failed")                                                         \
    X(kOpenForeignFamily, -20, "not a camera of the family the layer serves")                                          \
    X(kOpenBuffersHeld, -21, "images still hold buffers of the last connection, and with them its device")

// ICamera::StartGrab
#define GENICAMWRAP_START_RESULTS(X)                                                                                   \
    X(kStartRunning, -1, "acquisition is already running")                                                             \
    X(kStartNotOpen, -2, "the device, remote device or data stream is not open")                                       \
    X(kStartNoProducer, -3, "no producer")                                                                             \
    X(kStartNoStream, -4, "no data stream handle")                                                                     \
    X(kStartNoNodeMap, -5, "no node map to read the payload from")                                                     \
    X(kStartNoBuffers, -6, "payload size below 1, or the first buffer failed")                                         \
    X(kStartEventFailed, -7, "registering the new-buffer event failed")                                                \
    X(kStartRefused, -8, "the producer refused to start acquisition")

// ICamera::GrabImage; a buffer that cannot be described adds its fill code to kGrabBufferUnusable.
#define GENICAMWRAP_GRAB_RESULTS(X)                                                                                    \
    X(kGrabNoImage, -1, "null output pointer or no acquisition started")                                               \
    X(kGrabNotRunning, -2, "acquisition not running")                                                                  \
    X(kGrabNoProducer, -3, "no producer")                                                                              \
    X(kGrabNoStream, -4, "no data stream")                                                                             \
    X(kGrabNoEvent, -5, "no new-buffer event")                                                                         \
    X(kGrabWaitFailed, -10, "any other failure of the wait")                                                           \
    X(kGrabTimeout, -11, "time-out")                                                                                   \
    X(kGrabAborted, -12, "wait aborted")                                                                               \
    X(kGrabBufferTooSmall, -13, "buffer too small")                                                                    \
    X(kGrabChunkUnparsable, -14, "chunk data unparsable")                                                              \
    X(kGrabResourcesExhausted, -15, "resources exhausted")                                                             \
    X(kGrabBufferUnusable, -20, "base of the codes of an unusable buffer")

// Filling an acquired image from its buffer (kGrabBufferUnusable + code for GrabImage).
#define GENICAMWRAP_FILL_RESULTS(X)                                                                                    \
    X(kFillNoHandle, -1, "missing producer, stream or buffer")                                                         \
    X(kFillInfoRefused, -2, "a buffer information item was refused")                                                   \
    X(kFillIncomplete, -3, "incomplete frame")                                                                         \
    X(kFillNoBase, -4, "null base address")                                                                            \
    X(kFillTooLarge, -6, "image larger than the buffer")                                                               \
    X(kFillNotAnnounced, -7, "a buffer the layer never announced, one an image still holds, or memory not its own")

// ICamera::RegisterNotify and the event registration behind it.
#define GENICAMWRAP_NOTIFY_RESULTS(X)                                                                                  \
    X(kNotifyStreamEventTaken, -10, "the data stream's new-buffer event belongs to acquisition")                       \
    X(kNotifyNothingToDo, -1, "already registered, not registered, null listener or unknown source")                   \
    X(kNotifyNotOpen, -2, "the module is not open")                                                                    \
    X(kNotifyStarted, -3, "the registration runs already")                                                             \
    X(kNotifyRefused, -4, "the producer refused the registration")

// ICamera::SetCLParam
#define GENICAMWRAP_CL_PARAM_RESULTS(X) X(kCLParamRefused, -1, "not a Camera Link camera, or one connected already")

// Loading a producer: library init, transport layer and its interfaces.
#define GENICAMWRAP_CTI_INIT_RESULTS(X)                                                                                \
    X(kCtiInitFailed, -1, "GCInitLib failed")                                                                          \
    X(kCtiTLOpenFailed, -2, "TLOpen failed")                                                                           \
    X(kCtiListUpdateFailed, -3, "TLUpdateInterfaceList failed")                                                        \
    X(kCtiCountFailed, -4, "TLGetNumInterfaces failed")                                                                \
    X(kCtiNoInterface, -5, "no interface")                                                                             \
    X(kCtiInterfaceIdFailed, -6, "TLGetInterfaceID failed")                                                            \
    X(kCtiInterfaceOpenFailed, -7, "TLOpenInterface failed")

namespace RODIDEZORI::result {

// Turns each table above into an enum of int constants. The macro keeps the name and code of a row
// and drops its meaning: X(kGrabTimeout, -11, "time-out") becomes "kGrabTimeout = -11,". The enums
// are unscoped, so their names share this namespace and must differ across all tables, while codes
// may repeat, as -1 does. They convert to int by themselves, which lets CNotify::Start and CGrab
// return them directly. Success is 0 and has no row, so a new row needs a code other than 0.
#define GENICAMWRAP_RESULT_ENUM(name, code, meaning) name = code,
// The codes run from -1 to -7 and go on at -20, so a caller must not take them for a dense range
// or use them as an index. kOpenBuffersHeld passes once the images of the last connection have
// been released, as their buffers keep its device open.
enum OpenResult : int { GENICAMWRAP_OPEN_RESULTS(GENICAMWRAP_RESULT_ENUM) };
// kStartNoBuffers stands for several causes: a payload size of 0, a first buffer that cannot be
// had, and a declared payload far beyond what the image needs, which the acquisition tests also
// expect as -6. The code alone does not tell a caller which one it was.
enum StartResult : int { GENICAMWRAP_START_RESULTS(GENICAMWRAP_RESULT_ENUM) };
// CGrab::Grabbing tells kGrabTimeout from the other failures: a time-out has already waited, while
// the others make it pause. kGrabBufferUnusable is a base to which a fill code is added: an
// incomplete frame gives -20 + -3 = -23. The present fill codes reach from -21 to -27 and so meet
// no other grab code. An image can come with such a code and must still be released.
enum GrabResult : int { GENICAMWRAP_GRAB_RESULTS(GENICAMWRAP_RESULT_ENUM) };
// These must stay negative because they are added to kGrabBufferUnusable. A code of 9 would give
// -20 + 9 = -11 and read as a time-out. The value -5 is not used. Once added, a code has meaning
// only next to its operation: -20 + -1 = -21 is also kOpenBuffersHeld in the open table.
enum FillResult : int { GENICAMWRAP_FILL_RESULTS(GENICAMWRAP_RESULT_ENUM) };
// CNotify::Start returns only -2, -3 and -4 of these; -1 and -10 belong to the registration call
// around it. The table lists -10 first, which changes nothing, since each row carries its own code
// and none is counted up from the row before.
enum NotifyResult : int { GENICAMWRAP_NOTIFY_RESULTS(GENICAMWRAP_RESULT_ENUM) };
// A table of one row works the same way, as C++ allows the comma left after the last enumerator.
// Both causes, another kind of camera and one already connected, share -1, so a caller cannot tell
// them apart by the code.
enum CLParamResult : int { GENICAMWRAP_CL_PARAM_RESULTS(GENICAMWRAP_RESULT_ENUM) };
// The codes follow the order of the GenTL calls that load a producer, so a code also tells how far
// loading came: -4 means that the library, the transport layer and the list update had succeeded.
// kCtiNoInterface is the one row that names no failed call.
enum CtiInitResult : int { GENICAMWRAP_CTI_INIT_RESULTS(GENICAMWRAP_RESULT_ENUM) };
#undef GENICAMWRAP_RESULT_ENUM

} // namespace RODIDEZORI::result
