/* The SDK's C interface: device records, handles, grabbing, features, feature files and payload parsing. */
#ifndef LYXSDK_LYXCAMAPI_H
#define LYXSDK_LYXCAMAPI_H

#include "camsdk_export.h"

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Which of a device's five register descriptions an operation works on. */
typedef enum LyxCamDeviceXmlType {
    LyxCamDeviceXml_RemoteDevice = 0,
    LyxCamDeviceXml_LocalDevice = 1,
    LyxCamDeviceXml_System = 2,
    LyxCamDeviceXml_Interface = 3,
    LyxCamDeviceXml_DataStream = 4
} LyxCamDeviceXmlType;

/* Transport-layer bits of a record and of discovery masks. */
enum {
    /* Each layer is one bit, so a mask joins several with OR: GigE and USB3 together are 1 | 2 =
       3. */
    LyxCamTL_GigE = 1,
    LyxCamTL_Usb3 = 2,
    LyxCamTL_CL = 4,
    LyxCamTL_CXP = 8,
    LyxCamTL_IIDC = 16,
    LyxCamTL_UVC = 32,
    LyxCamTL_CLHS = 64,
    LyxCamTL_Ethernet = 128,
    LyxCamTL_PCI = 256,
    LyxCamTL_CL_CAM_ONLY = 0x8000
};

/* Device kinds of a record. */
enum { LyxCamDev_2D = 2, LyxCamDev_3DLP = 3, LyxCamDev_SL3D = 4 };

/* GenICam pixel format codes of the formats the SDK names. */
typedef enum LyxCamPixelType {
    /* Zero is no format's code, which leaves it free to mean that the conversion chooses. */
    LyxCamPixel_Auto = 0,
    /* The codes describe their own layout: the top byte is 01 for one sample per pixel and 02 for
       colour, the next byte is the bits a pixel takes, and the low half is the format's number.
       0x01080001 takes 8 bits, 0x02300033 takes 0x30 = 48 bits, or 6 bytes. */
    LyxCamPixel_Mono8 = 0x01080001,
    LyxCamPixel_Mono8s = 0x01080002,
    LyxCamPixel_Mono10 = 0x01100003,
    /* Packed and p formats are laid out differently: Mono10Packed takes 12 bits a pixel and
       Mono10p takes 10, so four pixels need 6 bytes in one and 5 in the other. */
    LyxCamPixel_Mono10Packed = 0x010C0004,
    LyxCamPixel_Mono12 = 0x01100005,
    LyxCamPixel_Mono12Packed = 0x010C0006,
    LyxCamPixel_Mono16 = 0x01100007,
    LyxCamPixel_Mono10p = 0x010A0046,
    LyxCamPixel_Mono12p = 0x010C0047,
    LyxCamPixel_Mono14 = 0x01100025,
    LyxCamPixel_Mono14p = 0x010E0104,
    /* Bayer codes share the top byte 01 with the mono ones, since each pixel holds one colour
       sample. The top byte alone therefore does not tell a mono source from a Bayer one. */
    LyxCamPixel_BayerGR8 = 0x01080008,
    LyxCamPixel_BayerRG8 = 0x01080009,
    LyxCamPixel_BayerGB8 = 0x0108000A,
    LyxCamPixel_BayerBG8 = 0x0108000B,
    LyxCamPixel_BayerRG16 = 0x01100011,
    LyxCamPixel_RGB8 = 0x02180014,
    /* Differs from RGB8 only in channel order. Both take 3 bytes a pixel, so a buffer size cannot
       reveal a mix-up. */
    LyxCamPixel_BGR8 = 0x02180015,
    LyxCamPixel_RGB16 = 0x02300033,
    LyxCamPixel_BGR16 = 0x0230004B
} LyxCamPixelType;

/* These values are for LyxCam_LP3D_SetGrabType. The payloadMode of an image attribute numbers
   line-profile payloads 11 to 13, so the two must not be compared directly. */
