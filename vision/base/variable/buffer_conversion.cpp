// Reading a Buffer variable through its references: the bytes of every source joined end to end.
#include "number_packing.h"
#include "option_items.h"
#include "variantdata/variantdata.h"
#include "visionbasics/kwo_variable_private.h"

#include <limits>
#include <vector>

namespace {

// The element range [start, end) of an array of length n from indexStart and num (negative: to the end).
bool range(const OptionItems& items, int length, int& start, int& end)
{
    int num = 0;
    if (!items.intAt(0, "indexStart", start) || !items.intAt(1, "num", num))
        return false;
    end = num < 0 ? length : start + num;
    return start >= 0 && start < length && end > 0 && end <= length;
}

// Packs the numbers get(i) of [start, end) straight into the buffer, sized once; an unknown data
// format fails.
template <class Get> bool packRange(int format, int order, int start, int end, Get get, KwoBuffer& buffer)
{
    const int w = visionbase::packedWidth(format);
    const int at = buffer.size();
    if (!w || end - start > (std::numeric_limits<int>::max() - at) / w)
        return false;
    if (end <= start)
        return true;
    buffer.resize(at + (end - start) * w);
    char* out = buffer.data() + at;
    const bool reverse = visionbase::reversed(static_cast<KwoBuffer::KwoMemorySequence>(order));
    for (int i = start; i < end; ++i, out += w)
        visionbase::packNumber(format, get(i), reverse, out);
    return true;
}

} // namespace

bool KwoVariablePrivate::getRefValBuffer(KwoVariant& out)
{
    if (refs_.empty())
        return false;
    KwoBuffer all;
    for (size_t i = 0; i < refs_.size(); ++i) {
        KwoVariablePrivate* source = refs_[i];
        if (!source || !source->inUse_ || !source->valid_)
            return false;
        KwoBuffer one;
        KwoString options = options_[static_cast<int>(i)];
        if (!getRefValBuffer(source, options, one))
            return false;
        all.push_back(one);
    }
    out.fromBuffer(all);
    return true;
}

bool KwoVariablePrivate::getRefValBuffer(KwoVariablePrivate* source, KwoString& options, KwoBuffer& buffer)
{
    KwoVariant v;
    if (!fetch(source, v))
        return false;
    const OptionItems items(options);
    int format = 0, order = 0, encoding = 0, start = 0, end = 0;
    const auto order2
        = [&](int pos) { return items.intAt(pos, "dataFormat", format) && items.intAt(pos + 1, "sequence", order); };
    switch (source->variableType()) {
    case KwoVariable::Bool: {
        bool b = false;
        if (!v.toBool(&b) || !order2(0))
            return false;
        return transNumberToBuffer(static_cast<KwoRefFormat::DataFormat>(format), KwoNumber(b ? 1 : 0),
            static_cast<KwoBuffer::KwoMemorySequence>(order), buffer);
    }
    case KwoVariable::Number: {
        KwoNumber n;
        if (!v.toNumber(&n) || !order2(0))
            return false;
        return transNumberToBuffer(
            static_cast<KwoRefFormat::DataFormat>(format), n, static_cast<KwoBuffer::KwoMemorySequence>(order), buffer);
    }
    case KwoVariable::String: {
        KwoString s;
        if (!v.toString(&s) || !items.intAt(0, "encoding", encoding))
            return false;
        encodeText(s, encoding, buffer); // an encoding without a codec writes nothing
        return true;
    }
    case KwoVariable::BoolArray: {
        KwoBoolArray a;
        if (!v.toBoolArray(&a) || !range(items, a.length(), start, end) || !order2(2))
            return false;
        return packRange(
            format, order, start, end, [&](int i) { return KwoNumber(a[i] ? 1 : 0); }, buffer);
    }
    case KwoVariable::NumberArray: {
        KwoNumberArray a;
        if (!v.toNumberArray(&a) || !range(items, a.length(), start, end) || !order2(2))
            return false;
        return packRange(
            format, order, start, end, [&](int i) -> const KwoNumber& { return a.at(i); }, buffer);
    }
    case KwoVariable::StringArray: {
        KwoStringArray a;
        if (!v.toStringArray(&a) || !range(items, a.length(), start, end) || !items.intAt(2, "encoding", encoding))
            return false;
        KwoBuffer bytes;
        for (int i = start; i < end; ++i)
            if (!encodeText(a[i], encoding, bytes))
                return false; // an unknown encoding fails the array
        buffer.push_back(bytes);
        return true;
    }
    default:
        return false;
    }
}
