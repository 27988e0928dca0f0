// Console trace and clock helpers of the camera access layer (plain functions outside the namespace).
#pragma once

#include "genicamwrap_export.h"

#include <cstdint>
#include <string>

// Trace level; 0 silences SimpleLog and _log. Starts at 3.
GENICAMWRAP_EXPORT extern int g_nSimpleLogType;
GENICAMWRAP_EXPORT extern char g_SimpleLogBuf[1024];
GENICAMWRAP_EXPORT extern std::uint64_t g_SimpleLogLastTick;

// "RODIDEZORI.[<microseconds since the previous call>].<text>" to standard output.
GENICAMWRAP_EXPORT void SimpleLog(const char* text);
GENICAMWRAP_EXPORT void SimpleLog(const char* text, std::uint64_t a);
GENICAMWRAP_EXPORT void SimpleLog(const char* text, std::uint64_t a, std::uint64_t b);
GENICAMWRAP_EXPORT void SimpleLog(const char* text, std::uint64_t a, std::uint64_t b, std::uint64_t c);
GENICAMWRAP_EXPORT void SimpleLog(const char* text, std::uint64_t a, std::uint64_t b, std::uint64_t c, std::uint64_t d);
GENICAMWRAP_EXPORT void SimpleLog(const char* text, std::uint64_t a, std::uint64_t b, std::uint64_t c, std::uint64_t d,
    std::uint64_t e, std::uint64_t f, std::uint64_t g);
// The text and a line end to standard output.
GENICAMWRAP_EXPORT void _log(const char* text);
// Why Open refused a camera: traced like _log and kept for the calling thread until taken, so a caller
// can put the reason into its own log beside the code.
GENICAMWRAP_EXPORT void _log_refusal(const char* text);
// The calling thread's last refusal reason, emptied by the call ("" when there is none).
GENICAMWRAP_EXPORT std::string TakeOpenRefusal();

// Wall clock in microseconds and in milliseconds.
GENICAMWRAP_EXPORT std::uint64_t _get_tick();
GENICAMWRAP_EXPORT std::uint64_t GetTickCount64();

// Folder of the layer's own shared library with a trailing "/" (the executable's folder when unknown).
GENICAMWRAP_EXPORT std::string GetModulePath();
