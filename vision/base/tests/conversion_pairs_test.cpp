// Every pair of variable types through a reference, with the option strings of every family, and tags
// that are in no table: each read answers, none crashes or leaves the reader of another type.
#include "variantdata/variantdata.h"
#include "visionbasics/kwo_ref_format.h"
#include "visionbasics/kwo_variable_private.h"

#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace {

// A variant of each tag in the type table, holding a default value with one element where it is a list.
std::vector<KwoVariant> everyTag()
{
    std::vector<KwoVariant> all;
#define KWO_ONE_OF(tag, Type, Name, ...)                                                                               \
    {                                                                                                                  \
        KwoVariant v;                                                                                                  \
        v.from##Name(Type {});                                                                                         \
        all.push_back(v);                                                                                              \
    }
    KWO_VARIANT_TYPES(KWO_ONE_OF)
#undef KWO_ONE_OF
    KwoNumberArray numbers;
    numbers.push_back(KwoNumber(-3.5));
    all.emplace_back(numbers);
    KwoPointArray points;
    points.push_back(KwoPoint());
    all.emplace_back(points);
    KwoStringArray texts;
    texts.push_back(KwoString("t"));
    all.emplace_back(texts);
    KwoBufferArray buffers;
    buffers.push_back(KwoBuffer("b"));
    all.emplace_back(buffers);
    return all;
}

std::vector<int> typeTags()
{
    std::vector<int> tags;
#define KWO_TAG(tag, ...) tags.push_back(tag);
    KWO_VARIANT_TYPES(KWO_TAG)
#undef KWO_TAG
    return tags;
}

TEST(ConversionPairs, EveryPairAndOptionFamilyAnswers)
{
    const char* const options[] = { "", "index::0", "dim::1_*index::0", "indexStart::0_*num::1",
        "indexStart::0_*num::2147483647", "dataFormat::9_*sequence::1", "encoding::0",
        "fieldWidth::3_*precision::2_*filledChar::0_*sign::1", "boolString::1", "index::-1_*dim::-1" };
    const std::vector<int> tags = typeTags();
    int accepted = 0, read = 0;
    for (const KwoVariant& value : everyTag()) {
        KwoVariable source(static_cast<KwoVariable::VariableType>(value.variantType()), "s", "", nullptr);
        source.setValue(value);
        for (int dst : tags)
            for (const char* option : options) {
                KwoVariable reader(static_cast<KwoVariable::VariableType>(dst), "r", "", nullptr);
                KwoString text(option);
                const KwoRefFormat format = KwoRefFormat::FromFormatString(
                    source.variableType(), static_cast<KwoVariable::VariableType>(dst), text);
                if (!reader.addReference(source, format))
                    continue;
                ++accepted;
                reader.setUseReference(true);
                KwoVariant out;
                if (reader.getValue(&out)) {
                    ++read;
                    // A read that succeeds gives the reader's own type.
                    EXPECT_EQ(out.variantType(), dst) << value.variantType() << " -> " << dst << " " << option;
                }
                EXPECT_EQ(reader.variableType(), dst);
            }
    }
    EXPECT_GT(accepted, 0);
    EXPECT_GT(read, 0);
}

// Types that are in no table: variables of them hold nothing useful, but every call answers.
TEST(ConversionPairs, TagsInNoTable)
{
    constexpr int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
    KwoVariable number(KwoVariable::Number, "n", "", nullptr);
    number.setValue(KwoVariant(4));
    for (int tag : { kMin, -1, 13, 499, 510, 999, 1011, 1499, 1504, 1799, 1803, 1999, 2001, kMax }) {
        SCOPED_TRACE(tag);
        const auto type = static_cast<KwoVariable::VariableType>(tag);
        KwoVariable odd(type, "odd", "", nullptr);
        odd.setValue(KwoVariant(1));
        KwoVariant out;
        odd.getValue(&out);
        KwoString none;
        // Either way round, with and without reading through the reference.
        if (odd.addReference(number, KwoRefFormat::FromFormatString(KwoVariable::Number, type, none))) {
            odd.setUseReference(true);
            EXPECT_FALSE(odd.getValue(&out));
        }
        KwoVariable reader(KwoVariable::Number, "r", "", nullptr);
        if (reader.addReference(odd, KwoRefFormat::FromFormatString(type, KwoVariable::Number, none))) {
            reader.setUseReference(true);
            reader.getValue(&out);
        }
        KwoStringArray keys;
        KwoVariantArray values;
        KwoString text("index::1");
        KwoRefFormat::FromFormatString(type, type, text).getFormatInfo(&keys, &values);
    }
}

} // namespace
