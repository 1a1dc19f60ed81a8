/*
 * Wraps a stream and unscrambles each chunk as it is read; it deletes the source on destruction
 * only while it owns it.
 */
#include "QXVCipherStreamInput.h"

QXVCipherStreamInput::QXVCipherStreamInput (juce::InputStream* source, bool ownsSource) : mOwnsSource (ownsSource), mSource (source)
{
    jassert (source != nullptr);
}

QXVCipherStreamInput::~QXVCipherStreamInput()
{
    if (mOwnsSource)
        delete mSource;
}

int QXVCipherStreamInput::read (void* destination, int count)
{
    const int numRead = mSource->read (destination, count);
    // Only bytes the source actually delivered are touched; a zero or negative result passes
    // through unchanged.
    if (numRead > 0)
        scramble (destination, (size_t) numRead);
    return numRead;
}

void QXVCipherStreamInput::scramble (void* data, size_t numBytes) noexcept
{
    auto* bytes = static_cast<juce::uint8*> (data);
    for (size_t i = 0; i < numBytes; ++i)
        bytes[i] ^= kScrambleKey;
}
