// Reading Buffer variables through references: layouts, ranges and all-or-nothing results.
#include "variantdata/variantdata.h"
#include "visionbasics/kwo_variable_private.h"

#include <gtest/gtest.h>

namespace {

using F = KwoRefFormat;

// The variable takes its type from the value itself, so the source type always matches the variant
// it holds.
KwoVariable source(const KwoVariant& value)
{
    KwoVariable v(static_cast<KwoVariable::VariableType>(value.variantType()), "s", "", nullptr);
    v.setValue(value);
    return v;
}

KwoNumberArray numbers(std::initializer_list<int> list)
{
    KwoNumberArray a;
    for (int i : list)
        a.push_back(KwoNumber(i));
    return a;
}

// The bytes a Buffer reader gives over the sources, or "fail".
std::string read(std::vector<std::pair<KwoVariable*, KwoRefFormat>> refs)
{
    KwoVariable reader(KwoVariable::Buffer, "r", "", nullptr);
    reader.setUseReference(true);
    // Adding a reference is expected to succeed even for the rows that end in "fail": bad ranges
    // and formats show up only when the value is read.
    for (auto& [v, f] : refs)
        EXPECT_TRUE(reader.addReference(*v, f));
    KwoVariant out;
    if (!reader.getValue(&out))
        return "fail";
    KwoBuffer b;
    out.toBuffer(&b);
    std::string s;
    // Bytes are printed in decimal with a space after each one. The unsigned cast makes byte 0xFF
    // print as 255 and not as -1.
    for (int i = 0; i < b.size(); ++i)
        s += std::to_string(static_cast<unsigned char>(b.constData()[i])) + " ";
    return s;
}

} // namespace

TEST(BufferConversion, SourcesAndRanges)
{
    // 258 is 0x0102, so its little-endian Int16 bytes are 2 and then 1.
    KwoVariable n = source(KwoVariant(258));
    // With three elements, start 1 and num -1 runs to the end and gives 2 and 3. Start 2 with num
    // 2 would need index 3, so it fails without returning the one element that fits. A num of 0
    // succeeds with no bytes from start 1 but fails from start 0.
    KwoVariable arr = source(KwoVariant(numbers({ 1, 2, 3 })));
    KwoVariable text = source(KwoVariant("AB"));
    KwoVariable flag = source(KwoVariant(true));
    const auto le = KwoBuffer::LittleEndian;
    struct Case {
        KwoVariable* v;
        KwoRefFormat f;
        const char* bytes;
    } cases[] = {
        { &n, F::NToBuffer(F::Int16, le), "2 1 " },
        { &flag, F::BToBuffer(F::UInt8, le), "1 " },
        { &text, F::SToBuffer(KwoString::Encoding20), "65 66 " },
        { &arr, F::NArrToBuffer(1, -1, F::Int8, le), "2 3 " },
        { &arr, F::NArrToBuffer(1, 0, F::Int8, le), "" },
        { &arr, F::NArrToBuffer(0, 0, F::Int8, le), "fail" },
        { &arr, F::NArrToBuffer(2, 2, F::Int8, le), "fail" },
        { &arr, F::NArrToBuffer(3, 1, F::Int8, le), "fail" },
        { &arr, F::NArrToBuffer(0, 1, static_cast<F::DataFormat>(10), le), "fail" },
        { &n, F::NToBuffer(static_cast<F::DataFormat>(-1), le), "fail" },
    };
    for (auto& c : cases)
        EXPECT_EQ(read({ { c.v, c.f } }), c.bytes) << c.f.formatString().toUtf8().constData();
}

// The bytes follow the order in which references were added, each in its own format: 1 as Int8 is
// one byte, and 2 as Int16 adds "2 0".
TEST(BufferConversion, EntriesJoinAndFailWhole)
{
    KwoVariable a = source(KwoVariant(1)), b = source(KwoVariant(2));
    const auto le = KwoBuffer::LittleEndian;
    EXPECT_EQ(read({ { &a, F::NToBuffer(F::Int8, le) }, { &b, F::NToBuffer(F::Int16, le) } }), "1 2 0 ");
    b.setEnabled(false); // a plain source that is not enabled cannot be read
    EXPECT_EQ(read({ { &a, F::NToBuffer(F::Int8, le) }, { &b, F::NToBuffer(F::Int8, le) } }), "fail");
    // Only the data format is given and the sequence key is absent. The reference can still be
    // added, but reading it fails.
    KwoString truncated("dataFormat::1");
    EXPECT_EQ(read({ { &a, F::FromFormatString(KwoVariable::Number, KwoVariable::Buffer, truncated) } }), "fail");
}