typedef enum LyxCamLp3dGrabMode {
    LyxCamLp3d_ProfileAndImage = 1,
    LyxCamLp3d_Calibrated = 2,
    LyxCamLp3d_CalibratedBatch = 3
} LyxCamLp3dGrabMode;

/* Zero is Other here, so a zeroed node record reads as type Other, name space Custom, visibility
   Beginner and access NotImplemented, not as an invalid record. */
typedef enum LyxCamNodeType {
    LyxCamNode_Other = 0,
    LyxCamNode_Boolean = 1,
    LyxCamNode_Integer = 2,
    LyxCamNode_Float = 3,
    LyxCamNode_Enumeration = 4,
    LyxCamNode_Command = 5,
    LyxCamNode_String = 6,
    LyxCamNode_Category = 7,
    LyxCamNode_Register = 8
} LyxCamNodeType;

typedef enum LyxCamNodeNameSpace {
    LyxCamNameSpace_Custom = 0,
    LyxCamNameSpace_Standard = 1,
    LyxCamNameSpace_Undefined = 2
} LyxCamNodeNameSpace;

/* The levels rise from Beginner to Invisible, so a viewer can show nodes with a visibility up to
   its own level. Undefined is 99 and stays outside such a comparison. */
typedef enum LyxCamNodeVisibility {
    LyxCamVisibility_Beginner = 0,
    LyxCamVisibility_Expert = 1,
    LyxCamVisibility_Guru = 2,
    LyxCamVisibility_Invisible = 3,
    LyxCamVisibility_Undefined = 99
} LyxCamNodeVisibility;

/* These are plain numbers, not bits: a node is readable at 3 or 4 and writable at 2 or 4, so test
   for equality and not with a mask. */
typedef enum LyxCamNodeAccessMode {
    LyxCamAccess_NotImplemented = 0,
    LyxCamAccess_NotAvailable = 1,
    LyxCamAccess_WriteOnly = 2,
    LyxCamAccess_ReadOnly = 3,
    LyxCamAccess_ReadWrite = 4,
    LyxCamAccess_Undefined = 5,
    LyxCamAccess_CycleDetect = 6
} LyxCamNodeAccessMode;

/* Element type of a line-profile contour. */
typedef enum LyxCamPayloadDataType {
    /* The type fixes how much room LyxCam_Payload_LP3D_GetContour needs: 1 byte a value for U8 and
       S8, 2 for U16 and S16, 4 for S32 and F32, 8 for F64. For 100 points, S16 takes 200 bytes and
       F64 takes 800. */
    LyxCamData_U8 = 0,
    LyxCamData_S8 = 1,
    LyxCamData_U16 = 2,
    LyxCamData_S16 = 3,
    LyxCamData_S32 = 4,
    LyxCamData_F32 = 5,
    LyxCamData_F64 = 6
} LyxCamPayloadDataType;

/* A structured-light data-plane type as the camera numbers it. */
typedef uint32_t LyxCamPayloadSL3DTargetDataType;

/* Text fields are narrower here than in the USB3 and Camera Link records (16 bytes for a serial
   number, not 64), so code that copies between records must use the size of each field. */
typedef struct _LYX_GIGE_DEVICE_INFO_ {
    unsigned char status;
    char displayName[64];
    char manufacturer[32];
    char model[32];
    char version[32];
    char userDefinedName[16];
    char serialNumber[16];
    unsigned char mac[6];
    /* The dotted numbers 1, 2, 3, 4 are stored as bytes 01 02 03 04, which a little-endian host
       reads as 0x04030201. */
    uint32_t ip; /* first dotted number in the lowest-addressed byte */
    uint32_t subnetMask;
    uint32_t gateway;
    uint32_t adapterIp;
    uint32_t adapterMask;
    char adapterName[260];
} _LYX_GIGE_DEVICE_INFO_;

typedef struct _LYX_USB3_DEVICE_INFO_ {
    unsigned char status;
    char displayName[64];
    char manufacturer[64];
    char model[64];
    char version[64];
    char userDefinedName[64];
    char serialNumber[64];
    char guid[64];
    char exInfo11[64];
    char exInfo10[64];
} _LYX_USB3_DEVICE_INFO_;

