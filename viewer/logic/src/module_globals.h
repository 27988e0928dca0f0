// The library's module globals: the one listener registry and the one settings store.
#pragma once

#include "event_manager.h"
#include "parameter_manager.h"

namespace viewerlogic {

extern EventManager m_event;
extern ParameterManager m_parameterManager;

} // namespace viewerlogic
