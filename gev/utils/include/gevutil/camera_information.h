// CameraInformation: the 424-byte camera record that the GEV utility libraries hand to callers.
#pragma once

#include <cstddef>
#include <cstdint>

// Fixes the byte layout of one camera record, with the reserved arrays spelling out the gaps so
// that each 64-bit field starts on a multiple of eight.
struct CameraInformation {
    char adapterName[240];
    uint8_t reserved0;
    uint8_t status;
    uint8_t reserved1;
    char userName[16];
    // Fills bytes 259 (243 + 16) to 263, so that adapterIp starts at 264.
    uint8_t reserved2[5];
    uint64_t adapterIp;
    uint64_t adapterMask;
    char model[32];
    char vendor[32];
    char sn[16];
    char version[32];
    uint8_t mac[6];
    uint8_t reserved3[2];
    uint64_t ip;
    uint64_t subnet;
    uint64_t gateway;
};

// Separately built callers would read the wrong bytes if a field moved, so a changed layout stops
// the build here.
static_assert(sizeof(CameraInformation) == 424);
static_assert(offsetof(CameraInformation, status) == 241);
static_assert(offsetof(CameraInformation, userName) == 243);
static_assert(offsetof(CameraInformation, adapterIp) == 264);
static_assert(offsetof(CameraInformation, adapterMask) == 272);
static_assert(offsetof(CameraInformation, model) == 280);
static_assert(offsetof(CameraInformation, vendor) == 312);
static_assert(offsetof(CameraInformation, sn) == 344);
static_assert(offsetof(CameraInformation, version) == 360);
static_assert(offsetof(CameraInformation, mac) == 392);
static_assert(offsetof(CameraInformation, ip) == 400);
static_assert(offsetof(CameraInformation, subnet) == 408);
static_assert(offsetof(CameraInformation, gateway) == 416);
