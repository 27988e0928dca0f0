// The reference format factories as one table: X(name, source type, destination type, keys...).
#pragma once

// Key tokens: KWO_KEY_T_<token> is the argument type, KWO_KEY_N_<token> the key written.
#define KWO_KEY_T_dim2 KwoRefFormat::Dim2D
// A separate token from dim2 because the argument type differs, although both write the same key.
// Entries with a 2D point source use dim2, and those with a 3D point or plane source use dim3, so
// a factory generated from the table cannot be declared with the wrong enum.
#define KWO_KEY_T_dim3 KwoRefFormat::Dim3D
// Stands in entries that take one element out of an array, such as NArrToN, 1001 to 1. The source
// there is an array type and the destination a single value.
#define KWO_KEY_T_index int
// Always followed by num in the table, and used only with array sources. The pair describes a part
// of the array, where index names one element.
#define KWO_KEY_T_indexStart int
#define KWO_KEY_T_num int
// In the table fieldWidth, precision and filledChar always stand together in this order, with sign
// as the last key of the entry. Width and precision are both int, so the compiler does not notice
// when a caller swaps them.
#define KWO_KEY_T_fieldWidth int
#define KWO_KEY_T_precision int
#define KWO_KEY_T_sign bool
// Used by the three entries that turn a Bool or BoolArray into text. It takes the place of the
// number layout keys, which those entries do not have.
#define KWO_KEY_T_boolString KwoRefFormat::BoolStringType
// Always paired with sequence, in entries whose destination is Buffer (11) or BufferArray (1010).
// Text sources carry encoding instead, and BufferToBuffer has no keys.
#define KWO_KEY_T_dataFormat KwoRefFormat::DataFormat
// This type comes from KwoBuffer and the next one from KwoString, while this header includes
// nothing. A file that expands the argument types must have KwoRefFormat, KwoBuffer, KwoString and
// KwoChar declared first.
#define KWO_KEY_T_sequence KwoBuffer::KwoMemorySequence
#define KWO_KEY_T_encoding KwoString::KwoEncoding
#define KWO_KEY_T_filledChar KwoChar
// Filler, head, tail, split and the array variants all share the type KwoChar. Arguments passed in
// the wrong order therefore still compile, so the key order in an entry matters to its callers.
#define KWO_KEY_T_head KwoChar
#define KWO_KEY_T_tail KwoChar
#define KWO_KEY_T_split KwoChar
// The array variants occur only in the three entries that turn a whole point or plane array into
// one text without a dim key. They come on top of head, tail and split, which gives those entries
// two sets of delimiters.
#define KWO_KEY_T_arrayHead KwoChar
#define KWO_KEY_T_arrayTail KwoChar
#define KWO_KEY_T_arraySplit KwoChar
// Both dim tokens map to one key, so a reader finds the choice under "dim" whether the source is
// 2D or 3D. The written key alone does not tell which enum the value came from.
#define KWO_KEY_N_dim2 "dim"
#define KWO_KEY_N_dim3 "dim"
// From here on each key is spelled like its token. The string is what ends up in the written
// options, so a changed spelling has to be changed in the code that reads the key as well. A new
// token needs both a type line and a name line.
#define KWO_KEY_N_index "index"
#define KWO_KEY_N_indexStart "indexStart"
#define KWO_KEY_N_num "num"
#define KWO_KEY_N_fieldWidth "fieldWidth"
#define KWO_KEY_N_precision "precision"
#define KWO_KEY_N_sign "sign"
#define KWO_KEY_N_boolString "boolString"
#define KWO_KEY_N_dataFormat "dataFormat"
#define KWO_KEY_N_sequence "sequence"
#define KWO_KEY_N_encoding "encoding"
#define KWO_KEY_N_filledChar "filledChar"
#define KWO_KEY_N_head "head"
#define KWO_KEY_N_tail "tail"
#define KWO_KEY_N_split "split"
#define KWO_KEY_N_arrayHead "arrayHead"
#define KWO_KEY_N_arrayTail "arrayTail"
#define KWO_KEY_N_arraySplit "arraySplit"

