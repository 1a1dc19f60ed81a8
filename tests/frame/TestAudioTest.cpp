#include "support/AllocationTrap.h"
#include "support/TestEnvironment.h"
#include "support/WavFixtures.h"

#include "engine/QXVInMemorySample.h"
#include "processor/OrbitoneAudioProcessor.h"
#include "frame/QXVGlobalInfo.h"
#include "frame/QXVGlobalInfoDefines.h"
#include "processor/QXVProcessorTestAudio.h"

#include "graph/QXVAudioGraphManager.h"

#include <gtest/gtest.h>

namespace
{
using WrapperType = juce::AudioProcessor::WrapperType;

constexpr float HOST_MAIN = 0.25f;
constexpr float HOST_SIDECHAIN = 0.75f;

juce::File sampleFolder()
{
    auto folder = orbitone::test::getTemporaryHome().getChildFile ("TestAudioTest");
    folder.createDirectory();
    return folder;
}

juce::File writeWav (const juce::String& name, const juce::AudioBuffer<float>& data, double sampleRate)
{
    return orbitone::test::writeFloatWavFile ("TestAudioTest", name, data, sampleRate);
}

// Sample i holds left + i on the left and right + i on the right (mono: left only).
juce::File writeCountingWav (const juce::String& name, int numChannels, int length, double sampleRate, float left, float right)
{
    juce::AudioBuffer<float> data (numChannels, length);
    for (int i = 0; i < length; ++i)
    {
        data.setSample (0, i, left + (float) i);
        if (numChannels > 1)
            data.setSample (1, i, right + (float) i);
    }
    return writeWav (name, data, sampleRate);
}

juce::File writeUnreadableWav()
{
    auto file = sampleFolder().getChildFile ("unreadable.wav");
    file.replaceWithText ("no reader accepts this");
    return file;
}

// The wrapper type is fixed when a processor is built, from the type JUCE's plug-in client
// announces for the next instance; the announcement is withdrawn right after.
std::unique_ptr<OrbitoneAudioProcessor> makeProcessor (WrapperType wrapperType)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (wrapperType);
    std::unique_ptr<OrbitoneAudioProcessor> processor (dynamic_cast<OrbitoneAudioProcessor*> (createPluginFilter()));
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    EXPECT_EQ (processor->wrapperType, wrapperType);
    // The player feeds the processor's input: with the effect bypassed that input comes straight out.
    processor->getAudioGraphManager()->setNodeBypassed (3, true);
    return processor;
}

void prepare (juce::AudioProcessor& processor, double sampleRate, int blockSize)
{
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
}

// Renders blocks of constant host input (main and side-chain apart) under the callback lock,
// as the wrapper does, and returns output channels 0 and 1.
juce::AudioBuffer<float> render (juce::AudioProcessor& processor, int numBlocks, int blockSize)
{
    juce::AudioBuffer<float> output (2, numBlocks * blockSize);
    juce::AudioBuffer<float> block (4, blockSize);
    juce::MidiBuffer midi;
    for (int b = 0; b < numBlocks; ++b)
    {
        for (int channel = 0; channel < 4; ++channel)
            juce::FloatVectorOperations::fill (block.getWritePointer (channel), channel < 2 ? HOST_MAIN : HOST_SIDECHAIN, blockSize);
        {
            const juce::ScopedLock lock (processor.getCallbackLock());
            processor.processBlock (block, midi);
        }
        output.copyFrom (0, b * blockSize, block, 0, 0, blockSize);
        output.copyFrom (1, b * blockSize, block, 1, 0, blockSize);
    }
    return output;
}

bool passesHostInput (const juce::AudioBuffer<float>& output)
{
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < output.getNumSamples(); ++i)
            if (std::abs (output.getSample (channel, i) - HOST_MAIN) > 1.0e-6f)
                return false;
    return true;
}

class TestAudio : public ::testing::Test
{
protected:
    // The machine-wide settings file outlives processors: leave it as it was found.
    void SetUp() override
    {
        mSettingsFile = QXVGlobalInfo (nullptr).getGlobalSettingsFile();
        mHadSettings = mSettingsFile.existsAsFile();
        if (mHadSettings)
            mSavedSettings = mSettingsFile.loadFileAsString();
    }
    void TearDown() override
    {
        if (mHadSettings)
            mSettingsFile.replaceWithText (mSavedSettings);
        else
            mSettingsFile.deleteFile();
    }

    static void setDevMode (OrbitoneAudioProcessor& processor, bool isOn, bool shouldPlay)
    {
        auto* info = processor.getGlobalInfo();
        info->setSetting (QXVGlobalInfoDefines::DEV_FEATURES_MODE, isOn);
        info->loadFromDisk(); // the mode is read only when loading
        info->setDevFeatureValue (QXVProcessorTestAudio::PLAY_STANDALONE_TEST_SAMPLE_ID, shouldPlay);
    }

    static void setPath (OrbitoneAudioProcessor& processor, const juce::String& path)
    {
        processor.getGlobalInfo()->setSetting (QXVProcessorTestAudio::STANDALONE_TEST_SAMPLE_PATH_ID, path);
    }

