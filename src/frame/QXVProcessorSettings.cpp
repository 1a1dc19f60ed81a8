/*
 * Keeps the settings tree and its two atomic mirrors in step. The constructor fills in defaults,
 * and the listener copies each change into the atomics and raises a flag. applySettingsSection
 * writes a loaded section into the tree, so it goes through that same path.
 */
#include "QXVProcessorSettings.h"

#include <juce_audio_processors/juce_audio_processors.h>

QXVProcessorSettings::QXVProcessorSettings (QXVProcessorInterface* processorInterface) : QXVProcessorAccess (processorInterface)
{
    // Defaults are written before the listener is attached, so they raise no flags; the atomics
    // already start at the same defaults.
    if (! mSettingsTree.hasProperty (OVERSAMPLE_FACTOR_PROPERTY))
        mSettingsTree.setProperty (OVERSAMPLE_FACTOR_PROPERTY, DEFAULT_OVERSAMPLE_FACTOR, nullptr);
    if (! mSettingsTree.hasProperty (INTERNAL_BLOCK_SIZE))
        mSettingsTree.setProperty (INTERNAL_BLOCK_SIZE, DEFAULT_INTERNAL_BLOCK_SIZE, nullptr);

    mSettingsTree.addListener (this);
}

QXVProcessorSettings::~QXVProcessorSettings() { mSettingsTree.removeListener (this); }

void QXVProcessorSettings::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    // The value is stored before its flag is raised, so the audio thread never acts on a stale one.
    if (property == OVERSAMPLE_FACTOR_PROPERTY)
    {
        const int order = mSettingsTree.getProperty (property, DEFAULT_OVERSAMPLE_FACTOR);
        // An out-of-range order is clamped before the audio thread can read it; for example, 5
        // becomes 2. The block-size index below is stored as given.
        mOversamplingOrder.store (juce::jlimit (0, MAX_OVERSAMPLE_FACTOR, order), std::memory_order_relaxed);
        mPrepareToPlayPending = true;
    }
    else if (property == INTERNAL_BLOCK_SIZE)
    {
        mInternalBlockSizeIndex.store ((int) mSettingsTree.getProperty (property, DEFAULT_INTERNAL_BLOCK_SIZE), std::memory_order_relaxed);
        mInternalBlockSizeChanged = true;
    }
}

void QXVProcessorSettings::applySettingsSection (const juce::ValueTree& section)
{
    const int order = section.getProperty (OVERSAMPLE_FACTOR_PROPERTY, DEFAULT_OVERSAMPLE_FACTOR);
    const int clampedOrder = juce::jlimit (0, MAX_OVERSAMPLE_FACTOR, order);
    // Example: a loaded order of -1 clamps to 0 and is written only if the tree holds a different
    // value, so reloading the same settings raises no pending prepare.
    if (clampedOrder != (int) mSettingsTree.getProperty (OVERSAMPLE_FACTOR_PROPERTY, DEFAULT_OVERSAMPLE_FACTOR))
        mSettingsTree.setProperty (OVERSAMPLE_FACTOR_PROPERTY, clampedOrder, nullptr);

    // An index outside the block-size table names no size: the current one stays.
    const int blockSizeIndex = section.getProperty (INTERNAL_BLOCK_SIZE, DEFAULT_INTERNAL_BLOCK_SIZE);
    // With six entries, an index of 6 or -1 is ignored.
    if (juce::isPositiveAndBelow (blockSizeIndex, NUM_INTERNAL_BLOCK_SIZES)
        && blockSizeIndex != (int) mSettingsTree.getProperty (INTERNAL_BLOCK_SIZE, DEFAULT_INTERNAL_BLOCK_SIZE))
        mSettingsTree.setProperty (INTERNAL_BLOCK_SIZE, blockSizeIndex, nullptr);
}

juce::String QXVProcessorSettings::getHostTypeString() const
{
    const juce::PluginHostType host;
    if (host.type != juce::PluginHostType::UnknownHost)
        return host.getHostDescription();

    // Example: an unrecognised host whose binary is MyHost.exe gives "Unknown - MyHost".
    return describeUnknownHost (juce::File::getSpecialLocation (juce::File::hostApplicationPath));
}

juce::String QXVProcessorSettings::describeUnknownHost (const juce::File& hostApplication)
{
    return "Unknown - " + hostApplication.getFileNameWithoutExtension().trim();
}
