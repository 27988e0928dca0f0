// KwoBuffer and KwoBufferArray: byte strings over an implicitly shared Qt byte array.
#pragma once

#include "variantdata/array_contract.h"

#include <memory>

class QByteArray;

class VARIANTDATA_EXPORT KwoBuffer {
public:
    // Byte order of packed values.
    enum KwoMemorySequence : int { BigEndian = 0, LittleEndian = 1 };
    // Handed unchanged to Qt's Base64 options.
    enum KwoBase64Option : int {
        Base64Encoding = 0,
        Base64UrlEncoding = 1,
        KeepTrailingEquals = 0,
        OmitTrailingEquals = 2,
    };

    KwoBuffer();
    // A negative size takes the bytes up to the terminating zero.
    KwoBuffer(const char* data, int size = -1);
    KwoBuffer(int size, char c);
    KwoBuffer(const KwoBuffer& other);
    // As the copy: the source keeps its bytes.
    KwoBuffer(KwoBuffer&& other);
    ~KwoBuffer();
    KwoBuffer& operator=(const KwoBuffer& other);
    KwoBuffer& operator=(KwoBuffer&& other);
    KwoBuffer& operator=(const char* text);
    void swap(KwoBuffer& other);

    KwoBuffer& append(const KwoBuffer& b);
    KwoBuffer& append(int count, char c);
    KwoBuffer& append(const char* s);
    KwoBuffer& append(const char* s, int len);
    KwoBuffer& append(char c);
    void push_back(const KwoBuffer& b);
    void push_back(const char* s);
    void push_back(char c);
    KwoBuffer& operator+=(const KwoBuffer& b);
    KwoBuffer& operator+=(const char* s);
    KwoBuffer& operator+=(char c);

    KwoBuffer& prepend(const KwoBuffer& b);
    KwoBuffer& prepend(int count, char c);
    KwoBuffer& prepend(const char* s);
    KwoBuffer& prepend(const char* s, int len);
    KwoBuffer& prepend(char c);
    void push_front(const KwoBuffer& b);
    void push_front(const char* s);
    void push_front(char c);

    KwoBuffer& insert(int i, const KwoBuffer& b);
    KwoBuffer& insert(int i, int count, char c);
    KwoBuffer& insert(int i, const char* s);
    KwoBuffer& insert(int i, const char* s, int len);
    KwoBuffer& insert(int i, char c);
    KwoBuffer& remove(int pos, int len);
    void chop(int n);
    void truncate(int pos);
    void clear();

    KwoBuffer& replace(int pos, int len, const KwoBuffer& after);
    KwoBuffer& replace(int pos, int len, const char* after, int alen);
    KwoBuffer& replace(int pos, int len, const char* after);
    KwoBuffer& replace(char before, const char* after);
    KwoBuffer& replace(char before, const KwoBuffer& after);
    KwoBuffer& replace(const char* before, const char* after);
    KwoBuffer& replace(const char* before, int bsize, const char* after, int asize);
    KwoBuffer& replace(const KwoBuffer& before, const KwoBuffer& after);
    KwoBuffer& replace(const KwoBuffer& before, const char* after);
    KwoBuffer& replace(const char* before, const KwoBuffer& after);
    KwoBuffer& replace(char before, char after);

    int count() const;
    int length() const;
    int size() const;
    bool isEmpty() const;
    bool isNull() const;
    // As Qt counts it: the bytes allocated minus one, 0 when nothing is allocated.
    int capacity() const;
    void reserve(int size);
    void resize(int size);
    void squeeze();
    KwoBuffer& fill(char c, int size = -1);

    bool contains(const KwoBuffer& b) const;
    bool contains(const char* s) const;
    bool contains(char c) const;
    int count(const KwoBuffer& b) const;
    int count(const char* s) const;
    int count(char c) const;
    int indexOf(const KwoBuffer& b, int from = 0) const;
    int indexOf(const char* s, int from = 0) const;
    int indexOf(char c, int from = 0) const;
    int lastIndexOf(const KwoBuffer& b, int from = -1) const;
    int lastIndexOf(const char* s, int from = -1) const;
    int lastIndexOf(char c, int from = -1) const;
    bool startsWith(const KwoBuffer& b) const;
    bool startsWith(const char* s) const;
    bool startsWith(char c) const;
    bool endsWith(const KwoBuffer& b) const;
    bool endsWith(const char* s) const;
    bool endsWith(char c) const;

    const char* constData() const;
    // Both forms first give the buffer its own copy of shared bytes.
    char* data();
    char* data() const;
    // Unchecked in the caller's contract; outside the buffer it gives 0 rather than reading past it.
    char at(int i) const;
    // Outside the buffer: the space byte 32.
    char operator[](int i) const;
    // Beyond the last byte: 32; on an empty buffer: 0.
    char operator[](unsigned int i) const;

    KwoBuffer left(int len) const;
    KwoBuffer right(int len) const;
    KwoBuffer mid(int pos, int len = -1) const;
    KwoBuffer leftJustified(int width, char fill = ' ', bool truncate = false) const;
    KwoBuffer rightJustified(int width, char fill = ' ', bool truncate = false) const;
    KwoBuffer repeated(int times) const;
    KwoBuffer simplified() const;
    KwoBuffer trimmed() const;
    KwoBuffer toLower() const;
    KwoBuffer toUpper() const;
    KwoBuffer toBase64() const;
    KwoBuffer toBase64(KwoBase64Option options) const;
    KwoBuffer toPercentEncoding(
        const KwoBuffer& exclude = KwoBuffer(), const KwoBuffer& include = KwoBuffer(), char percent = '%') const;
    short toShort(bool* ok = nullptr, int base = 10) const;

    static KwoBuffer fromBase64(const KwoBuffer& base64);
    static KwoBuffer fromBase64(const KwoBuffer& base64, KwoBase64Option options);
    static KwoBuffer fromHex(const KwoBuffer& hex);
    static KwoBuffer fromPercentEncoding(const KwoBuffer& input, char percent = '%');
    // The buffer refers to the caller's bytes, which must outlive it and every copy.
    static KwoBuffer fromRawData(const char* data, int size);
    KwoBuffer& setRawData(const char* data, unsigned int size);

    // Packed values are least significant byte first.
    static KwoMemorySequence memorySequence();

private:
    friend struct KwoInternal;
    explicit KwoBuffer(const QByteArray& bytes);
    std::unique_ptr<QByteArray> d_;
};

class VARIANTDATA_EXPORT KwoBufferArray {
    KWO_ARRAY_CONTRACT_WITH_INDEX(KwoBufferArray, KwoBuffer)
    // The bytes of all elements, in order.
    KwoBuffer join() const;
};
