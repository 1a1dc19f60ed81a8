#pragma once

#include "frame/QXVProcessorAccess.h"
#include "frame/QXVThreadPoolJobBase.h"

// Stand-in: the start-up update check. Does nothing when run (no network).
class QXVCheckForUpdateJob : public QXVThreadPoolJobBase,
                             public QXVProcessorAccess
{
public:
    explicit QXVCheckForUpdateJob (QXVProcessorInterface* processorInterface)
        : QXVThreadPoolJobBase ("Update Job", QXVThreadPoolType::PrimaryAction), QXVProcessorAccess (processorInterface)
    {
    }

    // The installer package of a version in that version's folder of the Updates folder. Creates only
    // the Updates folder.
    static juce::File getInstallerFile (const juce::String& version);

    // Other products of the same maker that skip the start-up check.
    static const juce::StringArray NO_AUTO_UPDATE;
};