// KWO_FOR_EACH(m, a, b, c) gives m(a), m(b), m(c) with commas between them.
#define KWO_PARENS ()
// Forces repeated rescans, because one scan advances KWO_FOR_EACH by only one element. Three
// nested calls on each of three levels give 3 x 3 x 3 = 27 uses of KWO_EXPAND1, each of them a
// further scan. The longest key list in the table has 12 keys, so it fits. A list too long for the
// scans would leave an unexpanded KWO_FOR_EACH_AGAIN in the output.
#define KWO_EXPAND(...) KWO_EXPAND3(KWO_EXPAND3(KWO_EXPAND3(__VA_ARGS__)))
#define KWO_EXPAND3(...) KWO_EXPAND2(KWO_EXPAND2(KWO_EXPAND2(__VA_ARGS__)))
#define KWO_EXPAND2(...) KWO_EXPAND1(KWO_EXPAND1(KWO_EXPAND1(__VA_ARGS__)))
// Adds nothing to the text; its use is that the preprocessor scans the result again after
// substituting the arguments.
#define KWO_EXPAND1(...) __VA_ARGS__
// With no elements the __VA_OPT__ part vanishes and the result is empty, which entries without
// keys such as NToB need. __VA_OPT__ requires C++20 or a preprocessor that supports it. The
// elements are macro-expanded on the way, so a macro named like a key, for instance num, would
// replace the key before a prefix could be joined to it.
#define KWO_FOR_EACH(m, ...) __VA_OPT__(KWO_EXPAND(KWO_FOR_EACH_STEP(m, __VA_ARGS__)))
// Handles one element and leaves a delayed call for the rest. For a, b, c the first scan gives
// m(a), KWO_FOR_EACH_AGAIN ()(m, b, c), the next adds m(b), and the last gives m(c). The comma
// sits inside __VA_OPT__, so none follows the final element and the result can serve as a
// parameter list.
#define KWO_FOR_EACH_STEP(m, a, ...) m(a) __VA_OPT__(, KWO_FOR_EACH_AGAIN KWO_PARENS(m, __VA_ARGS__))
// A macro is not expanded again inside its own expansion, so the step cannot call itself directly.
// This one yields the step's name only when a later scan sees it followed by the parentheses from
// KWO_PARENS, and by then the name may be expanded again.
#define KWO_FOR_EACH_AGAIN() KWO_FOR_EACH_STEP

