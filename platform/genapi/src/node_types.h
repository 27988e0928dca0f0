// Node type table: every element name of the description that makes a node.
#pragma once

namespace GenApi_3_4::detail {
// Whether an element of the description makes a node (the table below).
bool isKnownNodeType(const char* type);
} // namespace GenApi_3_4::detail

// X(element name)
#define GENAPI_NODE_TYPES(X)                                                                                           \
    X(Node)                                                                                                            \
    X(Category)                                                                                                        \
    X(Integer)                                                                                                         \
    X(IntReg)                                                                                                          \
    X(MaskedIntReg)                                                                                                    \
    X(StructReg)                                                                                                       \
    X(IntSwissKnife)                                                                                                   \
    X(IntConverter)                                                                                                    \
    X(Float)                                                                                                           \
    X(FloatReg)                                                                                                        \
    X(SwissKnife)                                                                                                      \
    X(Converter)                                                                                                       \
    X(Boolean)                                                                                                         \
    X(Command)                                                                                                         \
    X(Enumeration)                                                                                                     \
    X(String)                                                                                                          \
    X(StringReg)                                                                                                       \
    X(Register)                                                                                                        \
    X(Port)                                                                                                            \
    X(ConfRom)                                                                                                         \
    X(TextDesc)                                                                                                        \
    X(IntKey)                                                                                                          \
    X(AdvFeatureLock)                                                                                                  \
    X(SmartFeature)
