/*
 * Declares a stream-style log builder whose operator<< overloads route levels, manipulators, C and
 * juce text, numbers and any value juce::String can stream into either _append or _changeLogLevel.
 * The free manipulator functions let a level or a flush sit inline in a chain such as stream <<
 * logWarn << "x" << 3 << logFlush. Numbers are turned into text before they reach the entries.
 */
#pragma once

#include "QXVLogLevel.h"
#include "QXVStoredNumber.h"

#include <optional>
#include <type_traits>
#include <utility>
#include <juce_core/juce_core.h>

class QXVLogger;

// Collects text stream-style in entries of one level each and writes them through its logger, one
// message per entry, when flushed or destroyed. Belongs to one thread at a time.
class QXVLoggerStream
{
public:
    using Manipulator = QXVLoggerStream& (*) (QXVLoggerStream&);

    // The logger may be null; flushing then writes nothing.
    explicit QXVLoggerStream (QXVLogger* logger);
    QXVLoggerStream (QXVLoggerStream&& other) noexcept;
    // With move assignment deleted, a stream's logger is fixed once it is constructed.
    QXVLoggerStream& operator= (QXVLoggerStream&&) = delete;
    ~QXVLoggerStream();

    // The manipulator receives this stream and returns it, so the chain goes on.
    QXVLoggerStream& operator<< (Manipulator manipulator) { return manipulator (*this); }
    QXVLoggerStream& operator<< (QXVLogLevel level);
    QXVLoggerStream& operator<< (const juce::String& text);
    QXVLoggerStream& operator<< (const char* text);

    template <typename Number, std::enable_if_t<std::is_arithmetic_v<Number>, int> = 0>
    QXVLoggerStream& operator<< (Number number)
    {
        // true gives "1", 'A' gives "A" rather than "65", 0.5 goes through toShortText, and other
        // integers go through juce::String.
        if constexpr (std::is_same_v<Number, bool>)
            return *this << juce::String (number ? 1 : 0);
        else if constexpr (std::is_same_v<Number, char>)
            return *this << juce::String::charToString ((juce::juce_wchar) number);
        else if constexpr (std::is_floating_point_v<Number>)
            return *this << QXVStoredNumber::toShortText ((double) number); // "0.5" whatever the host's locale
        else
            return *this << juce::String (number);
    }

    // Anything else juce::String can take with <<, as its text.
    template <typename Value,
              std::enable_if_t<! std::is_arithmetic_v<Value> && ! std::is_convertible_v<const Value&, juce::String>
                                   && ! std::is_convertible_v<const Value&, Manipulator>,
                               int> = 0,
              typename = decltype (std::declval<juce::String&>() << std::declval<const Value&>())>
    QXVLoggerStream& operator<< (const Value& value)
    {
        // The enable_if rules out numbers, text and manipulators, which have their own overloads,
        // so this overload never competes with them.
        juce::String text;
        text << value;
        return *this << text;
    }

    // Public despite its underscore, because the namespace-scope level manipulators call it.
    void _changeLogLevel (QXVLogLevel level);
    void flush();

    QXVLogger* getLogger() const noexcept { return mLogger; }
    // Counts pending entries, including ones that hold no text yet; it is 0 after a flush.
    int getNumEntries() const noexcept { return mEntries.size(); }

private:
    void _append (const juce::String& text);

    QXVLogger* mLogger = nullptr;
    juce::Array<std::pair<QXVLogLevel, juce::String>> mEntries;
    // Empty until the first flush that had entries; afterwards it holds that flush's last level.
    std::optional<QXVLogLevel> mLastLogLevel;
};

QXVLoggerStream& logTrace (QXVLoggerStream& stream);
QXVLoggerStream& logDebug (QXVLoggerStream& stream);
QXVLoggerStream& logInfo (QXVLoggerStream& stream);
QXVLoggerStream& logWarn (QXVLoggerStream& stream);
QXVLoggerStream& logError (QXVLoggerStream& stream);
QXVLoggerStream& logFocus (QXVLoggerStream& stream);
QXVLoggerStream& logFlush (QXVLoggerStream& stream);
