// Result records of the code readers (1D, Data Matrix, QR, PDF417, V code) and their arrays.
#pragma once

#include "visiondata/array_core.h"
#include "visiondata/point_array.h"
#include "visiondata/var.h"

// Passive containers: a reader fills the public fields, the library only copies them.
// Numeric words are carried bit for bit; they start zero.
class VISIONDATA1_EXPORT Lyx1DCode {
public:
    int32_t type = 0;
    LyxVar text;
    double quality = 0;
    LyxPointArray corners;
    double values[8] = {};
};

class VISIONDATA1_EXPORT LyxDMCode {
public:
    int32_t type = 0;
    LyxVar texts[5] = { LyxVar(), LyxVar(L"ECC-200 "), LyxVar(L"BlackOnWhite"), LyxVar(), LyxVar() };
    double words[4] = {};
    LyxPointArray points[5];
    double values[24] = {};
};

class VISIONDATA1_EXPORT LyxQRCode {
public:
    int32_t type = 0;
    LyxVar texts[5] = { LyxVar(), LyxVar(L"QR Mode 2"), LyxVar(L"BlackOnWhite"), LyxVar(), LyxVar() };
    double words[4] = {};
    LyxPointArray points[5];
    double values[15] = {};
};

class VISIONDATA1_EXPORT LyxPDF417Code {
public:
    int32_t type = 0;
    LyxVar texts[3] = { LyxVar(), LyxVar(L"BlackOnWhite"), LyxVar() };
    double words[5] = {};
    LyxPointArray corners;
    double values[6] = {};
};

class VISIONDATA1_EXPORT LyxVCode {
public:
    double words[3] = {};
    LyxVar texts[4];
    LyxPointArray corners;
};

class VISIONDATA1_EXPORT Lyx1DCodeArray : public lyx_vision::ArrayCore<Lyx1DCodeArray, Lyx1DCode> { };
class VISIONDATA1_EXPORT LyxDMCodeArray : public lyx_vision::ArrayCore<LyxDMCodeArray, LyxDMCode> { };
class VISIONDATA1_EXPORT LyxQRCodeArray : public lyx_vision::ArrayCore<LyxQRCodeArray, LyxQRCode> { };
class VISIONDATA1_EXPORT LyxPDF417CodeArray : public lyx_vision::ArrayCore<LyxPDF417CodeArray, LyxPDF417Code> { };
class VISIONDATA1_EXPORT LyxVCodeArray : public lyx_vision::ArrayCore<LyxVCodeArray, LyxVCode> { };
