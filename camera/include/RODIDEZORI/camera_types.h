// Enumerations that cross the camera access layer's boundary; their values are fixed.
#pragma once

#include <cstdint>

namespace RODIDEZORI {

// Bit set of transport-layer types; 0 is a type the layer does not know.
enum TL_TYPE : std::int32_t {
    TL_UNKNOWN = 0,
    TL_GEV = 1,
    TL_U3V = 2,
    TL_CL = 4,
    TL_CXP = 8,
    TL_IIDC = 16,
    TL_UVC = 32,
    TL_CLHS = 64,
    TL_ETHERNET = 128,
    TL_PCI = 256,
};

// Any other value behaves like GRAB_ONE_BY_ONE.
enum GRAB_STRATEGY : std::int32_t {
    GRAB_ONE_BY_ONE = 0, // every image in producer order, on the caller's thread
    GRAB_LATEST_IMAGE = 1, // only the newest image; older ones go back to the stream
    GRAB_UPCOMING_IMAGE = 2 // the next image acquired after the call
};

// Any other value is treated as exclusive access.
enum DEVICE_OPEN_MODE : std::int32_t {
    OPEN_CONTROL = 0,
    OPEN_EXCLUSIVE = 1,
    OPEN_READONLY = 2,
};

// The producer's device access status, passed on unchanged.
enum DEVICE_STATUS : std::int32_t {
    DEVICE_STATUS_UNKNOWN = 0,
    DEVICE_STATUS_READWRITE = 1,
    DEVICE_STATUS_READONLY = 2,
    DEVICE_STATUS_NOACCESS = 3,
    DEVICE_STATUS_BUSY = 4,
    DEVICE_STATUS_OPEN_READWRITE = 5,
    DEVICE_STATUS_OPEN_READONLY = 6,
};

// Extra information texts; present only for GigE Vision devices.
enum EX_INFOID : std::int32_t {
    EX_INFO_IP = 1,
    EX_INFO_MAC = 2,
    EX_INFO_SUBNET_MASK = 3,
    EX_INFO_GATEWAY = 4,
    EX_INFO_ADAPTER_NAME = 5,
    EX_INFO_ADAPTER_IP = 6,
    EX_INFO_ADAPTER_MASK = 7,
};

// Module of a GenTL event registration.
enum NOTIFY_SRC : std::int32_t {
    NOTIFY_SRC_DEVICE = 1,
    NOTIFY_SRC_REMOTE_DEVICE = 2,
    NOTIFY_SRC_DATA_STREAM = 3,
};

// A GenTL event type number, passed to the producer unchanged.
enum NOTIFY_TYPE : std::int32_t {
    NOTIFY_ERROR = 0,
    NOTIFY_NEW_BUFFER = 1,
    NOTIFY_FEATURE_INVALIDATE = 2,
    NOTIFY_FEATURE_CHANGE = 3,
    NOTIFY_REMOTE_DEVICE = 4,
    NOTIFY_MODULE = 5,
};

// Release behaviour of a reference-counted object (CRef).
enum REF_MODE : std::int32_t {
    REF_MODE_WAIT = 0, // the owner's Release waits for every other holder, then deletes
    REF_MODE_DELETE = 1, // the last release deletes
};

} // namespace RODIDEZORI
