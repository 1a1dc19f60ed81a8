#pragma once

#include <juce_core/juce_core.h>

#include <map>

// The effect node's static vocabulary: its property identifiers, the graph's node names and the
// node's channel names. Built once during static initialisation and only read afterwards, so any
// thread (the audio thread included) may read them without a lock. Inline variables are
// constructed before any table in an including unit that is built from them.

namespace QXVOrbitoneNodeInfo
{
// User properties of the effect node (switches and modes kept in its state tree).
inline const juce::Identifier ShiftModePropertyIdentifier { "ShiftMode" };
inline const juce::Identifier MidSideActivePropertyIdentifier { "MidSideActive" };
inline const juce::Identifier FMSourcePropertyIdentifier { "FMSource" };
inline const juce::Identifier LeftInvertActivePropertyIdentifier { "LeftInvertActive" };
inline const juce::Identifier RightInvertActivePropertyIdentifier { "RightInvertActive" };
inline const juce::Identifier SoftSyncActivePropertyIdentifier { "SoftSyncActive" };
inline const juce::Identifier CrossFeedbackActivePropertyIdentifier { "CrossFeedbackActive" };
inline const juce::Identifier ModBypassActivePropertyIdentifier { "ModBypassActive" };
inline const juce::Identifier StereoRandomizeActivePropertyIdentifier { "StereoRandomizeActive" };
inline const juce::Identifier InputSendModePropertyIdentifier { "InputSendMode" };
inline const juce::Identifier OutputLimiterModePropertyIdentifier { "OutputLimiterMode" };

// Node properties holding the index of a parameter's current mapping.
inline const juce::Identifier ModRateCurrentMappingPropertyIdentifier { "ModRateCurrentMapping" };
inline const juce::Identifier ModShapeCurrentMappingPropertyIdentifier { "ModShapeCurrentMapping" };
inline const juce::Identifier FrequencyCurrentMappingPropertyIdentifier { "FrequencyCurrentMapping" };
inline const juce::Identifier DelayTimeCurrentMappingPropertyIdentifier { "DelayTimeCurrentMapping" };

// The graph's index of a node's MIDI channel.
inline constexpr int MidiChannelIndex = 4096;

// Channel names by graph channel index, and back.
inline const std::map<int, juce::String> InputIDToNameMap { { 0, "AudioIn0" },
                                                            { 1, "AudioIn1" },
                                                            { 2, "SidechainIn0" },
                                                            { 3, "SidechainIn1" },
                                                            { MidiChannelIndex, "MidiChannelIndex" } };
inline const std::map<int, juce::String> OutputIDToNameMap { { 0, "AudioOut0" },
                                                             { 1, "AudioOut1" },
                                                             { MidiChannelIndex, "MidiChannelIndex" } };
inline const std::map<juce::String, int> InputNameToIDMap { { "AudioIn0", 0 },
                                                            { "AudioIn1", 1 },
                                                            { "SidechainIn0", 2 },
                                                            { "SidechainIn1", 3 },
                                                            { "MidiChannelIndex", MidiChannelIndex } };
inline const std::map<juce::String, int> OutputNameToIDMap { { "AudioOut0", 0 },
                                                             { "AudioOut1", 1 },
                                                             { "MidiChannelIndex", MidiChannelIndex } };
} // namespace QXVOrbitoneNodeInfo

namespace QXVNodeDefines
{
// Graph node names and their numbers, ordered by case-sensitive string comparison.
inline const std::map<juce::String, int> NodeStringToIDMap { { "AudioInputNode", 1 },
                                                             { "MidiInputNode", 2 },
                                                             { "QXVOrbitoneNode_Main", 3 },
                                                             { "AudioOutputNode", 4 },
                                                             { "MidiOutputNode", 5 } };

// The node number for a name, or -1 for a name the graph does not know.
int getNodeID (const juce::String& nodeName);
} // namespace QXVNodeDefines
