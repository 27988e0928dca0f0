// Result codes of the viewer logic's operations: (name, code, meaning); an operation uses its own rows.
// The codes the logic gives the viewer's windows; a table of its own because the camera layer's numbers
// mean other things for the same operations.
#pragma once

// Lists the result codes once, as rows of name, code and meaning, and generates the enum from them
// by handing each row to a macro passed in as X. The codes are not unique: -1 stands for an
// unknown id, an open camera or a null listener alike, so a number can be read only together with
// the operation that returned it. Names must be unique, since they become enumerators of one enum.
// A new row needs the trailing backslash unless it is last, and remarks inside the list must be
// block comments, because a line comment would swallow the joined lines after it.
#define VIEWERLOGIC_RESULTS(X)                                                                                         \
    /* registry */                                                                                                     \
    X(kUnknownId, -1, "no camera, card, focus or setting of this id")                                                  \
    X(kWrongKind, -2, "a camera of another kind")                                                                      \
    X(kIpConflict, -10, "another device of the list has the camera's address")                                         \
    /* cameras and cards */                                                                                            \
    X(kAlreadyOpen, -1, "the camera is open already")                                                                  \
    X(kNoConnection, -1, "no connection to the device")                                                                \
    X(kNotOpen, -2, "the connection is not open")                                                                      \
    X(kCardNotOpen, -1, "the card has no device or is not open")                                                       \
    X(kNoNodeMap, -2, "the device gave no node map")                                                                   \
    X(kNoFeatureAccess, -12, "features need an opened camera with a running watchdog")                                 \
    X(kPlaceholderEntry, -1, "the entry stands for a camera no longer connected")                                      \
    X(kNotConnected, -2, "the Camera Link camera is not connected")                                                    \
    X(kNotWritable, -1, "the item or device takes no writes")                                                          \
    X(kNotOffered, -1, "the call is not offered here")                                                                 \
    X(kIpChangeRefused, -1, "the camera is open or has no information")                                                \
    X(kUnknownMode, -1, "no such image mode")                                                                          \
    X(kAlreadyGrabbing, -1, "acquisition is running already")                                                          \
    X(kNotGrabbing, -1, "acquisition is not running")                                                                  \
    /* library and listeners */                                                                                        \
    X(kNotInitialised, -1, "the library is not initialised")                                                           \
    X(kNullListener, -1, "a null listener")                                                                            \
    /* settings files */                                                                                               \
    X(kSettingsNotSaved, -30, "done, but a settings file could not be written")

namespace viewerlogic::result {

// Makes one enumerator from a row and drops the meaning, so kIpConflict becomes "kIpConflict =
// -10,". The comma after the last row is allowed in an enum.
#define VIEWERLOGIC_RESULT_ENUM(name, code, meaning) name = code,
// Being unscoped, the enum converts to int by itself, which lets SetParamterInfo return
// result::kUnknownId directly. Equal values are legal for enumerators, but two of them cannot be
// separate cases of one switch.
enum Result : int { VIEWERLOGIC_RESULTS(VIEWERLOGIC_RESULT_ENUM) };
#undef VIEWERLOGIC_RESULT_ENUM

} // namespace viewerlogic::result
