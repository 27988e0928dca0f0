// GenICam exceptions: description, source position and the what() text.
#include "Base/GCException.h"

#include <cstdio>

namespace GenICam_3_4 {

// Builds the whole what() text once, at construction, from the description, type and source
// position, and keeps the parts as well. Null strings are replaced before the text is joined, so a
// caller may leave out any of them.
GenericException::GenericException(
    const char* description, const char* sourceFileName, unsigned int sourceLine, const char* exceptionType)
    : m_description(description ? description : "")
    , m_sourceFile(sourceFileName ? sourceFileName : "")
    , m_sourceLine(sourceLine)
    , m_type(exceptionType ? exceptionType : "GenericException")
{
    m_what = m_description + " : " + m_type + " thrown (file '" + m_sourceFile + "', line "
        + std::to_string(m_sourceLine) + ")";
}

GenericException::~GenericException() = default;

#define GENICAM_DEFINE_EXCEPTION(Name) Name::~Name() = default;
GENICAM_DEFINE_EXCEPTION(BadAllocException)
GENICAM_DEFINE_EXCEPTION(InvalidArgumentException)
GENICAM_DEFINE_EXCEPTION(OutOfRangeException)
GENICAM_DEFINE_EXCEPTION(PropertyException)
GENICAM_DEFINE_EXCEPTION(RuntimeException)
GENICAM_DEFINE_EXCEPTION(LogicalErrorException)
GENICAM_DEFINE_EXCEPTION(AccessException)
GENICAM_DEFINE_EXCEPTION(TimeoutException)
GENICAM_DEFINE_EXCEPTION(DynamicCastException)
#undef GENICAM_DEFINE_EXCEPTION

std::string FormatExceptionText(const char* format, ...)
{
    if (!format)
        return {};
    va_list args;
    va_start(args, format);
    char buf[1024];
    // Text beyond 1023 characters is cut off, as the last byte is kept for the terminator. A
    // negative result means a formatting error and yields an empty string.
    const int n = std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    return n < 0 ? std::string() : std::string(buf);
}

} // namespace GenICam_3_4
