// Enumerations of the GenApi interfaces with their standard numeric values.
#pragma once

#include "Base/GCNamespace.h"

#include <cstdint>

namespace GenApi_3_4 {

// Fixes the numbers behind the modes, kinds and hints that the interfaces exchange. The
// enumerations are unscoped, so their names share the GenApi_3_4 namespace and a new enumerator
// must not repeat one from another enumeration. The access modes are plain numbers and not bit
// flags: WO | RO is 2 | 3 = 3, which is RO and not RW.
enum EAccessMode { NI = 0, NA = 1, WO = 2, RO = 3, RW = 4, _UndefinedAccesMode = 5, _CycleDetectAccesMode = 6 };
// Levels rise from Beginner to Invisible, so they can be compared by size; the undefined value 99
// sorts above them.
enum EVisibility { Beginner = 0, Expert = 1, Guru = 2, Invisible = 3, _UndefinedVisibility = 99 };
enum ECachingMode { NoCache = 0, WriteThrough = 1, WriteAround = 2, _UndefinedCachingMode = 3 };
enum ERepresentation {
    Linear = 0,
    Logarithmic = 1,
    Boolean = 2,
    PureNumber = 3,
    HexNumber = 4,
    IPV4Address = 5,
    MACAddress = 6,
    _UndefinedRepresentation = 7
};
enum EEndianess { BigEndian = 0, LittleEndian = 1, _UndefinedEndian = 2 };
enum ENameSpace { Custom = 0, Standard = 1, _UndefinedNameSpace = 2 };
// Compare with Yes explicitly: _UndefinedYesNo is 2 and would also count as true in a condition.
enum EYesNo { No = 0, Yes = 1, _UndefinedYesNo = 2 };
enum ESign { Signed = 0, Unsigned = 1, _UndefinedSign = 2 };
enum EIncMode { noIncrement = 0, fixedIncrement = 1, listIncrement = 2 };
enum EDisplayNotation { fnAutomatic = 0, fnFixed = 1, fnScientific = 2, _UndefinedEDisplayNotation = 3 };
enum ESlope { Increasing = 0, Decreasing = 1, Varying = 2, Automatic = 3, _UndefinedESlope = 4 };
enum ELinkType {
    ctParentNodes = 0,
    ctReadingChildren = 1,
    ctWritingChildren = 2,
    ctInvalidatingChildren = 3,
    ctDependingNodes = 4,
    ctTerminalNodes = 5,
    ctValueChangingChildren = 6
};
// GetPrincipalInterfaceType returns one of these, which lets a caller pick out nodes, such as
// ports, without a cast.
enum EInterfaceType {
    intfIValue = 0,
    intfIBase = 1,
    intfIInteger = 2,
    intfIBoolean = 3,
    intfICommand = 4,
    intfIFloat = 5,
    intfIString = 6,
    intfIRegister = 7,
    intfICategory = 8,
    intfIEnumeration = 9,
    intfIEnumEntry = 10,
    intfIPort = 11
};

} // namespace GenApi_3_4
