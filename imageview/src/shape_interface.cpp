// The shape side lives in shapes/; this unit only checks that its interface header stands alone.
#include "shape_interface.h"
