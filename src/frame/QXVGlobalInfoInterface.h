#pragma once

#include <juce_data_structures/juce_data_structures.h>

// Machine-wide settings, shared by every instance through "global.settings".
class QXVGlobalInfoInterface
{
public:
    virtual ~QXVGlobalInfoInterface() = default;

    virtual void loadFromDisk() = 0;
    virtual juce::var getSetting (const juce::Identifier& key, const juce::var& defaultValue) = 0;
    virtual void setSetting (const juce::Identifier& key, const juce::var& value) = 0;
    virtual void setDefaultSetting (const juce::Identifier& key, const juce::var& value) = 0;
    virtual bool isPointingToStaging() = 0;
};
