// The editable-shape side as the image window uses it: drawing modes, shape ids, layers and tools.
#pragma once

#include "click_tools.h"
#include "draw_mode.h"
#include "geometry.h"
#include "od_shape.h"
#include "shape_tool_manage.h"
#include "shaper_layer.h"
#include "text_tool.h"
