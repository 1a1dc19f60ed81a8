/*
 * Times one request from construction until finish() or destruction and logs the elapsed
 * milliseconds once, at debug level.
 */
#include "QXVRequestTimer.h"

#include "QXVRequestBase.h"
#include "frame/QXVStoredNumber.h"

QXVRequestTimer::QXVRequestTimer (const QXVRequestBase& request, QXVLoggerStream logStream)
    : mRequest (request), mLogStream (std::move (logStream)), mStartTicks (juce::Time::getHighResolutionTicks())
{
}

QXVRequestTimer::~QXVRequestTimer() { finish(); }

void QXVRequestTimer::finish()
{
    // An explicit finish() followed by the destructor logs only once.
    if (mFinished)
        return;

    // Tick difference to seconds, then times 1000, so 0.0425 s becomes 42.5 before formatting with
    // one decimal place.
    const auto elapsed = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - mStartTicks) * 1000.0;
    mLogStream << logDebug << mRequest.getLogLinePreamble() << "processed in " << QXVStoredNumber::toFixedText (elapsed, 1) << "ms" << logFlush;
    mFinished = true;
}
