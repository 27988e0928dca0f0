// Definitions of the module globals, in construction order: the registry before the store.
#include "module_globals.h"

namespace viewerlogic {

EventManager m_event;
ParameterManager m_parameterManager(m_event);

} // namespace viewerlogic
