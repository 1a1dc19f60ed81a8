#pragma once

#include "QXVLogLevel.h"
#include "QXVProcessorAccess.h"

#include <atomic>
#include <csignal>
#include <optional>
#include <juce_core/juce_core.h>

// The per-instance writer into the one log file that every instance of the product shares. Each
// instance has a short random identifier in its lines and its own level filter; the static writer
// serves code that holds no logger. Every access to the file is serialised by one process-wide lock.
class QXVLogger : public QXVProcessorAccess
{
public:
    explicit QXVLogger (QXVProcessorInterface* processorInterface);
    virtual ~QXVLogger();

    void writeToLog (const juce::String& text, QXVLogLevel level);
    // Same as writeToLog, argument order of the older call sites.
    void log (QXVLogLevel level, const juce::String& text) { writeToLog (text, level); }

    void setLogLevel (QXVLogLevel level);
    QXVLogLevel getLogLevel() const;

    void setLogCrashReports (bool shouldLog);
    bool isLoggingCrashReports() const;

    const juce::String& getInstanceID() const noexcept { return mInstanceID; }

    // Writes without an instance identifier and without a level filter.
    static void writeToLogStatic (const juce::String& text, QXVLogLevel level = QXVLogLevel::INFO_LEVEL);
    // The same, but a text already written by this process is not written again: what every
    // instance meets at start-up (a file it skips) is reported once, not once per instance.
    static void writeToLogStaticOnce (const juce::String& text, QXVLogLevel level = QXVLogLevel::INFO_LEVEL);
    static juce::File getLogFile();
    static juce::String getLevelLabel (QXVLogLevel level);
    static juce::String getWrapperTypeName (int wrapperType);

    static constexpr juce::int64 MAX_LOG_FILE_BYTES = 10 * 1024 * 1024;
    static constexpr juce::int64 TRIMMED_LOG_FILE_BYTES = 1024 * 1024;

private:
    static juce::String _getFormattedLogMessage (const juce::String& text, QXVLogLevel level,
                                                 const std::optional<juce::String>& instanceID = std::nullopt);
    static void _writeStringToLogFile (const juce::String& formattedText);
    static void _trimLogFile (const juce::File& logFile);
    // Writes the crash report; async-signal-safe: it only formats into fixed buffers and writes.
    static void _crashHandler (int signalNumber);
    // The installed signal handler: the report, then the signal goes on to the previous handler.
    static void _crashSignalEntry (int signalNumber, siginfo_t* info, void* context);
    juce::String _buildHeader();

    static juce::CriticalSection mFileLock;

    juce::CriticalSection mLock;
    bool mLogCrashReports = false;
    std::atomic<QXVLogLevel> mLogLevel { QXVLogLevel::INFO_LEVEL };
    juce::String mInstanceID;


    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXVLogger)
};
