#include "QXVProcessorSettings.h"

#include <juce_audio_processors/juce_audio_processors.h>

QXVProcessorSettings::QXVProcessorSettings (QXVProcessorInterface* processorInterface) : QXVProcessorAccess (processorInterface)
{
    if (! mSettingsTree.hasProperty (OVERSAMPLE_FACTOR_PROPERTY))
        mSettingsTree.setProperty (OVERSAMPLE_FACTOR_PROPERTY, DEFAULT_OVERSAMPLE_FACTOR, nullptr);
    if (! mSettingsTree.hasProperty (INTERNAL_BLOCK_SIZE))
        mSettingsTree.setProperty (INTERNAL_BLOCK_SIZE, DEFAULT_INTERNAL_BLOCK_SIZE, nullptr);

    _mirrorTree();
    mSettingsTree.addListener (this);
}

QXVProcessorSettings::~QXVProcessorSettings() { mSettingsTree.removeListener (this); }

void QXVProcessorSettings::_mirrorTree()
{
    mOversamplingFactor.store ((int) mSettingsTree.getProperty (OVERSAMPLE_FACTOR_PROPERTY, DEFAULT_OVERSAMPLE_FACTOR), std::memory_order_relaxed);
    mInternalBlockSizeIndex.store ((int) mSettingsTree.getProperty (INTERNAL_BLOCK_SIZE, DEFAULT_INTERNAL_BLOCK_SIZE), std::memory_order_relaxed);
}

void QXVProcessorSettings::applySettingsSection (const juce::ValueTree& section)
{
    const int oversampling = juce::jlimit (0, MAX_OVERSAMPLE_FACTOR, (int) section.getProperty (OVERSAMPLE_FACTOR_PROPERTY, DEFAULT_OVERSAMPLE_FACTOR));
    if (oversampling != (int) mSettingsTree.getProperty (OVERSAMPLE_FACTOR_PROPERTY, DEFAULT_OVERSAMPLE_FACTOR))
    {
        mSettingsTree.setProperty (OVERSAMPLE_FACTOR_PROPERTY, oversampling, nullptr);
        mPrepareToPlayPending = true;
    }

    const int blockSizeIndex = section.getProperty (INTERNAL_BLOCK_SIZE, DEFAULT_INTERNAL_BLOCK_SIZE);
    if (blockSizeIndex != (int) mSettingsTree.getProperty (INTERNAL_BLOCK_SIZE, DEFAULT_INTERNAL_BLOCK_SIZE))
    {
        mSettingsTree.setProperty (INTERNAL_BLOCK_SIZE, blockSizeIndex, nullptr);
        mInternalBlockSizeChanged = true;
    }
}

juce::String QXVProcessorSettings::getHostTypeString() const
{
    const juce::PluginHostType host;
    if (host.type != juce::PluginHostType::UnknownHost)
        return host.getHostDescription();

    return describeUnknownHost (juce::File::getSpecialLocation (juce::File::hostApplicationPath));
}

juce::String QXVProcessorSettings::describeUnknownHost (const juce::File& hostApplication)
{
    return "Unknown - " + hostApplication.getFileNameWithoutExtension().trim();
}