typedef struct _LYX_CL_DEVICE_INFO_ {
    unsigned char status;
    char displayName[64];
    char manufacturer[64];
    char model[64];
    char version[64];
    char userDefinedName[64];
    char serialNumber[64];
    unsigned char exInfo21;
    unsigned char serialLinkFlag;
    uint32_t exInfo30;
    char exInfo23[64];
    char exInfo24[64];
    char exInfo25[64];
    char exInfo26[64];
    char exInfo27[64];
    char clSerialPort[64];
    char clProtocol[256];
} _LYX_CL_DEVICE_INFO_;

/* The members of info lie over the same bytes, so pick the one that fits tlType before reading.
   raw is larger than the three others and sets the union's size, which lets them grow up to 2048
   bytes without moving the records in a list. */
typedef struct _LYX_DEVICE_INFO_ {
    uint32_t tlType;
    uint32_t devType;
    unsigned char reserved[256];
    union {
        _LYX_GIGE_DEVICE_INFO_ gigeInfo;
        _LYX_USB3_DEVICE_INFO_ usb3Info;
        _LYX_CL_DEVICE_INFO_ clInfo;
        unsigned char raw[2048];
    } info;
} _LYX_DEVICE_INFO_;

/* Part of the binary layout: a program built with another value would disagree with the library
   about the size of the list. */
#define LYX_MAX_DEVICE_COUNT 256
/* One list takes 4 + 256 * 2312 = 591876 bytes, a large share of many thread stacks, so prefer the
   heap or static storage. Only the first count records are results. */
typedef struct _LYX_DEVICE_INFO_LIST_ {
    uint32_t count;
    _LYX_DEVICE_INFO_ devices[LYX_MAX_DEVICE_COUNT];
} _LYX_DEVICE_INFO_LIST_;

typedef struct _LYX_CAM_EVENT_ {
    uint64_t eventId;
    uint64_t timeStamp; /* host time in microseconds since 1970-01-01 UTC */
    void* data;
    uint64_t value;
} _LYX_CAM_EVENT_;

/* A plain C function pointer, so a capturing lambda or a member function does not fit. State
   travels through user, and a C++ exception must not leave the callback. */
typedef void (*LyxCamEventCallback)(_LYX_CAM_EVENT_* event, void* user);
/* Runs on the SDK's grab thread, so whatever user points to needs locking if other threads use it
   too. */
typedef void (*LyxCamPayloadCallback)(void* payload, void* user);

/* LyxCam_StartRecord takes this by value, which copies the path pointer but not its text. The text
   must stay valid at least for the length of that call. */
typedef struct _LYX_RECORD_INFO_ {
    uint32_t pixelType;
    uint32_t width;
    uint32_t height;
    float frameRate;
    uint32_t quality;
    uint32_t enabled;
    const char* path;
} _LYX_RECORD_INFO_;

/* A value must lie in the range and also on a step counted from minValue: with minimum 16, maximum
   40 and increment 8, 32 fits and 30 does not. */
typedef struct _LYX_NODE_VAL_INT_ {
    int64_t curValue;
    int64_t maxValue;
    int64_t minValue;
    int64_t incValue;
} _LYX_NODE_VAL_INT_;

typedef struct _LYX_NODE_VAL_FLOAT_ {
    double curValue;
    double maxValue;
    double minValue;
    double incValue;
} _LYX_NODE_VAL_FLOAT_;

/* The fixed array lets the getter work without a length argument. As a C string it holds at most
   1023 characters and the terminator. */
typedef struct _LYX_NODE_VAL_STRING_ {
    char text[1024];
} _LYX_NODE_VAL_STRING_;

typedef struct _LYX_NODE_ENUM_ENTRY_ {
    int64_t entryValue;
    char entryName[256];
} _LYX_NODE_ENUM_ENTRY_;

