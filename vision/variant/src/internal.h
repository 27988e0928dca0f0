// Library-internal access to the records behind the public handles.
#pragma once

#include "variantdata/buffer.h"
#include "variantdata/kwo_string.h"
#include "variantdata/matrix.h"

#include <QByteArray>
#include <QString>

// Friend of every handle class: reaches the one record a handle owns.
struct KwoInternal {
    template <class T> static auto& of(T& t) { return *t.d_; }
    template <class T> static const auto& of(const T& t) { return *t.d_; }
    // The record of a const handle, for the records that Qt changes while reading (match state).
    template <class T> static auto& mut(const T& t) { return *t.d_; }
    static KwoString str(const QString& s) { return KwoString(s); }
    static KwoBuffer buf(const QByteArray& b) { return KwoBuffer(b); }
    static KwoMatrix sharedMatrix(const LyxMatrix& m) { return KwoMatrix(m); }
};
