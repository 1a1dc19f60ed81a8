#pragma once

#include "QXVAnalyticsManagerInterface.h"
#include "frame/QXVProcessorAccess.h"

#include <juce_core/juce_core.h>

// A funnel follows one stretch of use from its start to its completion and reports both.
class QXVFunnelBase : public QXVProcessorAccess
{
public:
    explicit QXVFunnelBase (QXVProcessorInterface* processorInterface);
    virtual ~QXVFunnelBase() = default;

    virtual void _funnelStarted() = 0;
    virtual void _funnelCompleted() = 0;

    static juce::String getEntryPointText (QXVFunnelEntryPoint entryPoint);
    static juce::String getCompletionText (QXVFunnelCompletion completion);

    juce::int64 mStartTimeMs = 0;
    // A random version-4 identifier: 32 lower-case hexadecimal digits.
    juce::String mFunnelID;
    QXVFunnelEntryPoint mEntryPoint = QXVFunnelEntryPoint::Uninitialized;
    QXVFunnelCompletion mCompletion = QXVFunnelCompletion::Uninitialized;
};
