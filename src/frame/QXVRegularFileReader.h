#pragma once

#include <juce_core/juce_core.h>

// Reads a whole file from the support folder only when it is a plain file of a bounded size. Anyone
// can leave a named pipe, a device or a link to one under a file's name: opening a pipe for reading
// waits for a writer, and /dev/zero never ends. The type is checked before the file is opened (an
// open alone can have effects on a device) and again on the opened descriptor, which is opened
// without waiting, so a file swapped in between is caught too.
class QXVRegularFileReader
{
public:
    enum class Result
    {
        Ok,
        Missing,
        NotRegularFile,
        TooLarge,
        Unreadable
    };

    // The whole content into destination, or a reason and destination left empty.
    static Result read (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& destination);

    // The file opened after the same checks, for reading in pieces (a hash, a tail, an audio
    // reader); nothing, and the reason in result, when it is refused. The stream never reads past
    // the length the file had when it was opened, so a file that grows meanwhile cannot keep a
    // reader going.
    static std::unique_ptr<juce::InputStream> openStream (const juce::File& file, juce::int64 maxBytes, Result& result);

    static juce::String describe (Result result);
};
