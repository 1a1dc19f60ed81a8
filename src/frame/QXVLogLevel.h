#pragma once

#include <cstdint>

// Levels of the log. DEBUG is a preprocessor macro in debug builds, hence the suffix on every name.
// FOCUS is exclusive: a logger at FOCUS writes FOCUS messages only, and they are written only then.
enum class QXVLogLevel : int32_t
{
    TRACE_LEVEL = 0,
    DEBUG_LEVEL,
    INFO_LEVEL,
    WARN_LEVEL,
    ERROR_LEVEL,
    FOCUS_LEVEL
};