#define LYX_MAX_ENUM_ENTRY_COUNT 64
/* curValue is an entry's value and not an index into entries, as GenICam values may have gaps. To
   get the name, search the first entryCount entries for an equal entryValue. */
typedef struct _LYX_NODE_VAL_ENUM_ {
    int64_t curValue;
    uint32_t entryCount;
    _LYX_NODE_ENUM_ENTRY_ entries[LYX_MAX_ENUM_ENTRY_COUNT];
} _LYX_NODE_VAL_ENUM_;

/* The four codes are uint32_t and not the enum types, so the layout does not depend on the size a
   compiler gives an enum. */
typedef struct _LYX_CAM_NODE_ {
    uint32_t nodeType;
    uint32_t nameSpace;
    uint32_t visibility;
    uint32_t accessMode;
    uint32_t depth;
    char name[256];
    char description[256];
} _LYX_CAM_NODE_;

/* Describes the source of a conversion as well as a received image. The conversion gets no source
   size, so width, height and pixelType must match the real bytes: a 16 x 16 RGB16 source needs 16
   * 16 * 6 = 1536. The caller may fill in these fields itself. */
typedef struct _LYX_CAM_IMAGE_ATTRIBUTE_ {
    uint64_t frameId;
    bool complete;
    bool hasChunk;
    uint64_t timeStamp;
    uint32_t payloadMode; /* 1 area scan; 11, 12, 13 line profile; 31 structured light; 0 unknown */
    uint64_t width;
    uint64_t height;
    uint64_t offsetX;
    uint64_t offsetY;
    uint64_t paddingX;
    uint64_t paddingY;
    uint32_t pixelType;
} _LYX_CAM_IMAGE_ATTRIBUTE_;

/* chunkData points into the payload's own memory and is no copy, so it must not be used once the
   payload is freed. An empty chunk can have a null address with length 0. */
typedef struct _LYX_CAM_CHUNK_ {
    uint64_t chunkId;
    uint64_t chunkLength;
    void* chunkData;
} _LYX_CAM_CHUNK_;

/* A payload with more chunks is cut, and the call still returns 0: of 300 chunks the first 256 are
   listed, in the payload's order. A full list may therefore be incomplete. */
#define LYX_MAX_CHUNK_COUNT 256
typedef struct _LYX_CAM_CHUNK_LIST_ {
    uint32_t chunkCount;
    _LYX_CAM_CHUNK_ chunks[LYX_MAX_CHUNK_COUNT];
} _LYX_CAM_CHUNK_LIST_;

/* Read from the first of the payload's three chunks, which must be exactly 24 bytes long. framNum
   is stored there big-endian at bytes 12 to 15, so 00 00 01 02 gives 258, and endMark is set when
   byte 16 is not zero. */
typedef struct _LYX_CAM_LP3D_META_ {
    uint16_t headerWord;
    uint64_t imgID;
    uint32_t framNum;
    bool endMark;
} _LYX_CAM_LP3D_META_;

typedef struct _LYX_CAM_SL3D_META_ {
    uint32_t descWord0;
    uint16_t descWord1;
    uint32_t descLong;
    bool descFlag;
    char descText[8];
} _LYX_CAM_SL3D_META_;

/* Filled from the chunk whose second byte equals the type asked for. The first chunk is the
   descriptor and is not searched as a plane. */
typedef struct _LYX_CAM_SL3D_DATA_ {
    uint32_t info0;
    uint32_t dataType;
    unsigned char info2;
    unsigned char info3;
    uint32_t value4;
    uint32_t value8;
    uint32_t value12;
    uint32_t value16;
    uint16_t short20;
    uint32_t short22;
    double param0;
    double param1;
    double param2;
    double param3;
    double param4;
    double param5;
    double param6;
    double param7;
    unsigned char paramFlag;
    char paramText[8];
    /* With paramFlag and paramText this makes 1 + 8 + 55 = 64 bytes, so planeData follows the
       doubles on an 8-byte boundary. A new field taken from here must shrink the array by its size
       to keep that offset. */
    unsigned char reserved[55];
    /* Points past the plane's 256-byte header inside the chunk itself. Nothing is copied, so the
       payload must be kept while the plane is read. */
    void* planeData;
} _LYX_CAM_SL3D_DATA_;

