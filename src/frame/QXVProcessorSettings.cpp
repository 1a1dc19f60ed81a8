#include "QXVProcessorSettings.h"

QXVProcessorSettings::QXVProcessorSettings (QXVProcessorInterface* processorInterface) : QXVProcessorAccess (processorInterface)
{
    if (! mTree.hasProperty ("OversamplingFactor"))
        mTree.setProperty ("OversamplingFactor", 0, nullptr);
    if (! mTree.hasProperty ("InternalBlockSize"))
        mTree.setProperty ("InternalBlockSize", 5, nullptr);
    mTree.addListener (this);
}

QXVProcessorSettings::~QXVProcessorSettings() { mTree.removeListener (this); }

void QXVProcessorSettings::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    if (property == juce::Identifier ("OversamplingFactor"))
    {
        mOversamplingOrder = juce::jlimit (0, 2, (int) mTree.getProperty (property, 0));
        mPrepareToPlayPending = true;
    }
    else if (property == juce::Identifier ("InternalBlockSize"))
    {
        mInternalBlockSizeIndex = (int) mTree.getProperty (property, 5);
        mInternalBlockSizeChanged = true;
    }
}
