#pragma once

#include "QXVLogLevel.h"
#include "QXVProcessorAccess.h"
#include <juce_core/juce_core.h>

// Stand-in: the instance log writer. Writes nothing until the log file service lands.
class QXVLogger : public QXVProcessorAccess
{
public:
    explicit QXVLogger (QXVProcessorInterface* processorInterface);
    virtual ~QXVLogger();

    void log (QXVLogLevel level, const juce::String& message);
    static void writeToLogStatic (const juce::String& message);
};
