// The SDK's status codes with their messages, written once; both APIs return these values.
#pragma once

#include <cstdint>

// X(name, value, message). Messages are the SDK's own texts, misspellings included.
#define LYX_SDK_CODES(X)                                                                                               \
    X(Success, 0, "Success")                                                                                           \
    X(InvalidHandle, 100100001, "Incorrect initialization object")                                                     \
    X(InvalidParameter, 100100002, "Parameter is invalid")                                                             \
    X(VersionMismatch, 100100003, "SDK version mismatch")                                                              \
    X(UnknownError, 100100004, "Unknow error")                                                                         \
    X(SearchFailed, 100100005, "Failed to search Camera")                                                              \
    X(CallConflict, 100100006, "Function or interface call conflict")                                                  \
    X(SetIpFailed, 100100007, "Failed to modify camera ip address")                                                    \
    X(SetPersistentIpFailed, 100100008, "Failed to modify persistent camera ip address")                               \
    X(CreateCameraFailed, 100100009, "Failed to create a camera object")                                               \
    X(CameraException, 100100010, "Camera operation exception")                                                        \
    X(CameraNotFound, 100100011, "Cannot to find Camera")                                                              \
    X(CameraOffline, 100100012, "Camera is offline")                                                                   \
    X(OpenFailed, 100100013, "Failed to open camera")                                                                  \
    X(CameraAcqMismatch, 100100014, "Camera mismatch witch ACQ")                                                       \
    X(NotSupported, 100100015, "Camera does not support")                                                              \
    X(NotOpen, 100100016, "Camera isn't open")                                                                         \
    X(AlreadyOpen, 100100017, "Camera allready open")                                                                  \
    X(Occupied, 100100018, "Camera occupied by another device")                                                        \
    X(Removed, 100100019, "The camera was removed")                                                                    \
    X(StartGrabFailed, 100100020, "Failed to start grab")                                                              \
    X(NotGrabbing, 100100021, "Camera isn't grabbing")                                                                 \
    X(AlreadyGrabbing, 100100022, "Camera is grabbing")                                                                \
    X(GrabFailed, 100100023, "Camera grab failed")                                                                     \
    X(GrabTimeout, 100100024, "Grab image timeout")                                                                    \
    X(WaitTriggerFailed, 100100025, "Wait for trigger failed")                                                         \
    X(SoftwareTriggerFailed, 100100026, "Failed to set software trigger")                                              \
    X(GrabException, 100100027, "Camera grab image exception")                                                         \
    X(CaptureInterrupted, 100100028, "Capture interrupted")                                                            \
    X(CaptureBufferShort, 100100029, "Insufficient buffer for capture")                                                \
    X(SetValueFailed, 100100030, "Failed to set parameter value")                                                      \
    X(GetValueFailed, 100100031, "Failed to Get parameter value")                                                      \
    X(SendCommandFailed, 100100032, "Failed to send command")                                                          \
    X(AckFailed, 100100033, "Get ACK failed, maybe result of wrong IP")                                                \
    X(ConfigFileError, 100100034, "Open camera configuration file error")                                              \
    X(XmlTypeError, 100100040, "XML type error")                                                                       \
    X(NodeNameInvalid, 100100041, "Node name is invalid")                                                              \
    X(NodeNotReadable, 100100042, "Node is forbidden to read")                                                         \
    X(NodeNotWritable, 100100043, "Node is forbidden to write")                                                        \
    X(NodeTypeInvalid, 100100044, "Node type is invalid")                                                              \
    X(NodeTypeMismatch, 100100045, "Node type is unmatched")                                                           \
    X(NodeValueWrong, 100100046, "The value of node is wrong")                                                         \
    X(NodeMapFailed, 100100047, "Failed to access the node map")                                                       \
    X(RootNodeFailed, 100100048, "Failed to get root node")                                                            \
    X(TraverseFailed, 100100049, "Failed to traverse nodes")                                                           \
    X(ImageDataInvalid, 100100050, "Image data is invalid")                                                            \
    X(ImageFileFailed, 100100051, "Failed to create image file")                                                       \
    X(ImageTypeUnsupported, 100100052, "Image type does not support")                                                  \
    X(ImageIncomplete, 100100053, "Grab Image not complete")                                                           \
    X(ImageConvertFailed, 100100054, "Failed to convert to image")                                                     \
    X(ImageFormatWrong, 100100055, "Image format is wrong")                                                            \
    X(ImagePropertiesFailed, 100100056, "Failed to get image properties")                                              \
    X(ImageOutOfBounds, 100100057, "Image data out of bounds")                                                         \
    X(ChunkEmpty, 100100060, "Chunk data is empty")                                                                    \
    X(ChunkLengthAbnormal, 100100061, "Chunk data length is abnormal")                                                 \
    X(ChunkParseException, 100100062, "Chunk parsing exception")                                                       \
    X(AllocFailed, 100100070, "Memory allocation failed")                                                              \
    X(AppendBufferFailed, 100100071, "Failed to append buffer")                                                        \
    X(ResourceExhausted, 100100072, "System resource exhausted")                                                       \
    X(TargetMemoryShort, 100100073, "Insufficient memory length at the target address")                                \
    X(CtiObjectFailed, 100120001, "Failed to get CTI object")                                                          \
    X(AnyPortNull, 100120002, "Failed to get any port (card port, data stream port, or device port) is null")          \
    X(IfPortFailed, 100120003, "Failed to get IF port")                                                                \
    X(DevicePortFailed, 100120004, "Failed to get device port")                                                        \
    X(StreamPortFailed, 100120005, "Failed to get device data stream port")                                            \
    X(StreamFailed, 100120006, "Failed to get device data stream")                                                     \
    X(StreamCountZero, 100120007, "Device data stream count is zero")                                                  \
    X(StreamIdFailed, 100120008, "Failed to get device data stream ID")                                                \
    X(OpenStreamFailed, 100120009, "Failed to open data stream")                                                       \
    X(DeviceNodeMapNull, 100120010, "Device nodemap is null")                                                          \
    X(InvalidPayloadSize, 100120011, "Invalid payload size")                                                           \
    X(RegisterEventFailed, 100120012, "Failed to register image event")                                                \
    X(CtiError, 100120013, "CTI error")                                                                                \
    X(DsError, 100120014, "DS error")                                                                                  \
    X(GenTLEventError, 100120015, "GenTL Event error")                                                                 \
    X(BufError, 100120016, "Buf error")

