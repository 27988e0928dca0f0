// Reading String and StringArray variables through their references: one source's text, or many.
#include "text_formatting.h"
#include "variantdata/variantdata.h"
#include "visionbasics/kwo_variable_private.h"

// The type comes from the source and not from this variable, since it decides which layout the
// options must follow.
bool KwoVariablePrivate::getRefValString(KwoVariablePrivate* source, KwoString& options, KwoString& out)
{
    const int type = source->variableType();
    KwoVariant v;
    return fetch(source, v) && visionbase::sourceText(type, v, options, out);
}

bool KwoVariablePrivate::getRefValStringArr(KwoVariant& out)
{
    return gather(out, &KwoVariant::fromStringArray,
        [&](KwoStringArray& all, KwoVariablePrivate* source, KwoString& options, bool aggregate) {
            const int type = source->variableType();
            KwoVariant v;
            if (!fetch(source, v))
                return false;
            // Without aggregation a range of three numbers adds three texts; with it, the same
            // range is joined by getRefValString and adds one.
            if (!aggregate)
                return visionbase::sourceElementTexts(type, v, options, all);
            // The single-source conversion fetches the value itself, so it needs only the source
            // and its options.
            KwoString text;
            if (!getRefValString(source, options, text))
                return false;
            all.push_back(text);
            return true;
        });
}
