#include "QXVProcessorTestAudio.h"

#include "engine/QXVInMemorySample.h"
#include "frame/QXVGlobalInfoInterface.h"
#include "frame/QXVProcessorInterface.h"

#include <juce_audio_processors/juce_audio_processors.h>

QXVProcessorTestAudio::QXVProcessorTestAudio (QXVProcessorInterface* processorInterface) : QXVProcessorAccess (processorInterface)
{
    if (! isActive())
        return;

    mSample = std::make_unique<QXVInMemorySample> (mProcessorInterface->getGlobalFormatManager());
    mProcessorInterface->getGlobalInfo()->getGlobalValueTree().addListener (this);
}

QXVProcessorTestAudio::~QXVProcessorTestAudio()
{
    if (isActive())
        mProcessorInterface->getGlobalInfo()->getGlobalValueTree().removeListener (this);
}

bool QXVProcessorTestAudio::isActive() const noexcept
{
    auto* processor = mProcessorInterface != nullptr ? mProcessorInterface->getProcessor() : nullptr;
    return processor != nullptr && processor->wrapperType == juce::AudioProcessor::wrapperType_Standalone;
}

juce::File QXVProcessorTestAudio::_fileFromSetting (const juce::var& value)
{
    // A relative or empty text names no file: only absolute paths are taken.
    const auto path = value.toString();
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return {};
    return juce::File (path);
}

void QXVProcessorTestAudio::prepare (double sampleRate)
{
    if (mSample == nullptr)
        return;

    auto* globalInfo = mProcessorInterface->getGlobalInfo();
    mSampleRate = sampleRate;
    mShouldPlay = globalInfo->getDevFeatureValue (PLAY_STANDALONE_TEST_SAMPLE_ID);

    if (mSample->mIsLoaded != 0 && mSample->mNumSamples > 0)
    {
        mSample->resampleInternal ((float) sampleRate);
        return;
    }

    const auto file = _fileFromSetting (globalInfo->getSetting (STANDALONE_TEST_SAMPLE_PATH_ID, ""));
    if (file.existsAsFile() && mSample->loadFile (file) == QXVSampleBase::LOAD_OK)
        mSample->resampleInternal ((float) sampleRate);
}

void QXVProcessorTestAudio::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (property == PLAY_STANDALONE_TEST_SAMPLE_ID)
    {
        mShouldPlay = (bool) tree.getProperty (property, false);
        return;
    }
    if (property != STANDALONE_TEST_SAMPLE_PATH_ID || ! isActive())
        return;

    const auto file = _fileFromSetting (tree.getProperty (property, ""));
    if (! file.existsAsFile())
        return; // a missing file or a folder keeps the current sample

    // Read and convert without any lock; only the exchange waits for the audio callback.
    auto replacement = std::make_unique<QXVInMemorySample> (mProcessorInterface->getGlobalFormatManager());
    replacement->loadFile (file);
    replacement->resampleInternal ((float) mSampleRate.load());

    {
        const juce::ScopedLock lock (mProcessorInterface->getProcessor()->getCallbackLock());
        std::swap (mSample, replacement);
    }
    // The previous sample is freed here, outside the lock.
}

void QXVProcessorTestAudio::_generateSimpleSample (juce::AudioBuffer<float>& buffer) const noexcept
{
    // The read position is shared by every instance in the process. Each block works on its own
    // copy and checks it against its own sample's length, so a shorter sample never reads past its end.
    static std::atomic<int> phase { 0 };

    const auto* sample = mSample.get();
    const int numSamples = buffer.getNumSamples();
    if (sample == nullptr || sample->mIsLoaded == 0 || sample->mNumSamples <= 0 || numSamples <= 0 || buffer.getNumChannels() < 2)
        return;

    const int length = sample->mNumSamples;
    int position = phase.load (std::memory_order_relaxed);
    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);
    for (int i = 0; i < numSamples; ++i)
    {
        if (position >= length || position < 0)
            position = 0;
        left[i] = sample->mLeft[position];
        right[i] = sample->mRight[position];
        ++position;
    }
    phase.store (position, std::memory_order_relaxed);
}
