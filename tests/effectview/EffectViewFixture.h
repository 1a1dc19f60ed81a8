/*
 * Builds the plug-in's processor through createPluginFilter, gives it a play head that reports 120
 * BPM and playing, prepares it and looks up the effect node, so tests can set parameters and node
 * properties and render silent blocks on their own thread. runBlocks moves the play head's sample
 * position after each block, so the processor sees time advance.
 */
#pragma once

#include "engine/QXVOrbitoneNode.h"
#include "processor/OrbitoneAudioProcessor.h"
#include "graph/QXVAudioGraphManager.h"
#include "parameters/QXVParameter.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace orbitone::test
{
// A prepared processor with its effect node, a host play head at 120 BPM and block rendering on
// the calling thread.
struct EffectViewFixture
{
    struct PlayHead : juce::AudioPlayHead
    {
        // Hands back a copy of info on each call, so edits the fixture makes to info show from the
        // next block on.
        juce::Optional<PositionInfo> getPosition() const override { return info; }
        PositionInfo info;
    };

    explicit EffectViewFixture (double rate = 48000.0, int blockSize = 512)
    {
        processor.reset (dynamic_cast<OrbitoneAudioProcessor*> (createPluginFilter()));
        playHead.info.setBpm (120.0);
        playHead.info.setIsPlaying (true);
        // The play head is set before preparing, so the first processed block can already read a
        // tempo.
        processor->setPlayHead (&playHead);
        processor->setRateAndBufferSizeDetails (rate, blockSize);
        processor->prepareToPlay (rate, blockSize);
        // Null when the graph's node under NODE_ID is not a QXVOrbitoneNode.
        node = dynamic_cast<QXVOrbitoneNode*> (processor->getAudioGraphManager()->getNodeProcessor (QXVOrbitoneNodeDefines::NODE_ID));
    }

    // Members are destroyed in reverse order, so playHead goes before processor; detaching here
    // keeps the processor from holding a dangling play head meanwhile.
    ~EffectViewFixture() { processor->setPlayHead (nullptr); }

    QXVParameter* parameter (int index) const { return dynamic_cast<QXVParameter*> (processor->getParameters()[index]); }

    // Sets a parameter by its mapped value, as the host would.
    void set (int index, float mapped) const
    {
        auto* p = parameter (index);
        // Turns a mapped value, such as 1000 for a frequency in Hz, into the 0 to 1 value that
        // setValue expects, through the parameter's current mapping.
        p->setValue (QXVParameter::normalise (p->getCurrentMapping(), (double) mapped));
    }

    void setProperty (const char* name, const juce::var& value) const { node->getNodeState().setProperty (name, value, nullptr); }

    // Renders blocks of silence so parameter ramps settle.
    void runBlocks (int count, int blockSize = 512)
    {
        // Four channels, cleared before each block so every block is silence.
        juce::AudioBuffer<float> block (4, blockSize);
        juce::MidiBuffer midi;
        for (int i = 0; i < count; ++i)
        {
            block.clear();
            processor->processBlock (block, midi);
            position += blockSize;
            // After 3 blocks of 512 the play head reports sample 1536.
            playHead.info.setTimeInSamples (position);
        }
    }

    std::unique_ptr<OrbitoneAudioProcessor> processor;
    PlayHead playHead;
    QXVOrbitoneNode* node = nullptr;
    juce::int64 position = 0;
};
} // namespace orbitone::test
