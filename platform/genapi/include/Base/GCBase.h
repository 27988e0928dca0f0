// GCBase: the GenICam base types under their second customary include name.
#pragma once

#include "GenICam.h"
