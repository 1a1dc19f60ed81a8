#include "QXVLogger.h"

#include "QXVFolderManager.h"
#include "QXVGlobalInfoDefines.h"
#include "QXVGlobalInfoInterface.h"
#include "QXVProcessorInterface.h"
#include "QXVRegularFileReader.h"
#include "QXVSafeFileWriter.h"
#include "QXVVersion.h"
#include "platform/QXVSystemInfo.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <limits>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/mman.h>
#include <unistd.h>

juce::CriticalSection QXVLogger::mFileLock;

namespace
{
const juce::String RULE = juce::String::repeatedString ("=", 61);

//==============================================================================
// Crash reporting. Everything the signal handler needs is prepared while installing: the log path,
// the local-time offset, the previous handlers. The handler itself formats into stack buffers and
// uses only write, open, close, clock_gettime, backtrace and backtrace_symbols_fd.
constexpr int CRASH_SIGNALS[] = { SIGFPE, SIGILL, SIGSEGV, SIGBUS, SIGABRT, SIGSYS };
constexpr int NUM_CRASH_SIGNALS = (int) (sizeof (CRASH_SIGNALS) / sizeof (CRASH_SIGNALS[0]));
constexpr int MAX_STACK_FRAMES = 128;

std::mutex crashInstallMutex;
int crashReportingLoggers = 0;
struct sigaction previousActions[NUM_CRASH_SIGNALS];
char crashRootPath[4096] = {};
char crashLogRelativePath[4096] = {}; // below crashRootPath, walked without following a link
volatile long crashUtcOffsetSeconds = 0;
volatile sig_atomic_t crashHandlerRunning = 0;

const char* signalName (int signalNumber)
{
    switch (signalNumber)
    {
        case SIGILL:  return "SIGILL";
        case SIGABRT: return "SIGABRT";
        case SIGFPE:  return "SIGFPE";
        case SIGBUS:  return "SIGBUS";
        case SIGSEGV: return "SIGSEGV";
        case SIGSYS:  return "SIGSYS";
        default:      return "Unknown";
    }
}

int crashSignalIndex (int signalNumber)
{
    for (int i = 0; i < NUM_CRASH_SIGNALS; ++i)
        if (CRASH_SIGNALS[i] == signalNumber)
            return i;
    return -1;
}

// A fixed buffer that text and numbers are appended to without allocating.
struct SignalSafeText
{
    char data[512];
    size_t length = 0;

    void append (const char* text)
    {
        while (*text != 0 && length < sizeof (data) - 1)
            data[length++] = *text++;
    }

    void appendNumber (long long value, int minimumDigits = 1)
    {
        if (value < 0)
        {
            append ("-");
            value = -value;
        }
        char digits[24];
        int count = 0;
        do
        {
            digits[count++] = (char) ('0' + (value % 10));
            value /= 10;
        } while (value > 0 && count < (int) sizeof (digits));
        while (count < minimumDigits && count < (int) sizeof (digits))
            digits[count++] = '0';
        while (count > 0 && length < sizeof (data) - 1)
            data[length++] = digits[--count];
    }