// The caller passes a macro X that takes a name, two type codes and a variable number of keys. The
// codes are the values of KwoVariable::VariableType: X(PArrToN, 1003, 1, dim2, index) goes from
// PointArray to Number with two keys. A name may occur twice with different keys, as PToS does, so
// the name alone does not identify an entry, and functions made from such a pair are overloads.
// Every row but the last ends in a backslash; a // comment on a row would swallow the rows after
// it.
#define KWO_REF_FORMAT_FACTORIES(X)                                                                                    \
    X(NToB, 1, 0)                                                                                                      \
    X(BToB, 0, 0)                                                                                                      \
    X(NToN, 1, 1)                                                                                                      \
    X(BToN, 0, 1)                                                                                                      \
    X(SToS, 2, 2)                                                                                                      \
    X(PToP, 3, 3)                                                                                                      \
    X(P3dToP3d, 500, 500)                                                                                              \
    X(PToP3d, 3, 500)                                                                                                  \
    X(ImgToImg, 4, 4)                                                                                                  \
    X(RangeImgToRangeImg, 504, 504)                                                                                    \
    X(ShapeToShape, 5, 5)                                                                                              \
    X(ShapeArrToShapeArr, 1006, 1006)                                                                                  \
    X(Shape3DToShape3D, 502, 502)                                                                                      \
    X(ShapeToS, 5, 2)                                                                                                  \
    X(ContToCont, 7, 7)                                                                                                \
    X(ContToS, 7, 2)                                                                                                   \
    X(VariantToVariant, 2000, 2000)                                                                                    \
    X(Plane3DToPlane3D, 1801, 1801)                                                                                    \
    X(Plane3DArrToPlane3DArr, 1802, 1802)                                                                              \
    X(ROIAligmentToROIAligment, 8, 8)                                                                                  \
    X(ContArrToContArr, 1008, 1008)                                                                                    \
    X(BufferToBuffer, 11, 11)                                                                                          \
    X(MatrixToMatrix, 10, 10)                                                                                          \
    X(NArrToB, 1001, 0, index)                                                                                         \
    X(NArrToN, 1001, 1, index)                                                                                         \
    X(PArrToP, 1003, 3, index)                                                                                         \
    X(BArrToB, 1000, 0, index)                                                                                         \
    X(P3dArrToP3d, 1500, 500, index)                                                                                   \
    X(PArrToP3d, 1003, 500, index)                                                                                     \
    X(RangeImgArrToRangeImg, 1005, 504, index)                                                                         \
    X(ImgArrToImg, 1004, 4, index)                                                                                     \
    X(ShapeArrToShape, 1006, 5, index)                                                                                 \
    X(Shape3DArrToShape3D, 1501, 502, index)                                                                           \
    X(ShapeArrToS, 1006, 2, index)                                                                                     \
    X(Plane3DArrToPlane3D, 1802, 1801, index)                                                                          \
    X(ContArrToCont, 1008, 7, index)                                                                                   \
    X(ContArrToS, 1008, 2, index)                                                                                      \
    X(MatrixArrToMatrix, 1009, 10, index)                                                                              \
    X(PToB, 3, 0, dim2)                                                                                                \
    X(PToN, 3, 1, dim2)                                                                                                \
    X(P3dToB, 500, 0, dim3)                                                                                            \
    X(P3dToN, 500, 1, dim3)                                                                                            \
    X(Plane3DToN, 1801, 1, dim3)                                                                                       \
    X(PArrToB, 1003, 0, dim2, index)                                                                                   \
    X(PArrToN, 1003, 1, dim2, index)                                                                                   \
    X(Plane3DArrToN, 1802, 1, dim3, index)                                                                             \
    X(P3dArrToB, 1500, 0, dim3, index)                                                                                 \
    X(P3dArrToN, 1500, 1, dim3, index)                                                                                 \
    X(NArrToNArr, 1001, 1001, indexStart, num)                                                                         \
    X(BArrToBArr, 1000, 1000, indexStart, num)                                                                         \
    X(BArrToNArr, 1000, 1001, indexStart, num)                                                                         \
    X(SArrToSArr, 1002, 1002, indexStart, num)                                                                         \
    X(PArrToPArr, 1003, 1003, indexStart, num)                                                                         \
    X(P3dArrToP3dArr, 1500, 1500, indexStart, num)                                                                     \
    X(PArrToNArr, 1003, 1001, dim2, indexStart, num)                                                                   \
    X(P3dArrToNArr, 1500, 1001, dim3, indexStart, num)                                                                 \
    X(BToS, 0, 2, boolString)                                                                                          \
    X(BArrToSArr, 1000, 1002, indexStart, num, boolString)                                                             \
    X(BArrToS, 1000, 2, indexStart, num, head, tail, split, boolString)                                                \
    X(SArrToS, 1002, 2, indexStart, num, head, tail, split)                                                            \
    X(NToS, 1, 2, fieldWidth, precision, filledChar, sign)                                                             \
    X(PToS, 3, 2, dim2, fieldWidth, precision, filledChar, sign)                                                       \
    X(P3dToS, 500, 2, dim3, fieldWidth, precision, filledChar, sign)                                                   \
    X(Plane3dToS, 1801, 2, dim3, fieldWidth, precision, filledChar, sign)                                              \
    X(PToS, 3, 2, fieldWidth, precision, filledChar, head, tail, split, sign)                                          \
    X(P3dToS, 500, 2, fieldWidth, precision, filledChar, head, tail, split, sign)                                      \
    X(Plane3dToS, 1801, 2, fieldWidth, precision, filledChar, head, tail, split, sign)                                 \
    X(NArrToSArr, 1001, 1002, indexStart, num, fieldWidth, precision, filledChar, sign)                                \
    X(PArrToSArr, 1003, 1002, dim2, indexStart, num, fieldWidth, precision, filledChar, sign)                          \
    X(P3dArrToSArr, 1500, 1002, dim3, indexStart, num, fieldWidth, precision, filledChar, sign)                        \
    X(NArrToS, 1001, 2, indexStart, num, fieldWidth, precision, filledChar, head, tail, split, sign)                   \
    X(PArrToSArr, 1003, 1002, indexStart, num, fieldWidth, precision, filledChar, head, tail, split, sign)             \
    X(P3dArrToSArr, 1500, 1002, indexStart, num, fieldWidth, precision, filledChar, head, tail, split, sign)           \
    X(PArrToS, 1003, 2, dim2, indexStart, num, fieldWidth, precision, filledChar, head, tail, split, sign)             \
    X(P3dArrToS, 1500, 2, dim3, indexStart, num, fieldWidth, precision, filledChar, head, tail, split, sign)           \
    X(Plane3dArrToS, 1802, 2, dim3, indexStart, num, fieldWidth, precision, filledChar, head, tail, split, sign)       \
    X(PArrToS, 1003, 2, indexStart, num, fieldWidth, precision, filledChar, head, tail, split, arrayHead, arrayTail,   \
        arraySplit, sign)                                                                                              \
    X(P3dArrToS, 1500, 2, indexStart, num, fieldWidth, precision, filledChar, head, tail, split, arrayHead, arrayTail, \
        arraySplit, sign)                                                                                              \
    X(Plane3dArrToS, 1802, 2, indexStart, num, fieldWidth, precision, filledChar, head, tail, split, arrayHead,        \
        arrayTail, arraySplit, sign)                                                                                   \
    X(BToBuffer, 0, 11, dataFormat, sequence)                                                                          \
    X(NToBuffer, 1, 11, dataFormat, sequence)                                                                          \
    X(PToBuffer, 3, 11, dataFormat, sequence)                                                                          \
    X(P3dToBuffer, 500, 11, dataFormat, sequence)                                                                      \
    X(Plane3dToBuffer, 1801, 11, dataFormat, sequence)                                                                 \
    X(PToBuffer, 3, 11, dim2, dataFormat, sequence)                                                                    \
    X(P3dToBuffer, 500, 11, dim3, dataFormat, sequence)                                                                \
    X(Plane3dToBuffer, 1801, 11, dim3, dataFormat, sequence)                                                           \
    X(BArrToBuffer, 1000, 11, indexStart, num, dataFormat, sequence)                                                   \
    X(NArrToBuffer, 1001, 11, indexStart, num, dataFormat, sequence)                                                   \
    X(PArrToBuffer, 1003, 11, indexStart, num, dataFormat, sequence)                                                   \
    X(BArrToBufferArr, 1000, 1010, indexStart, num, dataFormat, sequence)                                              \
    X(NArrToBufferArr, 1001, 1010, indexStart, num, dataFormat, sequence)                                              \
    X(PArrToBuffer, 1003, 11, dim2, indexStart, num, dataFormat, sequence)                                             \
    X(P3dArrToBuffer, 1500, 11, dim3, indexStart, num, dataFormat, sequence)                                           \
    X(Plane3dArrToBuffer, 1802, 11, dim3, indexStart, num, dataFormat, sequence)                                       \
    X(P3dArrToBufferArr, 1500, 1010, dim3, indexStart, num, dataFormat, sequence)                                      \
    X(PArrToBufferArr, 1003, 1010, dim2, indexStart, num, dataFormat, sequence)                                        \
    X(SToBuffer, 2, 11, encoding)                                                                                      \
    X(SArrToBuffer, 1002, 11, indexStart, num, encoding)                                                               \
    X(SArrToBufferArr, 1002, 1010, indexStart, num, encoding)
