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

namespace LYXSDK {

// Signed 64-bit as the C++ API returns them; the C API hands out the same values as unsigned 32-bit.
enum SdkCode : std::int64_t {
#define LYX_SDK_CODE_ENUM(name, value, message) k##name = value,
    LYX_SDK_CODES(LYX_SDK_CODE_ENUM)
#undef LYX_SDK_CODE_ENUM
};

// The message of a code, null for a value without one.
const char* SdkCodeMessage(std::int64_t code);

} // namespace LYXSDK
