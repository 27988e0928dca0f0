// Facade: settings, the log writers and the inert functions.
#include "module_globals.h"
#include "result_codes.h"
#include "utilities.h"
#include "viewerlogic/viewer_facade.h"

using viewerlogic::m_parameterManager;
using viewerlogic::Utilities;

namespace ZuvozaVuv3 {

// The manager's own code is returned, so a refusal reaches the caller; SetImgLayout and SetLang
// below return 0 whatever happens.
int SetParamterInfo(PARAMETER_INFO id, std::string value)
{
    return m_parameterManager.SetParamterInfo(id, std::move(value));
}

std::string GetParamterInfo(PARAMETER_INFO id)
{
    return m_parameterManager.GetParamterInfo(id);
}

int SetImgLayout(LAYOUT_TYPE layout)
{
    m_parameterManager.SetLayoutType(layout);
    return 0;
}

LAYOUT_TYPE GetImgLayout()
{
    return m_parameterManager.GetLayoutType();
}

int SetLang(std::string language)
{
    m_parameterManager.SetLanguage(std::move(language));
    return 0;
}

std::string GetLang()
{
    return m_parameterManager.GetLanguage();
}

// Makes one exported log function per severity. VLogInfo, for example, passes source, message and
// display to Utilities::LogInfo and returns 0 regardless of what the writer did.
#define VIEWERLOGIC_FACADE_LOG(Name, Writer)                                                                           \
    int Name(const std::string& source, const std::string& message, int display)                                       \
    {                                                                                                                  \
        Utilities::Writer(source, message, display);                                                                   \
        return 0;                                                                                                      \
    }
VIEWERLOGIC_FACADE_LOG(VLogDebug, LogDebug)
VIEWERLOGIC_FACADE_LOG(VLogInfo, LogInfo)
VIEWERLOGIC_FACADE_LOG(VLogWarning, LogWarning)
VIEWERLOGIC_FACADE_LOG(VLogError, LogError)
VIEWERLOGIC_FACADE_LOG(VLogDeadly, LogDeadly)
#undef VIEWERLOGIC_FACADE_LOG

int SetImgZoom(std::string, double)
{
    // Both arguments are ignored: the call succeeds and changes nothing.
    return 0;
}

// Any mode gets the same refusal, so a caller can tell from the code that nothing was set.
int SetDefaultLoadMode(int)
{
    return viewerlogic::result::kNotOffered;
}

// The code comes back where a mode would be, so a caller has to compare with kNotOffered before
// using the number as a mode.
int GetDefaultLoadMode()
{
    return viewerlogic::result::kNotOffered;
}

} // namespace ZuvozaVuv3