    juce::File mSettingsFile;
    bool mHadSettings = false;
    juce::String mSavedSettings;
};
} // namespace

TEST_F (TestAudio, InertUnlessTheProcessorIsAStandAloneApplication)
{
    const auto file = writeCountingWav ("inert.wav", 2, 64, 48000.0, 1.0f, -1.0f);

    for (const auto wrapperType : { juce::AudioProcessor::wrapperType_Undefined, juce::AudioProcessor::wrapperType_VST })
    {
        auto processor = makeProcessor (wrapperType);
        auto* testAudio = processor->getTestAudio();
        EXPECT_FALSE (testAudio->isActive());
        EXPECT_EQ (testAudio->mSample, nullptr);

        setDevMode (*processor, true, true);
        setPath (*processor, file.getFullPathName());
        EXPECT_FALSE (testAudio->mShouldPlay) << "no listener under wrapper " << (int) wrapperType;

        prepare (*processor, 48000.0, 32);
        EXPECT_FALSE (testAudio->mShouldPlay) << "no preparation under wrapper " << (int) wrapperType;
        EXPECT_EQ (testAudio->mSample, nullptr);
        EXPECT_TRUE (passesHostInput (render (*processor, 4, 32))) << "wrapper " << (int) wrapperType;
    }
}

TEST_F (TestAudio, StandAloneLoadsAtTheFileRateAndConvertsAtPreparation)
{
    // Set before the first preparation: loaded at the file's own rate, converted by the first prepareToPlay.
    const auto file = writeCountingWav ("rate.wav", 2, 441, 44100.0, 1.0f, -1.0f);
    auto processor = makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
    auto* testAudio = processor->getTestAudio();
    ASSERT_TRUE (testAudio->isActive());
    ASSERT_NE (testAudio->mSample, nullptr);
    EXPECT_EQ (testAudio->mSample->mIsLoaded, 0);

    setPath (*processor, file.getFullPathName());
    EXPECT_EQ (testAudio->mSample->mIsLoaded, 1);
    EXPECT_EQ (testAudio->mSample->mSampleRate, 44100.0f);
    EXPECT_EQ (testAudio->mSample->mNumSamples, 441);

    prepare (*processor, 48000.0, 64);
    EXPECT_EQ (testAudio->mSample->mSampleRate, 48000.0f);
    EXPECT_EQ (testAudio->mSample->mNumSamples, 480);
    prepare (*processor, 96000.0, 64);
    EXPECT_EQ (testAudio->mSample->mNumSamples, 960);

    // A processor built after the path was saved loads it at its first preparation.
    auto later = makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
    EXPECT_EQ (later->getTestAudio()->mSample->mIsLoaded, 0);
    prepare (*later, 22050.0, 64);
    EXPECT_EQ (later->getTestAudio()->mSample->mIsLoaded, 1);
    EXPECT_EQ (later->getTestAudio()->mSample->mSampleRate, 22050.0f);
    EXPECT_EQ (later->getTestAudio()->mSample->mNumSamples, 221); // 220.5
}

TEST_F (TestAudio, PlayingSampleReplacesTheMainInputUntilSwitchedOffOrUnreadable)
{
    constexpr int length = 64, blockSize = 50;
    const auto file = writeCountingWav ("loop.wav", 2, length, 48000.0, 1.0f, -1000.0f);
    auto processor = makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
    auto* testAudio = processor->getTestAudio();
    setDevMode (*processor, true, true);
    setPath (*processor, file.getFullPathName());
    prepare (*processor, 48000.0, blockSize);
    ASSERT_TRUE (testAudio->mShouldPlay);

    // The read position is shared and never reset: find it from the first value, then the
    // sample must loop from there on both sides, block after block.
    const auto output = render (*processor, 4, blockSize);
    const int start = juce::roundToInt (output.getSample (0, 0) - 1.0f);
    ASSERT_TRUE (juce::isPositiveAndBelow (start, length)) << output.getSample (0, 0);
    for (int i = 0; i < output.getNumSamples(); ++i)
    {
        const int position = (start + i) % length;
        ASSERT_NEAR (output.getSample (0, i), 1.0f + (float) position, 1.0e-4f) << i;
        ASSERT_NEAR (output.getSample (1, i), -1000.0f + (float) position, 1.0e-4f) << i;
    }

    if (ScopedAllocationCount::isAvailable())
    {
        juce::AudioBuffer<float> block (4, blockSize);
        block.clear();
        juce::MidiBuffer midi;
        const ScopedAllocationCount allocations;
        for (int i = 0; i < 8; ++i)
            processor->processBlock (block, midi);
        EXPECT_EQ (allocations.count(), 0) << "playing the sample must not allocate on the audio thread";
        EXPECT_NE (block.getSample (0, 0), 0.0f);
    }

    // Missing files, folders and relative paths keep the current sample.
    const auto* current = testAudio->mSample.get();
    for (const auto& path : { sampleFolder().getChildFile ("missing.wav").getFullPathName(), sampleFolder().getFullPathName(),
                              juce::String ("loop.wav"), juce::String() })
    {
        setPath (*processor, path);
        EXPECT_EQ (testAudio->mSample.get(), current) << path;
    }
    EXPECT_FALSE (passesHostInput (render (*processor, 1, blockSize)));

    setDevMode (*processor, true, false);
    EXPECT_TRUE (passesHostInput (render (*processor, 2, blockSize))) << "switched off";
    setDevMode (*processor, true, true);
    EXPECT_FALSE (passesHostInput (render (*processor, 1, blockSize))) << "switched on again";

    // An unreadable file swaps in an empty holder, and the host's input passes again.
    setPath (*processor, writeUnreadableWav().getFullPathName());
    EXPECT_NE (testAudio->mSample.get(), current);
    EXPECT_EQ (testAudio->mSample->mIsLoaded, 0);
    EXPECT_TRUE (testAudio->mShouldPlay);
    EXPECT_TRUE (passesHostInput (render (*processor, 2, blockSize)));
}

