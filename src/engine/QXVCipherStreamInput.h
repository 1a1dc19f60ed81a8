#pragma once

#include <juce_core/juce_core.h>

// Reads a scrambled file as clear bytes: every byte of the maker's scrambled sample files is
// combined with one fixed byte. Positions and lengths are those of the wrapped stream.
class QXVCipherStreamInput : public juce::InputStream
{
public:
    static constexpr juce::uint8 kScrambleKey = 0x5c;

    QXVCipherStreamInput (juce::InputStream* source, bool ownsSource);
    ~QXVCipherStreamInput() override;

    // Hands the wrapped stream back to its caller: the wrapper will no longer delete it.
    void releaseSource() noexcept { mOwnsSource = false; }

    int read (void* destination, int count) override;
    juce::int64 getTotalLength() override { return mSource->getTotalLength(); }
    bool isExhausted() override { return mSource->isExhausted(); }
    juce::int64 getPosition() override { return mSource->getPosition(); }
    bool setPosition (juce::int64 position) override { return mSource->setPosition (position); }

    // Scrambling and unscrambling are the same operation.
    static void scramble (void* data, size_t numBytes) noexcept;

private:
    bool mOwnsSource;
    juce::InputStream* const mSource;
};
