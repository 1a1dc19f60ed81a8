#pragma once

#include "QXVParameterManagerInterface.h"
#include "frame/QXVProcessorAccess.h"
#include <map>

// Creates the 19 parameters, hands them to the processor (which owns them) and finds them again
// by index or identifier.
class QXVParameterManager : public QXVParameterManagerInterface,
                            public QXVProcessorAccess
{
public:
    explicit QXVParameterManager (QXVProcessorInterface* processorInterface);

    QXVParameter* getParameterForID (int index) override;
    QXVParameter* getParameterForID (const juce::String& identifier) override;
    juce::ValueTree getParameterValueTree() override;
    void setParameterValueTree (const juce::ValueTree& tree, bool ignoreLocks) override;

    static inline const juce::Identifier unmapped_value_identifier { "unmapped_value" };
    static inline const juce::Identifier mapped_value_identifier { "mapped_value" };

private:
    static float _getNormalisedValueToRestore (const QXVParameter& parameter, const juce::ValueTree& entry, double mappedValue);

    std::vector<QXVParameter*> mParameters;
    std::map<juce::String, QXVParameter*> mParametersByIdentifier;
};
