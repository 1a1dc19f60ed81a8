#pragma once

// DEBUG is a preprocessor macro in debug builds, hence the suffix on every level name.
enum class QXVLogLevel
{
    TRACE_LEVEL = 0,
    DEBUG_LEVEL,
    INFO_LEVEL,
    WARN_LEVEL,
    ERROR_LEVEL,
    FOCUS_LEVEL
};
