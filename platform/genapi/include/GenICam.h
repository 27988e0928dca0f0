// Umbrella of the GenICam base types: namespaces, gcstring, gcstring_vector and the exceptions.
#pragma once

#include "Base/GCException.h"
#include "Base/GCNamespace.h"
#include "Base/GCString.h"
#include "Base/GCStringVector.h"
