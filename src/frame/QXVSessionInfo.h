#pragma once

#include "QXVProcessorAccess.h"
#include <juce_data_structures/juce_data_structures.h>

// Stand-in: per-instance session settings kept in the state chunk.
class QXVSessionInfo : public QXVProcessorAccess
{
public:
    explicit QXVSessionInfo (QXVProcessorInterface* processorInterface);

    void _setDefaultValues();
    bool isParameterLocked (const juce::String& parameterId) const;
    juce::ValueTree& getValueTree() noexcept { return mTree; }

    static inline const juce::Identifier mSessionInfoChunkName { "SessionInfo" };

private:
    juce::ValueTree mTree { mSessionInfoChunkName };
};
