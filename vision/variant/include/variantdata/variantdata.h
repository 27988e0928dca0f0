// Every public type of the variant data library in one include.
#pragma once

#include "variantdata/bool_array.h"
#include "variantdata/buffer.h"
#include "variantdata/enum_value.h"
#include "variantdata/image.h"
#include "variantdata/kwo_char.h"
#include "variantdata/kwo_string.h"
#include "variantdata/log_output.h"
#include "variantdata/matrix.h"
#include "variantdata/number.h"
#include "variantdata/placeholders_3d.h"
#include "variantdata/point.h"
#include "variantdata/pose.h"
#include "variantdata/regexp.h"
#include "variantdata/region.h"
#include "variantdata/roi_alignment.h"
