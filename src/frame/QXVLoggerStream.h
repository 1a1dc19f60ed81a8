#pragma once

#include "QXVLogLevel.h"
#include <juce_core/juce_core.h>

class QXVLogger;

// Stand-in: a stream-style line builder bound to a logger; the line is written when it goes.
class QXVLoggerStream
{
public:
    explicit QXVLoggerStream (QXVLogger* logger);
    QXVLoggerStream (QXVLoggerStream&&) noexcept = default;
    ~QXVLoggerStream();

    QXVLoggerStream& operator<< (QXVLogLevel level);
    template <typename T>
    QXVLoggerStream& operator<< (const T& value)
    {
        mText << value;
        return *this;
    }

    QXVLogger* getLogger() const noexcept { return mLogger; }

private:
    QXVLogger* mLogger = nullptr;
    QXVLogLevel mLevel = QXVLogLevel::INFO_LEVEL;
    juce::String mText;
};