TEST_F (TestAudio, DeveloperModeOffSilencesThePlayerAtTheNextPreparation)
{
    auto processor = makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
    auto* testAudio = processor->getTestAudio();
    setDevMode (*processor, false, true);
    setPath (*processor, writeCountingWav ("devoff.wav", 1, 32, 48000.0, 1.0f, 0.0f).getFullPathName());
    prepare (*processor, 48000.0, 16);
    EXPECT_FALSE (testAudio->mShouldPlay);

    // The key written straight into the tree reaches the listener, but preparation asks the
    // developer mode, which is off.
    processor->getGlobalInfo()->getGlobalValueTree().getOrCreateChildWithName (QXVGlobalInfoDefines::DEV_FEATURES_VALUE_TREE, nullptr)
        .setProperty (QXVProcessorTestAudio::PLAY_STANDALONE_TEST_SAMPLE_ID, true, nullptr);
    EXPECT_TRUE (testAudio->mShouldPlay);
    EXPECT_FALSE (passesHostInput (render (*processor, 1, 16)));

    prepare (*processor, 48000.0, 16);
    EXPECT_FALSE (testAudio->mShouldPlay);
    EXPECT_TRUE (passesHostInput (render (*processor, 2, 16)));
}

TEST_F (TestAudio, LoopsThroughTheSampleInBlocksAndRestartsOnAShorterOne)
{
    auto processor = makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
    auto* testAudio = processor->getTestAudio();
    setPath (*processor, writeCountingWav ("ten.wav", 2, 10, 44100.0, 0.0f, 100.0f).getFullPathName());
    ASSERT_EQ (testAudio->mSample->mNumSamples, 10);

    juce::AudioBuffer<float> block (4, 4);
    const auto play = [&] (int numSamples) {
        block.setSize (4, numSamples, false, false, true);
        block.clear (0, 0, numSamples);
        block.clear (1, 0, numSamples);
        juce::FloatVectorOperations::fill (block.getWritePointer (2), HOST_SIDECHAIN, numSamples);
        juce::FloatVectorOperations::fill (block.getWritePointer (3), -HOST_SIDECHAIN, numSamples);
        testAudio->_generateSimpleSample (block);
    };

    // The position is shared by the whole process: play single samples until the last one has
    // been read, so that the next block starts at 0.
    for (int i = 0; i < 11 && ! (block.getNumSamples() == 1 && block.getSample (0, 0) == 9.0f); ++i)
        play (1);
    ASSERT_EQ (block.getSample (0, 0), 9.0f);

    const std::vector<std::vector<int>> expected { { 0, 1, 2, 3 }, { 4, 5, 6, 7 }, { 8, 9, 0, 1 }, { 2, 3, 4, 5 } };
    for (const auto& positions : expected)
    {
        play (4);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ (block.getSample (0, i), (float) positions[(size_t) i]);
            EXPECT_EQ (block.getSample (1, i), 100.0f + (float) positions[(size_t) i]);
            EXPECT_EQ (block.getSample (2, i), HOST_SIDECHAIN) << "the side-chain keeps the host's audio";
            EXPECT_EQ (block.getSample (3, i), -HOST_SIDECHAIN);
        }
    }

    // The position (6) lies past a new three-sample mono sample: reading restarts at 0, on both sides.
    setPath (*processor, writeCountingWav ("three.wav", 1, 3, 44100.0, 50.0f, 0.0f).getFullPathName());
    play (4);
    const float mono[] = { 50.0f, 51.0f, 52.0f, 50.0f };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (block.getSample (0, i), mono[i]);
        EXPECT_EQ (block.getSample (1, i), mono[i]);
    }

    // An empty block, and a holder with nothing loaded, leave the buffer alone.
    play (0);
    setPath (*processor, writeUnreadableWav().getFullPathName());
    play (4);
    EXPECT_EQ (block.getMagnitude (0, 0, 4), 0.0f);
    EXPECT_EQ (block.getMagnitude (1, 0, 4), 0.0f);
}
