#include "QXVLoggerStream.h"
#include "QXVLogger.h"

QXVLoggerStream::QXVLoggerStream (QXVLogger* logger) : mLogger (logger) {}

QXVLoggerStream::~QXVLoggerStream()
{
    if (mLogger != nullptr && mText.isNotEmpty())
        mLogger->log (mLevel, mText);
}

QXVLoggerStream& QXVLoggerStream::operator<< (QXVLogLevel level)
{
    mLevel = level;
    return *this;
}
