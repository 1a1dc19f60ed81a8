/*
 * Buffers streamed text as a list of (level, text) entries and hands each entry, in order, to the
 * logger's writeToLog when flushed or destroyed. A level change opens a new entry only when it
 * differs from the level of the last entry, and text that arrives with no entry goes under the
 * level of the previous flush, or ERROR when there was none. The free manipulator functions change
 * the level or flush through the same paths as operator<<.
 */
#include "QXVLoggerStream.h"

#include "QXVLogger.h"

QXVLoggerStream::QXVLoggerStream (QXVLogger* logger) : mLogger (logger) {}

QXVLoggerStream::QXVLoggerStream (QXVLoggerStream&& other) noexcept
    : mLogger (other.mLogger), mEntries (std::move (other.mEntries)), mLastLogLevel (other.mLastLogLevel)
{
    // Clearing means the moved-from stream's destructor flush finds nothing, so no entry is
    // written twice.
    other.mEntries.clear();
}

// Text streamed into a temporary is written when the temporary goes out of scope.
QXVLoggerStream::~QXVLoggerStream() { flush(); }

QXVLoggerStream& QXVLoggerStream::operator<< (QXVLogLevel level)
{
    _changeLogLevel (level);
    return *this;
}

QXVLoggerStream& QXVLoggerStream::operator<< (const juce::String& text)
{
    _append (text);
    return *this;
}

QXVLoggerStream& QXVLoggerStream::operator<< (const char* text)
{
    // A null C string is appended as empty text instead of being read.
    _append (juce::String::fromUTF8 (text != nullptr ? text : ""));
    return *this;
}

void QXVLoggerStream::_changeLogLevel (QXVLogLevel level)
{
    // Repeating a level keeps one entry: logWarn, logWarn gives one WARN entry, while logWarn,
    // logInfo, logWarn gives three.
    if (! mEntries.isEmpty() && mEntries.getReference (mEntries.size() - 1).first == level)
        return;
    mEntries.add ({ level, {} });
}

void QXVLoggerStream::_append (const juce::String& text)
{
    if (mEntries.isEmpty())
        _changeLogLevel (mLastLogLevel.value_or (QXVLogLevel::ERROR_LEVEL));
    mEntries.getReference (mEntries.size() - 1).second << text;
}

void QXVLoggerStream::flush()
{
    if (mEntries.isEmpty())
        return;

    // Remembered before writing, so the next text streamed without a level continues at this
    // level.
    mLastLogLevel = mEntries.getLast().first;
    // With no logger the entries are dropped, but they are still cleared below.
    if (mLogger != nullptr)
        for (const auto& entry : mEntries)
            mLogger->writeToLog (entry.second, entry.first);
    mEntries.clear();
}

namespace
{
// One instantiation per level backs each manipulator function below.
template <QXVLogLevel level>
QXVLoggerStream& changeLevel (QXVLoggerStream& stream)
{
    stream._changeLogLevel (level);
    return stream;
}
} // namespace

QXVLoggerStream& logTrace (QXVLoggerStream& stream) { return changeLevel<QXVLogLevel::TRACE_LEVEL> (stream); }
QXVLoggerStream& logDebug (QXVLoggerStream& stream) { return changeLevel<QXVLogLevel::DEBUG_LEVEL> (stream); }
QXVLoggerStream& logInfo (QXVLoggerStream& stream) { return changeLevel<QXVLogLevel::INFO_LEVEL> (stream); }
QXVLoggerStream& logWarn (QXVLoggerStream& stream) { return changeLevel<QXVLogLevel::WARN_LEVEL> (stream); }
QXVLoggerStream& logError (QXVLoggerStream& stream) { return changeLevel<QXVLogLevel::ERROR_LEVEL> (stream); }
QXVLoggerStream& logFocus (QXVLoggerStream& stream) { return changeLevel<QXVLogLevel::FOCUS_LEVEL> (stream); }

// Flushing mid-chain writes what is collected so far and keeps the remembered level for the text
// that follows.
QXVLoggerStream& logFlush (QXVLoggerStream& stream)
{
    stream.flush();
    return stream;
}
