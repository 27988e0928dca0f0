// Sources, readers and value texts shared by the conversion tests.
#pragma once

#include "variantdata/variantdata.h"
#include "visionbasics/kwo_ref_format.h"
#include "visionbasics/kwo_variable_private.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace fixture {

using F = KwoRefFormat;
using V = KwoVariable;

inline KwoVariable source(const KwoVariant& value)
{
    KwoVariable v(static_cast<V::VariableType>(value.variantType()), "s", "", nullptr);
    v.setValue(value);
    return v;
}

inline KwoPoint pt(double x, double y)
{
    KwoPoint p;
    p.setX(x);
    p.setY(y);
    return p;
}

inline KwoPointArray points(std::initializer_list<std::pair<double, double>> list)
{
    KwoPointArray a;
    for (auto [x, y] : list)
        a.push_back(pt(x, y));
    return a;
}

template <class A, class E> A arrayOf(std::initializer_list<E> list)
{
    A a;
    for (const E& e : list)
        a.push_back(e);
    return a;
}

// A format with a hand-written option string, for layouts no factory writes.
inline KwoRefFormat raw(V::VariableType src, V::VariableType dst, const char* options)
{
    KwoString s(options);
    return F::FromFormatString(src, dst, s);
}

// Reads a reader of type over the references; false when the read fails.
inline bool read(V::VariableType type, std::vector<std::pair<KwoVariable*, KwoRefFormat>> refs, KwoVariant& out)
{
    KwoVariable reader(type, "r", "", nullptr);
    reader.setUseReference(true);
    for (auto& [v, f] : refs)
        EXPECT_TRUE(reader.addReference(*v, f)) << f.formatString().toUtf8().constData();
    return reader.getValue(&out);
}

inline std::string str(const KwoString& s)
{
    return s.toUtf8().constData();
}

inline std::string hex(const KwoBuffer& b)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    for (int i = 0; i < b.size(); ++i) {
        const auto c = static_cast<unsigned char>(b.constData()[i]);
        s += std::string(s.empty() ? "" : " ") + digits[c >> 4] + digits[c & 15];
    }
    return s;
}

// The text a String reader gives over one source, or "fail".
inline std::string text(KwoVariable& src, const KwoRefFormat& f)
{
    KwoVariant out;
    KwoString s;
    if (!read(V::String, { { &src, f } }, out))
        return "fail";
    out.toString(&s);
    return str(s);
}

// The bytes a Buffer reader gives over one source, or "fail".
inline std::string bytes(KwoVariable& src, const KwoRefFormat& f)
{
    KwoVariant out;
    KwoBuffer b;
    if (!read(V::Buffer, { { &src, f } }, out))
        return "fail";
    out.toBuffer(&b);
    return hex(b);
}

// The elements of a list reader of the given type, each written by show, joined with "|", or "fail".
template <class A, class Show>
std::string listed(V::VariableType type, bool (KwoVariant::*get)(A*) const,
    std::vector<std::pair<KwoVariable*, KwoRefFormat>> refs, Show show)
{
    KwoVariant out;
    if (!read(type, std::move(refs), out))
        return "fail";
    A a;
    (out.*get)(&a);
    std::string s;
    for (int i = 0; i < a.length(); ++i)
        s += (i ? "|" : "") + show(a[i]);
    return s;
}

inline std::string texts(std::vector<std::pair<KwoVariable*, KwoRefFormat>> refs)
{
    return listed(V::StringArray, &KwoVariant::toStringArray, std::move(refs), str);
}

inline std::string buffers(std::vector<std::pair<KwoVariable*, KwoRefFormat>> refs)
{
    return listed(V::BufferArray, &KwoVariant::toBufferArray, std::move(refs), hex);
}

inline std::string numbers(std::vector<std::pair<KwoVariable*, KwoRefFormat>> refs)
{
    return listed(V::NumberArray, &KwoVariant::toNumberArray, std::move(refs), [](const KwoNumber& n) {
        return (n.numType() == KwoNumber::Integer ? "i" : "r") + std::to_string(n.toDouble()).substr(0, 4);
    });
}

} // namespace fixture
