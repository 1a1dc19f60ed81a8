#pragma once

#include "QXVParameterManagerInterface.h"
#include "QXVParameterNodeLookup.h"
#include "frame/QXVProcessorAccess.h"
#include <map>
#include <optional>
#include <vector>

// Creates the 19 parameters, hands them to the processor (which owns them), finds them again by
// index or identifier, answers their live values and turns them into the "Parameters" tree and
// back. Message thread only.
class QXVParameterManager : public QXVParameterManagerInterface,
                            public QXVProcessorAccess
{
public:
    explicit QXVParameterManager (QXVProcessorInterface* processorInterface);

    QXVParameter* getParameterForID (int index) override;
    float getLiveParameterValue (int index) override;
    float getLiveParameterMappedValue (int index) override;
    QXVParameter* getParameterForIdString (const juce::String& identifier) override;
    juce::ValueTree getParameterValueTree() override;
    juce::ValueTree getParameterSubPresetValueTree (int nodeID) override;
    // A host restore (isRestoringState) applies every value, locked ones too, without telling the
    // host; a preset load skips locked parameters and tells the host of every value it changes.
    void setParameterValueTree (juce::ValueTree tree, bool isRestoringState) override;
    void setParameterSubPresetValueTree (juce::ValueTree tree, int nodeID) override;
    juce::ValueTree& getNodeValueTree (int nodeID) override;

    static inline const juce::Identifier unmapped_value_identifier { "unmapped_value" };
    static inline const juce::Identifier mapped_value_identifier { "mapped_value" };

    // Where the graph's nodes are found; until it is set (the processor sets it once the graph
    // manager stands) every node is missing.
    void setNodeLookup (QXVParameterNodeLookup* nodes) noexcept { mNodes = nodes; }

    // A tree value as a finite number: numbers and numeric text read, anything else (missing,
    // text that is no number, infinities) does not.
    static std::optional<double> readNumber (const juce::var& value);

private:
    bool _isLocked (const QXVParameter& parameter) const;
    // Sets the parameter from a tree entry; an entry without a usable mapped value changes nothing.
    void _applyEntry (QXVParameter& parameter, const juce::ValueTree& entry, bool notifyHost);
    static juce::ValueTree _makeEntry (const juce::Identifier& type, const QXVParameter& parameter);

    std::vector<QXVParameter*> mParameters;
    std::map<juce::String, QXVParameter*> mParametersByIdentifier;
    QXVParameterNodeLookup* mNodes = nullptr;
};
