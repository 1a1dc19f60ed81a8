#pragma once

#include "frame/QXVLoggerStream.h"

class QXVRequestBase;

// Measures one exchange of a request and logs its duration once, at DEBUG.
class QXVRequestTimer
{
public:
    QXVRequestTimer (const QXVRequestBase& request, QXVLoggerStream logStream);
    ~QXVRequestTimer();

    void finish();

private:
    const QXVRequestBase& mRequest;
    QXVLoggerStream mLogStream;
    const juce::int64 mStartTicks;
    bool mFinished = false;

    JUCE_DECLARE_NON_COPYABLE (QXVRequestTimer)
};
