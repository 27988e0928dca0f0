// GenICam exception family and the reporter macros that fill in source file and line.
#pragma once

#include "Base/GCString.h"

#include <cstdarg>
#include <exception>
#include <string>

namespace GenICam_3_4 {

// Carries errors of the GenICam layer as exceptions that know their text, their type name and the
// place that raised them. The reporter macros end in the name of a Report method, so the argument
// list written after a macro builds the exception, which the caller then throws. The derived
// classes add no data and differ only in C++ type and type name. A handler that catches
// GenericException by reference therefore takes them too and can still tell them apart by
// GetExceptionType.
class GENAPI_EXPORT GenericException : public std::exception {
public:
    GenericException(const char* description, const char* sourceFileName, unsigned int sourceLine,
        const char* exceptionType = "GenericException");
    ~GenericException() override;

    const char* GetDescription() const noexcept { return m_description.c_str(); }
    const char* GetSourceFileName() const noexcept { return m_sourceFile.c_str(); }
    unsigned int GetSourceLine() const noexcept { return m_sourceLine; }
    const char* GetExceptionType() const noexcept { return m_type.c_str(); }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    // The exception owns its strings, so a description formatted in a temporary outlives that
    // temporary. The pointers from the getters are valid only while the exception object lives.
    std::string m_description;
    std::string m_sourceFile;
    unsigned int m_sourceLine;
    std::string m_type;
    std::string m_what;
};

// #Name makes the type name from the class name, so the two cannot drift apart. The destructor is
// only declared here: a new entry in the list below also needs its destructor defined in a source
// file.
#define GENICAM_DECLARE_EXCEPTION(Name)                                                                                \
    class GENAPI_EXPORT Name : public GenericException {                                                               \
    public:                                                                                                            \
        Name(const char* description, const char* sourceFileName, unsigned int sourceLine)                             \
            : GenericException(description, sourceFileName, sourceLine, #Name)                                         \
        {                                                                                                              \
        }                                                                                                              \
        ~Name() override;                                                                                              \
    };

GENICAM_DECLARE_EXCEPTION(BadAllocException)
GENICAM_DECLARE_EXCEPTION(InvalidArgumentException)
GENICAM_DECLARE_EXCEPTION(OutOfRangeException)
GENICAM_DECLARE_EXCEPTION(PropertyException)
GENICAM_DECLARE_EXCEPTION(RuntimeException)
GENICAM_DECLARE_EXCEPTION(LogicalErrorException)
GENICAM_DECLARE_EXCEPTION(AccessException)
GENICAM_DECLARE_EXCEPTION(TimeoutException)
GENICAM_DECLARE_EXCEPTION(DynamicCastException)

#undef GENICAM_DECLARE_EXCEPTION

// Formats a printf-style description; used by the reporter below.
GENAPI_EXPORT std::string FormatExceptionText(const char* format, ...) __attribute__((format(printf, 1, 2)));

template <class E> class ExceptionReporter {
public:
    ExceptionReporter(const char* file, unsigned int line)
        : m_file(file)
        , m_line(line)
    {
    }
    template <class... A> E Report(const char* format, A... args) const
    {
        // Without arguments the text is taken as it stands: Report("50% done") keeps its single
        // percent sign, while with an argument it must be doubled, as in Report("%d%% done", 50).
        if constexpr (sizeof...(A) == 0) {
            return E(format, m_file, m_line);
        } else {
            // The arguments go through C varargs, so strings must be passed as c_str() and
            // integers cast to the type that the format names. The formatted temporary lives until
            // the exception is built.
            return E(FormatExceptionText(format, args...).c_str(), m_file, m_line);
        }
    }
    E Report() const { return E("", m_file, m_line); }

private:
    const char* m_file;
    unsigned int m_line;
};

} // namespace GenICam_3_4

// Stops before the parentheses: LOGICAL_ERROR_EXCEPTION("x") becomes Report("x") on a reporter
// holding the file and line of the place of use. It only builds the exception; without a throw
// nothing is raised.
#define GENICAM_EXCEPTION_REPORT(Type) ::GenICam_3_4::ExceptionReporter<::GenICam_3_4::Type>(__FILE__, __LINE__).Report
#define GENERIC_EXCEPTION GENICAM_EXCEPTION_REPORT(GenericException)
#define BAD_ALLOC_EXCEPTION GENICAM_EXCEPTION_REPORT(BadAllocException)
#define INVALID_ARGUMENT_EXCEPTION GENICAM_EXCEPTION_REPORT(InvalidArgumentException)
#define OUT_OF_RANGE_EXCEPTION GENICAM_EXCEPTION_REPORT(OutOfRangeException)
#define PROPERTY_EXCEPTION GENICAM_EXCEPTION_REPORT(PropertyException)
#define RUNTIME_EXCEPTION GENICAM_EXCEPTION_REPORT(RuntimeException)
#define LOGICAL_ERROR_EXCEPTION GENICAM_EXCEPTION_REPORT(LogicalErrorException)
#define ACCESS_EXCEPTION GENICAM_EXCEPTION_REPORT(AccessException)
#define TIMEOUT_EXCEPTION GENICAM_EXCEPTION_REPORT(TimeoutException)
#define DYNAMICCAST_EXCEPTION GENICAM_EXCEPTION_REPORT(DynamicCastException)