/* The feature operations that exist twice: with an explicit node map (`...Ex`) and on the device's own
 * choice of node map. X(name, parameters after the node map, arguments after the node map). */
#define LYXCAM_FEATURE_OPERATIONS(X)                                                                                   \
    X(GetIntValue, (const char* name, _LYX_NODE_VAL_INT_* value), (name, value))                                       \
    X(SetIntValue, (const char* name, int64_t value), (name, value))                                                   \
    X(GetFloatValue, (const char* name, _LYX_NODE_VAL_FLOAT_* value), (name, value))                                   \
    X(SetFloatValue, (const char* name, double value), (name, value))                                                  \
    X(GetBoolValue, (const char* name, bool* value), (name, value))                                                    \
    X(SetBoolValue, (const char* name, bool value), (name, value))                                                     \
    X(GetStringValue, (const char* name, _LYX_NODE_VAL_STRING_* value), (name, value))                                 \
    X(SetStringValue, (const char* name, const char* value), (name, value))                                            \
    X(GetEnumValue, (const char* name, _LYX_NODE_VAL_ENUM_* value), (name, value))                                     \
    X(SetEnumValue, (const char* name, int64_t value), (name, value))                                                  \
    X(SetEnumValueByString, (const char* name, const char* value), (name, value))                                      \
    X(SetCommandValue, (const char* name), (name))                                                                     \
    X(GetNodes, (_LYX_CAM_NODE_ * nodes, uint32_t * count), (nodes, count))                                            \
    X(GetNode,                                                                                                         \
        (const char* name, LyxCamNodeType* type, LyxCamNodeNameSpace* nameSpace, LyxCamNodeVisibility* visibility,     \
            LyxCamNodeAccessMode* accessMode),                                                                         \
        (name, type, nameSpace, visibility, accessMode))                                                               \
    X(GetNodeType, (const char* name, LyxCamNodeType* type), (name, type))                                             \
    X(GetNodeNameSpace, (const char* name, LyxCamNodeNameSpace* nameSpace), (name, nameSpace))                         \
    X(GetNodeVisibility, (const char* name, LyxCamNodeVisibility* visibility), (name, visibility))                     \
    X(GetNodeAccessMode, (const char* name, LyxCamNodeAccessMode* accessMode), (name, accessMode))                     \
    X(FeatureSave, (const char* path), (path))                                                                         \
    X(FeatureLoad, (const char* path), (path))

/* Strips the parentheses from a parameter group. They are needed in the table because the commas
   inside would otherwise split the group into several macro arguments. */
#define LYXCAM_UNPACK(...) __VA_ARGS__
/* Makes two exports from each row: SetFloatValue becomes LyxCam_SetFloatValueEx(device, xmlType,
   name, value) and LyxCam_SetFloatValue(device, name, value). args plays no part in a declaration;
   it serves an expansion that forwards the call. */
#define LYXCAM_DECLARE_FEATURE_EXPORTS(name, params, args)                                                             \
    CAMSDK_EXPORT unsigned int LyxCam_##name##Ex(void* device, LyxCamDeviceXmlType xmlType, LYXCAM_UNPACK params);     \
    CAMSDK_EXPORT unsigned int LyxCam_##name(void* device, LYXCAM_UNPACK params);
/* A row added to or removed from the table changes both exports here, so every library that
   expands it must be rebuilt with the same header. */
LYXCAM_FEATURE_OPERATIONS(LYXCAM_DECLARE_FEATURE_EXPORTS)
#undef LYXCAM_DECLARE_FEATURE_EXPORTS

/* Version word 0x01060100; the log path is accepted and not used. */
CAMSDK_EXPORT unsigned int LyxCam_GetSDKVersion(void);
CAMSDK_EXPORT unsigned int LyxCam_SetSDKLogPath(const char* path);

