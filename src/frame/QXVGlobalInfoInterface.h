/*
 * Declares the settings service that QXVGlobalInfo implements: loading and saving the settings
 * file, reading and writing keys of one value tree with defaults, the frame-rate pacing values,
 * and the developer-feature switches.
 */
#pragma once

#include <juce_data_structures/juce_data_structures.h>

// Machine-wide settings, shared by every instance through "global.settings".
class QXVGlobalInfoInterface
{
public:
    // Virtual so that an implementation such as QXVGlobalInfo is destroyed whole when it is
    // deleted through this interface.
    virtual ~QXVGlobalInfoInterface() = default;

    virtual void loadFromDisk() = 0;
    virtual void saveToDisk() = 0;
    virtual juce::var getSetting (const juce::Identifier& key, const juce::var& defaultValue) const = 0;
    virtual bool isPointingToStaging() const = 0;
    virtual void setSetting (const juce::Identifier& key, const juce::var& value) = 0;
    virtual void setDefaultSetting (const juce::Identifier& key, const juce::var& value) = 0;
    virtual juce::ValueTree& getGlobalValueTree() = 0;
    virtual double getFrameRateIntervalMilliseconds() const = 0;
    virtual double getFrameRateIntervalHz() const = 0;
    virtual bool isDevFeaturesModeOn() const = 0;
    virtual bool hasDevFeature (const juce::Identifier& key) const = 0;
    virtual bool getDevFeatureValue (const juce::Identifier& key) const = 0;
    virtual void setDevFeatureValue (const juce::Identifier& key, bool value) = 0;
    virtual juce::File getGlobalSettingsFile() = 0;
};
