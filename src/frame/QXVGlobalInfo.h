#pragma once

#include "QXVGlobalInfoInterface.h"
#include "QXVProcessorAccess.h"

// Stand-in: keeps the settings in memory only.
class QXVGlobalInfo : public QXVGlobalInfoInterface,
                      public QXVProcessorAccess
{
public:
    explicit QXVGlobalInfo (QXVProcessorInterface* processorInterface);

    void loadFromDisk() override;
    juce::var getSetting (const juce::Identifier& key, const juce::var& defaultValue) override;
    void setSetting (const juce::Identifier& key, const juce::var& value) override;
    void setDefaultSetting (const juce::Identifier& key, const juce::var& value) override;
    bool isPointingToStaging() override;

private:
    juce::ValueTree mTree { "GLOBAL_INFO" };
};