/* Fills at most 256 records; mask 0 means every transport layer. */
CAMSDK_EXPORT unsigned int LyxCam_DiscoveryDevices(_LYX_DEVICE_INFO_LIST_* list, unsigned int tlMask);

/* Writes the new handle through device. The usual order from here is open, start grabbing, grab
   and free payloads, stop, close, delete. */
CAMSDK_EXPORT unsigned int LyxCam_CreateDevice(void** device, const _LYX_DEVICE_INFO_* info);
CAMSDK_EXPORT unsigned int LyxCam_DeleteDevice(void* device);

/* While payloads of the camera's last connection are still held (by any device handle of the camera), the
 * connection's device stays open for them and the open answers 100100013; it succeeds once they are freed. */
CAMSDK_EXPORT unsigned int LyxCam_OpenDevice(void* device);
CAMSDK_EXPORT unsigned int LyxCam_CloseDevice(void* device);
CAMSDK_EXPORT bool LyxCam_IsDeviceOpen(void* device);

CAMSDK_EXPORT unsigned int LyxCam_RegisterEventCallback(void* device, LyxCamEventCallback callback, void* user);
/* A callback registered before StartGrabbing makes that acquisition deliver on the SDK's grab thread. */
CAMSDK_EXPORT unsigned int LyxCam_RegisterPayloadCallBack(
    void* device, LyxCamPayloadCallback callback, void* user, bool autoRelease);

CAMSDK_EXPORT unsigned int LyxCam_SetGrabStrategy(void* device, unsigned int strategy);
CAMSDK_EXPORT unsigned int LyxCam_GetGrabStrategy(void* device, unsigned int* strategy);
CAMSDK_EXPORT unsigned int LyxCam_SetGrabTimeout(void* device, unsigned int timeoutMs);
CAMSDK_EXPORT unsigned int LyxCam_GetGrabTimeout(void* device, unsigned int* timeoutMs);
CAMSDK_EXPORT unsigned int LyxCam_SetGrabBufferCount(void* device, unsigned int count);
CAMSDK_EXPORT unsigned int LyxCam_GetGrabBufferCount(void* device, unsigned int* count);

CAMSDK_EXPORT unsigned int LyxCam_StartGrabbing(void* device);
/* Free the payloads still held before this call: on a device that is open but no longer grabbing,
   freeing answers 100100021 and keeps them. */
CAMSDK_EXPORT unsigned int LyxCam_StopGrabbing(void* device);
/* The payload belongs to the caller until LyxCam_FreePayload, and pointers that the payload
   functions give into it end there too. */
CAMSDK_EXPORT unsigned int LyxCam_Grab(void* device, void** payload);
/* A payload of a device that is no longer open (closed through any handle, or gone) is freed with 0; one of
 * an open device that is not grabbing answers 100100021 and is kept until a later acquisition, a close or
 * the device's deletion. */
CAMSDK_EXPORT unsigned int LyxCam_FreePayload(void* device, void* payload);
CAMSDK_EXPORT unsigned int LyxCam_ClearPayloadBuffer(void* device);

/* Finds the camera by serial number and takes no handle, so no device has to be created or opened
   first. */
CAMSDK_EXPORT unsigned int LyxCam_Gige_ModifyCamIp(
    const char* serial, uint32_t ip, uint32_t subnetMask, uint32_t gateway);
/* Ex means addresses as text here, whereas in the feature exports it means an explicit register
   description. */
CAMSDK_EXPORT unsigned int LyxCam_Gige_ModifyCamIpEx(
    const char* serial, const char* ip, const char* subnetMask, const char* gateway);

CAMSDK_EXPORT unsigned int LyxCam_CL_OpenCam(void* device);
CAMSDK_EXPORT unsigned int LyxCam_CL_CloseCam(void* device);
CAMSDK_EXPORT bool LyxCam_CL_IsCamOpen(void* device);

