// Everything libdataconvert exports: conversions and set operations of the vision data types.
#pragma once

#include "dataconvert/contour_fill.h"
#include "dataconvert/point_conversions.h"
#include "dataconvert/region_sets.h"
#include "dataconvert/roi_outlines.h"
#include "dataconvert/roi_sets.h"
#include "dataconvert/runs_images.h"
