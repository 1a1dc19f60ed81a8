#include "QXVGlobalInfo.h"

QXVGlobalInfo::QXVGlobalInfo (QXVProcessorInterface* processorInterface) : QXVProcessorAccess (processorInterface) {}
void QXVGlobalInfo::loadFromDisk() {}
juce::var QXVGlobalInfo::getSetting (const juce::Identifier& key, const juce::var& defaultValue)
{
    return mTree.getProperty (key, defaultValue);
}
void QXVGlobalInfo::setSetting (const juce::Identifier& key, const juce::var& value) { mTree.setProperty (key, value, nullptr); }
void QXVGlobalInfo::setDefaultSetting (const juce::Identifier& key, const juce::var& value)
{
    if (! mTree.hasProperty (key))
        setSetting (key, value);
}
bool QXVGlobalInfo::isPointingToStaging() { return false; }