    void writeTo (int fd) const
    {
        size_t written = 0;
        while (written < length)
        {
            const auto result = ::write (fd, data + written, length - written);
            if (result <= 0)
                return;
            written += (size_t) result;
        }
    }
};

struct CivilTime
{
    long long year;
    int month, day, hour, minute, second;
};

// Days since 1970-01-01 to a calendar date, without the C library (which may lock).
CivilTime civilTimeFromSeconds (long long seconds)
{
    auto days = seconds / 86400;
    auto secondOfDay = seconds % 86400;
    if (secondOfDay < 0)
    {
        secondOfDay += 86400;
        --days;
    }

    days += 719468;
    const auto era = (days >= 0 ? days : days - 146096) / 146097;
    const auto dayOfEra = days - era * 146097;
    const auto yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const auto dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const auto monthIndex = (5 * dayOfYear + 2) / 153;
    const auto day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    const auto month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;

    return { yearOfEra + era * 400 + (month <= 2 ? 1 : 0), (int) month, (int) day, (int) (secondOfDay / 3600),
             (int) ((secondOfDay / 60) % 60), (int) (secondOfDay % 60) };
}

void crashPrefix (SignalSafeText& text, const timespec& now)
{
    const auto utc = civilTimeFromSeconds (now.tv_sec);
    text.append ("[");
    text.appendNumber (utc.year, 4);
    text.append ("-");
    text.appendNumber (utc.month, 2);
    text.append ("-");
    text.appendNumber (utc.day, 2);
    text.append ("T");
    text.appendNumber (utc.hour, 2);
    text.append (":");
    text.appendNumber (utc.minute, 2);
    text.append (":");
    text.appendNumber (utc.second, 2);
    text.append (".");
    text.appendNumber (now.tv_nsec / 1000000, 3);
    text.append ("Z][ERROR] ");
}

// The local time as juce::Time::toString (true, true, true, false) prints it: "12 Dec 2026 7:22:04am".
void appendLocalTime (SignalSafeText& text, const timespec& now)
{
    static const char* const months[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    const auto local = civilTimeFromSeconds (now.tv_sec + crashUtcOffsetSeconds);
    text.appendNumber (local.day);
    text.append (" ");
    text.append (months[(local.month - 1) % 12]);
    text.append (" ");
    text.appendNumber (local.year);
    text.append (" ");
    text.appendNumber (local.hour % 12 == 0 ? 12 : local.hour % 12);
    text.append (":");
    text.appendNumber (local.minute, 2);
    text.append (":");
    text.appendNumber (local.second, 2);
    text.append (local.hour >= 12 ? "pm" : "am");
}

// A stack overflow leaves no room on the faulting thread's own stack for the handler: give the
// thread that switches crash reports on a signal stack of its own, unless it has one already (a
// host's or a sanitizer's). The memory is kept for the thread's life; the handler may need it then.
void installAlternateSignalStack()
{
    stack_t current {};
    if (::sigaltstack (nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0)
        return;

    const size_t size = juce::jmax ((size_t) 64 * 1024, (size_t) SIGSTKSZ);
    void* memory = ::mmap (nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return;

    stack_t stack {};
    stack.ss_sp = memory;
    stack.ss_size = size;
    stack.ss_flags = 0;
    if (::sigaltstack (&stack, nullptr) != 0)
        ::munmap (memory, size);
}

void prepareCrashReport()
{
    const auto copy = [] (const juce::String& text, char* destination, size_t capacity) {
        const auto* utf8 = text.toRawUTF8();
        const auto length = juce::jmin (std::strlen (utf8), capacity - 1);
        std::memcpy (destination, utf8, length);
        destination[length] = 0;
    };
    const auto root = QXVFolderManager::getRootFolder();
    copy (root.getFullPathName(), crashRootPath, sizeof (crashRootPath));
    copy (QXVLogger::getLogFile().getRelativePathFrom (root), crashLogRelativePath, sizeof (crashLogRelativePath));

    const auto now = std::time (nullptr);
    std::tm local {};
    if (::localtime_r (&now, &local) != nullptr)
        crashUtcOffsetSeconds = local.tm_gmtoff;

    // The first backtrace loads its unwinder; do it here rather than inside a signal handler.
    void* frames[4];
    ::backtrace (frames, 4);
}
} // namespace

//==============================================================================
juce::File QXVLogger::getLogFile()
{
    return QXVFolderManager::getAppFolder().getChildFile ("Logs").getChildFile ("Orbitone.log");
}

juce::String QXVLogger::getLevelLabel (QXVLogLevel level)
{
    switch (level)
    {
        case QXVLogLevel::TRACE_LEVEL: return "TRACE";
        case QXVLogLevel::DEBUG_LEVEL: return "DEBUG";
        case QXVLogLevel::INFO_LEVEL:  return "INFO ";
        case QXVLogLevel::WARN_LEVEL:  return "WARN ";
        case QXVLogLevel::ERROR_LEVEL: return "ERROR";
        case QXVLogLevel::FOCUS_LEVEL: return "FOCUS";
    }
    return "INVLD";
}

juce::String QXVLogger::getWrapperTypeName (int wrapperType)
{
    static const char* const names[] = { "Undefined", "VST", "VST3", "AU", "AUv3", "AAX", "Standalone", "Unity", "LV2" };
    if (wrapperType < 0 || wrapperType >= (int) (sizeof (names) / sizeof (names[0])))
        return {};
    return names[wrapperType];
}

juce::String QXVLogger::_getFormattedLogMessage (const juce::String& text, QXVLogLevel level,
                                                 const std::optional<juce::String>& instanceID)
{
    const auto now = juce::Time::getCurrentTime();
    const auto seconds = (std::time_t) (now.toMilliseconds() / 1000);
    std::tm utc {};
    ::gmtime_r (&seconds, &utc);

    char timeText[64];
    // Whole numbers only: a host's locale may spell a fraction with a comma.
    std::snprintf (timeText, sizeof (timeText), "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                   utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, now.getMilliseconds());

    juce::String prefix;
    prefix << "[" << timeText << "]";
    if (instanceID.has_value())
        prefix << "[" << *instanceID << "]";
    prefix << "[" << getLevelLabel (level) << "]";

    auto remaining = text.replace ("\r\n", "\n");
    juce::String result;

    while (remaining.isNotEmpty())
    {
        const auto lineEnd = remaining.indexOfChar ('\n');
        result << prefix << " " << (lineEnd < 0 ? remaining : remaining.substring (0, lineEnd));
        if (lineEnd < 0)
            break;
        result << "\n";
        remaining = remaining.substring (lineEnd + 1);
    }

    return text.isEmpty() ? prefix : result.trim();
}

void QXVLogger::_writeStringToLogFile (const juce::String& formattedText)
{
    const juce::ScopedLock lock (mFileLock);

    // One append-mode write per message: the lock keeps this process's messages whole, O_APPEND
    // keeps them whole against instances in other host processes. The file is made when missing,
    // as long as its folder exists. Never waits: a named pipe in the log's place that nobody reads
    // must not hang the host.
    // A link in the log's place, or in a folder's above it, is never followed; such a message is lost.
    QXVSafeFileWriter::Result opened;
    const int fd = QXVSafeFileWriter::openForAppending (getLogFile(), opened);
    if (fd < 0)
        return;

    const auto message = formattedText + "\n";
    const auto* bytes = message.toRawUTF8();
    auto remaining = message.getNumBytesAsUTF8();
    while (remaining > 0)
    {
        const auto written = ::write (fd, bytes, remaining);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            break;
        bytes += written;
        remaining -= (size_t) written;
    }
    ::close (fd);
}

void QXVLogger::writeToLogStatic (const juce::String& text, QXVLogLevel level)
{
    _writeStringToLogFile (_getFormattedLogMessage (text, level));
}

namespace
{
// Made as the library loads, so they outlast what a host's exit tears down before them: a settings
// save the exit waits for may still log once.
std::mutex writtenOnceLock;
std::set<juce::String> writtenOnce;
} // namespace

void QXVLogger::writeToLogStaticOnce (const juce::String& text, QXVLogLevel level)
{
    {
        const std::lock_guard<std::mutex> lock (writtenOnceLock);
        if (! writtenOnce.insert (text).second)
            return;
    }
    writeToLogStatic (text, level);
}

void QXVLogger::_trimLogFile (const juce::File& logFile)
{
    if (logFile.getSize() <= MAX_LOG_FILE_BYTES)
        return;

    // Throws std::bad_alloc when the memory cannot be had, which fails the logger's construction.
    std::unique_ptr<char[]> buffer (new char[(size_t) TRIMMED_LOG_FILE_BYTES]);
    juce::int64 bytesRead = 0;
    {
        // Only a plain file is read: a pipe swapped in after the log was opened is not waited for.
        QXVRegularFileReader::Result opened;
        const auto input = QXVRegularFileReader::openStream (logFile, std::numeric_limits<juce::int64>::max(), opened);
        if (input == nullptr || input->getTotalLength() <= MAX_LOG_FILE_BYTES)
            return;
        input->setPosition (input->getTotalLength() - TRIMMED_LOG_FILE_BYTES);
        bytesRead = input->read (buffer.get(), (int) TRIMMED_LOG_FILE_BYTES);
    }

    // Nothing read means nothing to keep; the log is better left whole than emptied.
    if (bytesRead <= 0)
        return;

    QXVSafeFileWriter::replaceFile (logFile, buffer.get(), (size_t) bytesRead);
}

//==============================================================================
QXVLogger::QXVLogger (QXVProcessorInterface* processorInterface) : QXVProcessorAccess (processorInterface)
{
    mInstanceID = juce::Uuid().toString().getLastCharacters (8);

    auto* globalInfo = mProcessorInterface != nullptr ? mProcessorInterface->getGlobalInfo() : nullptr;

    if (globalInfo != nullptr && (bool) globalInfo->getSetting (QXVGlobalInfoDefines::CRASH_LOG, false))
        setLogCrashReports (true);

    const int storedLevel = globalInfo != nullptr ? (int) globalInfo->getSetting (QXVGlobalInfoDefines::LOG_LEVEL, 2) : 2;
    setLogLevel ((QXVLogLevel) storedLevel);

    const auto logFile = getLogFile();
    {
        const juce::ScopedLock lock (mFileLock);
        QXVFolderManager::val (logFile.getParentDirectory(), true);
        QXVSafeFileWriter::Result opened;
        const int fd = QXVSafeFileWriter::openForAppending (logFile, opened);
        if (fd >= 0)
        {
            ::close (fd);
            _trimLogFile (logFile);
        }
    }

    QXVFolderManager::verifyReadWriteAccess (logFile);

    writeToLog (_buildHeader(), QXVLogLevel::INFO_LEVEL);
}

QXVLogger::~QXVLogger()
{
    juce::String footer;
    footer << RULE << "\n"
           << "====================       END LOG       ====================" << "\n"
           << RULE << "\n";
    writeToLog (footer, QXVLogLevel::INFO_LEVEL);

    setLogCrashReports (false);
}

juce::String QXVLogger::_buildHeader()
{
    juce::String formatName;
    if (mProcessorInterface != nullptr)
        if (auto* processor = mProcessorInterface->getProcessor())
            formatName = getWrapperTypeName ((int) processor->wrapperType);

    juce::StringArray lines;
    lines.add (RULE);
    lines.add ("====================      BEGIN LOG      ====================");
    lines.add (RULE);
    lines.add ("Orbitone " + QXVVersion::getVersionWithRevision() + " " + formatName);
    lines.add ("Instance ID: " + mInstanceID);
    lines.add ("Machine ID: ");
    // The machine is the same for every instance of the process: its lines are read once.
    static const juce::String machineLines = juce::StringArray { QXVSystemInfo::getOperatingSystemLine(), QXVSystemInfo::getCpuLine(),
                                                                 "Memory: " + juce::String (juce::SystemStats::getMemorySizeInMegabytes() / 1024) + " GB",
                                                                 juce::SystemStats::getDeviceDescription().trim() }
                                                 .joinIntoString ("\n");
    lines.add (machineLines);
    lines.add (juce::SystemStats::getJUCEVersion());
    lines.add ({});
    lines.add ("Host App: " + juce::File::getSpecialLocation (juce::File::hostApplicationPath).getFullPathName());
    lines.add ("Executable: " + juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName());
    lines.add ({});
    lines.add ("Log Level: " + getLevelLabel (getLogLevel()));
    lines.add (juce::String ("Log Crash Reports: ") + (isLoggingCrashReports() ? "true" : "false"));
    lines.add ({});
    lines.add (RULE);
    return lines.joinIntoString ("\n");
}

//==============================================================================
void QXVLogger::writeToLog (const juce::String& text, QXVLogLevel level)
{
    const auto loggerLevel = mLogLevel.load (std::memory_order_relaxed);
    const bool loggerFocus = loggerLevel == QXVLogLevel::FOCUS_LEVEL;
    const bool messageFocus = level == QXVLogLevel::FOCUS_LEVEL;

    if ((int) level < (int) loggerLevel || loggerFocus != messageFocus)
        return;

    _writeStringToLogFile (_getFormattedLogMessage (text, level, mInstanceID));
}

void QXVLogger::setLogLevel (QXVLogLevel level)
{
    const juce::ScopedLock lock (mLock);
    mLogLevel = level;
    if (mProcessorInterface != nullptr)
        if (auto* globalInfo = mProcessorInterface->getGlobalInfo())
            globalInfo->setSetting (QXVGlobalInfoDefines::LOG_LEVEL, (int) level);
}

QXVLogLevel QXVLogger::getLogLevel() const
{
    const juce::ScopedLock lock (mLock);
    return mLogLevel.load();
}

bool QXVLogger::isLoggingCrashReports() const
{
    const juce::ScopedLock lock (mLock);
    return mLogCrashReports;
}

void QXVLogger::setLogCrashReports (bool shouldLog)
{
    const juce::ScopedLock lock (mLock);
    if (shouldLog == mLogCrashReports)
        return;
    mLogCrashReports = shouldLog;

    // One process-wide handler, installed while at least one logger asks for crash reports; the
    // handlers it replaced come back when the last one stops asking.
    const std::lock_guard<std::mutex> installLock (crashInstallMutex);

    if (shouldLog)
    {
        prepareCrashReport();
        installAlternateSignalStack();
        if (crashReportingLoggers++ == 0)
        {
            struct sigaction action {};
            action.sa_sigaction = &QXVLogger::_crashSignalEntry;
            sigemptyset (&action.sa_mask);
            action.sa_flags = SA_SIGINFO | SA_ONSTACK;
            for (int i = 0; i < NUM_CRASH_SIGNALS; ++i)
                ::sigaction (CRASH_SIGNALS[i], &action, &previousActions[i]);
        }
        return;
    }

    if (--crashReportingLoggers == 0)
    {
        for (int i = 0; i < NUM_CRASH_SIGNALS; ++i)
        {
            struct sigaction current {};
            // Leave alone a handler that somebody installed over ours meanwhile.
            if (::sigaction (CRASH_SIGNALS[i], nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) != 0
                && current.sa_sigaction == &QXVLogger::_crashSignalEntry)
                ::sigaction (CRASH_SIGNALS[i], &previousActions[i], nullptr);
        }
    }
}

void QXVLogger::_crashHandler (int signalNumber)
{
    const auto savedErrno = errno;

    if (crashHandlerRunning == 0)
    {
        crashHandlerRunning = 1;

        // Another thread may be in the middle of a write; wait a little for it, never forever.
        bool locked = false;
        for (int attempt = 0; attempt < 200 && ! (locked = mFileLock.tryEnter()); ++attempt)
        {
            const timespec pause { 0, 1000000 };
            ::nanosleep (&pause, nullptr);
        }

        const int fd = QXVSafeFileWriter::openForAppendingInSignalHandler (crashRootPath, crashLogRelativePath);
        if (fd >= 0)
        {
            timespec now {};
            ::clock_gettime (CLOCK_REALTIME, &now);

            SignalSafeText crashLine;
            crashPrefix (crashLine, now);
            crashLine.append ("Crash: ");
            appendLocalTime (crashLine, now);
            crashLine.append ("\n");
            crashLine.writeTo (fd);

            SignalSafeText typeLine;
            crashPrefix (typeLine, now);
            typeLine.append ("Exception Type: ");
            typeLine.append (signalName (signalNumber));
            typeLine.append (" (");
            typeLine.appendNumber (signalNumber);
            typeLine.append (")\n");
            typeLine.writeTo (fd);

            void* frames[MAX_STACK_FRAMES];
            const int numFrames = ::backtrace (frames, MAX_STACK_FRAMES);
            SignalSafeText framePrefix;
            crashPrefix (framePrefix, now);
            for (int i = 0; i < numFrames; ++i)
            {
                framePrefix.writeTo (fd);
                ::backtrace_symbols_fd (frames + i, 1, fd);
            }

            ::close (fd);
        }

        if (locked)
            mFileLock.exit();
    }

    errno = savedErrno;
}

void QXVLogger::_crashSignalEntry (int signalNumber, siginfo_t* info, void*)
{
    _crashHandler (signalNumber);

    // Hand the signal on to whoever handled it before us (the system's default when nobody did).
    struct sigaction next {};
    next.sa_handler = SIG_DFL;
    sigemptyset (&next.sa_mask);
    const auto index = crashSignalIndex (signalNumber);
    if (index >= 0 && previousActions[index].sa_handler != SIG_IGN)
        next = previousActions[index];
    ::sigaction (signalNumber, &next, nullptr);

    // A fault the kernel raised happens again when this handler returns, so the next handler sees
    // the real fault; a signal that was sent is sent once more.
    const bool faultRepeats = info != nullptr && info->si_code > 0 && signalNumber != SIGABRT && signalNumber != SIGSYS;
    if (! faultRepeats)
        ::raise (signalNumber);
}
