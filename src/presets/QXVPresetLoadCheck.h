#pragma once

#include "frame/QXVGuardedXmlReader.h"
#include "frame/QXVProcessorInterface.h"

#include <juce_core/juce_core.h>

// Whether what a preset or sub-preset load keeps would still read back from the states and
// sub-presets the plug-in writes after it. The processor answers it (its state chunk measures what
// it would write); the preset actions, which stand below the processor, find it behind the
// processor interface. Refusal::None when nothing would be refused.
class QXVPresetLoadCheck
{
public:
    virtual ~QXVPresetLoadCheck() = default;

    // A full preset file's document, with the record its load sets.
    virtual QXVGuardedXmlReader::Refusal checkPresetLoad (const juce::XmlElement& document, const juce::String& file, const juce::String& name,
                                                          const juce::String& uid, const juce::String& pack) = 0;
    // A sub-preset's node properties, as the node will hold them.
    virtual QXVGuardedXmlReader::Refusal checkSubPresetLoad (int nodeID, const juce::XmlElement& nodeProperties) = 0;

    // The check of the processor behind the interface; null for any other implementation.
    static QXVPresetLoadCheck* of (QXVProcessorInterface* processor) { return dynamic_cast<QXVPresetLoadCheck*> (processor); }
};
