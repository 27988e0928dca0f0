// ICategory: a group of features in the feature tree.
#pragma once

#include "GenApi/IValue.h"

namespace GenApi_3_4 {

struct GENAPI_EXPORT ICategory : virtual public IValue {
    virtual void GetFeatures(FeatureList_t& Features) = 0;
};

} // namespace GenApi_3_4