// Translations of access-layer and IP-library results: X(table, source code, SDK code name).
#define LYX_SDK_TRANSLATIONS(X)                                                                                        \
    X(OpenFailed, -1, CtiObjectFailed)                                                                                 \
    X(OpenFailed, -2, IfPortFailed)                                                                                    \
    X(OpenFailed, -3, DevicePortFailed)                                                                                \
    X(OpenFailed, -4, StreamFailed)                                                                                    \
    X(OpenFailed, -5, StreamCountZero)                                                                                 \
    X(OpenFailed, -6, StreamIdFailed)                                                                                  \
    X(OpenFailed, -7, OpenStreamFailed)                                                                                \
    X(StartGrabFailed, -1, StartGrabFailed)                                                                            \
    X(StartGrabFailed, -2, AnyPortNull)                                                                                \
    X(StartGrabFailed, -3, CtiObjectFailed)                                                                            \
    X(StartGrabFailed, -4, StreamPortFailed)                                                                           \
    X(StartGrabFailed, -5, DeviceNodeMapNull)                                                                          \
    X(StartGrabFailed, -6, InvalidPayloadSize)                                                                         \
    X(StartGrabFailed, -7, AllocFailed)                                                                                \
    X(StartGrabFailed, -8, AppendBufferFailed)                                                                         \
    X(StartGrabFailed, -9, RegisterEventFailed)                                                                        \
    X(StartGrabFailed, -10, StartGrabFailed)                                                                           \
    X(GrabFailed, -1, InvalidParameter)                                                                                \
    X(GrabFailed, -2, NotGrabbing)                                                                                     \
    X(GrabFailed, -3, CtiError)                                                                                        \
    X(GrabFailed, -4, DsError)                                                                                         \
    X(GrabFailed, -5, GenTLEventError)                                                                                 \
    X(GrabFailed, -10, GrabException)                                                                                  \
    X(GrabFailed, -11, GrabTimeout)                                                                                    \
    X(GrabFailed, -12, CaptureInterrupted)                                                                             \
    X(GrabFailed, -13, CaptureBufferShort)                                                                             \
    X(GrabFailed, -14, ChunkParseException)                                                                            \
    X(GrabFailed, -15, ResourceExhausted)                                                                              \
    X(GrabFailed, -21, CtiError)                                                                                       \
    X(GrabFailed, -22, ImagePropertiesFailed)                                                                          \
    X(GrabFailed, -23, ImageIncomplete)                                                                                \
    X(GrabFailed, -24, BufError)                                                                                       \
    X(GrabFailed, -25, ImageFormatWrong)                                                                               \
    X(GrabFailed, -26, ImageOutOfBounds)                                                                               \
    X(SetCameraIP, -1, Removed)                                                                                        \
    X(SetCameraIP, -2, SetIpFailed)                                                                                    \
    X(SetCameraIP, -4, SetPersistentIpFailed)                                                                          \
    X(SetCLParam, -1, OpenFailed)                                                                                      \
    X(SetCLParam, -2, OpenFailed)                                                                                      \
    X(SetCLParam, -3, OpenFailed)                                                                                      \
    X(SetCLParam, -4, OpenFailed)

// The translation tables with their function stems and the code of any result they lack:
// X(table, function stem, default SDK code name).
#define LYX_SDK_TRANSLATION_TABLES(X)                                                                                  \
    X(OpenFailed, OpenFailed, OpenFailed)                                                                              \
    X(StartGrabFailed, StartGrabFailed, StartGrabFailed)                                                               \
    X(GrabFailed, GrabFailed, GrabFailed)                                                                              \
    X(SetCameraIP, SetCameraIPFailed, SetIpFailed)                                                                     \
    X(SetCLParam, SetCLParamFailed, OpenFailed)

namespace LYXSDK {

// Signed 64-bit as the C++ API returns them; the C API hands out the same values as unsigned 32-bit.
enum SdkCode : std::int64_t {
// Pastes a k before the row's name, so X(ChunkEmpty, 100100060, ...) becomes kChunkEmpty =
// 100100060. The message is ignored here and used by SdkCodeMessage, which expands the same rows,
// so a new row gains its constant and its text together. A repeated name fails to compile in this
// enum; a repeated value would be accepted here but fails in that function's switch.
#define LYX_SDK_CODE_ENUM(name, value, message) k##name = value,
    // Every row states its value, so the gaps in the numbering, such as 100100034 to 100100040,
    // survive and reordering rows changes no code. Callers of both APIs see these numbers, so
    // changing one changes what they receive. The largest, 100120016, fits in 32 bits, so the C
    // API loses nothing by narrowing. The enum is unscoped, which lets functions returning
    // std::int64_t return a constant without a cast. The comma after the last row is allowed in an
    // enum.
    LYX_SDK_CODES(LYX_SDK_CODE_ENUM)
#undef LYX_SDK_CODE_ENUM
};

// The message of a code, null for a value without one.
const char* SdkCodeMessage(std::int64_t code);

} // namespace LYXSDK
