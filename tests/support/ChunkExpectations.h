#pragma once

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace orbitone::test
{
// A restored state is saved again exactly as it came: the same document, byte for byte. The
// documents are compared first so that a failure shows where they differ.
inline void expectSameState (const juce::MemoryBlock& expected, const juce::MemoryBlock& actual)
{
    const auto expectedDocument = juce::AudioProcessor::getXmlFromBinary (expected.getData(), (int) expected.getSize());
    const auto actualDocument = juce::AudioProcessor::getXmlFromBinary (actual.getData(), (int) actual.getSize());
    ASSERT_NE (expectedDocument, nullptr);
    ASSERT_NE (actualDocument, nullptr);
    EXPECT_EQ (actualDocument->toString (juce::XmlElement::TextFormat().singleLine()),
               expectedDocument->toString (juce::XmlElement::TextFormat().singleLine()));
    EXPECT_TRUE (actual == expected) << "the chunk bytes differ";
}
} // namespace orbitone::test
