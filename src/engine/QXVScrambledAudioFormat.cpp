/*
 * Reads a scrambled file by wrapping its stream in a deciphering input and handing that to the
 * standard format.
 */
#include "QXVScrambledAudioFormat.h"

#include "QXVCipherStreamInput.h"

QXVScrambledAudioFormat::QXVScrambledAudioFormat (const juce::String& name, const juce::StringArray& extensions,
                                                  std::unique_ptr<juce::AudioFormat> clearFormat)
    : juce::AudioFormat (name, extensions), mClearFormat (std::move (clearFormat))
{
}

juce::AudioFormatReader* QXVScrambledAudioFormat::createReaderFor (juce::InputStream* stream, bool deleteStreamIfOpeningFails)
{
    if (stream == nullptr)
        return nullptr;

    // A reader owns its stream, and through the wrapper the scrambled one, whatever the caller asked.
    auto clear = std::make_unique<QXVCipherStreamInput> (stream, true);
    // Because the clear format is told not to delete the wrapper, a failure leaves the wrapper
    // owned here; on success the reader owns it.
    if (auto* reader = mClearFormat->createReaderFor (clear.get(), false))
    {
        clear.release();
        return reader;
    }
    // releaseSource keeps the destruction of the wrapper here from deleting the caller's stream,
    // since the caller did not ask for it to be deleted.
    if (! deleteStreamIfOpeningFails)
        clear->releaseSource();
    return nullptr;
}