CAMSDK_EXPORT unsigned int LyxCam_LP3D_SetGrabType(void* device, LyxCamLp3dGrabMode mode);

CAMSDK_EXPORT unsigned int LyxCam_StartRecord(void* device, _LYX_RECORD_INFO_ info);
/* Payloads reach the recording through this call, so pass each one in before freeing it, between
   start and stop. */
CAMSDK_EXPORT unsigned int LyxCam_InputOneFrame(void* device, void* payload);
CAMSDK_EXPORT unsigned int LyxCam_StopRecord(void* device);

CAMSDK_EXPORT unsigned int LyxCam_Payload_GetAttribute(void* payload, _LYX_CAM_IMAGE_ATTRIBUTE_* attribute);
CAMSDK_EXPORT unsigned int LyxCam_Payload_GetImage(void* payload, void** image);
CAMSDK_EXPORT unsigned int LyxCam_Payload_GetChunkList(void* payload, _LYX_CAM_CHUNK_LIST_* chunks);
/* A null target asks for the size only; target 0 picks Mono8 for mono sources and RGB8 otherwise. */
CAMSDK_EXPORT unsigned int LyxCam_Payload_ConvertImage(const _LYX_CAM_IMAGE_ATTRIBUTE_* attribute, const void* source,
    LyxCamPixelType target, void* targetBuffer, uint64_t* targetSize, bool highBits);
/* Meant to be called twice: first with a null targetBuffer to learn the size, then with a buffer
   of that size. A 640 x 480 frame to BGR8 takes 640 * 480 * 3 = 921600 bytes. */
CAMSDK_EXPORT unsigned int LyxCam_Payload_ConvertImageEx(const _LYX_CAM_IMAGE_ATTRIBUTE_* attribute, const void* source,
    LyxCamPixelType target, void* targetBuffer, uint64_t* targetSize, bool highBits, int mode);
/* There is no length argument, so data must hold the whole frame in pixelType: 640 x 480 in
   Mono12Packed is 640 * 480 * 12 / 8 = 460800 bytes. */
CAMSDK_EXPORT unsigned int LyxCam_Payload_SaveImage(
    const char* path, LyxCamPixelType pixelType, const void* data, uint64_t width, uint64_t height);
CAMSDK_EXPORT unsigned int LyxCam_Payload_LP3D_GetMeta(void* payload, _LYX_CAM_LP3D_META_* meta);
CAMSDK_EXPORT unsigned int LyxCam_Payload_LP3D_GetImage(void* payload, void** image);
/* Call this before GetContour and GetGray, which take no buffer size. The count is the second
   chunk's length divided by the bytes per point: 4096 bytes at 4 bytes each are 1024 points. */
CAMSDK_EXPORT unsigned int LyxCam_Payload_LP3D_GetPointCounts(void* payload, uint32_t* count);
/* One value per point of the chosen type; `fill` (of that type, or null) replaces points without a
 * measurement. */
CAMSDK_EXPORT unsigned int LyxCam_Payload_LP3D_GetContour(
    void* payload, LyxCamPayloadDataType type, void* values, const void* fill);
/* Writes at most one byte per point, so the buffer needs as many bytes as
   LyxCam_Payload_LP3D_GetPointCounts reports. */
CAMSDK_EXPORT unsigned int LyxCam_Payload_LP3D_GetGray(void* payload, uint8_t* gray);
CAMSDK_EXPORT unsigned int LyxCam_Payload_SL3D_GetMeta(void* payload, _LYX_CAM_SL3D_META_* meta);
CAMSDK_EXPORT unsigned int LyxCam_Payload_SL3D_GetData(
    void* payload, LyxCamPayloadSL3DTargetDataType type, _LYX_CAM_SL3D_DATA_* data);

#ifdef __cplusplus
}

/* Exported with C++ linkage. Reading device files is not supported: the answer is 100100015. */
CAMSDK_EXPORT unsigned int LyxCam_FileAccessReadEx(void* device, LyxCamDeviceXmlType xmlType, const char* path);
#endif

#endif
