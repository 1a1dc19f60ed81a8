#pragma once

#include <juce_core/juce_core.h>

// The kinds of background work, one thread pool each.
enum class QXVThreadPoolType
{
    PrimaryAction = 0,
    PrimaryDownload,
    BackgroundDownload,
    BulkDownloadJob,
    PresetContentDownload,
    LocalFileManipulation
};

namespace QXVThreadPoolDefines
{
constexpr int NUM_POOL_TYPES = 6;
} // namespace QXVThreadPoolDefines

// Display names, indexed by QXVThreadPoolType.
inline const juce::StringArray QXVThreadPoolTypeStrings { "Primary Action",          "Primary Download",       "Background Download",
                                                          "Bulk Download Job",       "Preset Content Download", "Local File Manipulation" };
