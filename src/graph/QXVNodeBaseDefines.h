#pragma once

#include <array>
#include <juce_core/juce_core.h>
#include <vector>

// Records and vocabularies shared by the node bases and the graph manager.

// One end of a connection as a node base records it.
struct QXVNodeAndChannel
{
    int nodeID = 0;
    int channel = 0;

    bool operator== (const QXVNodeAndChannel& other) const noexcept { return nodeID == other.nodeID && channel == other.channel; }
    bool operator!= (const QXVNodeAndChannel& other) const noexcept { return ! operator== (other); }
};

// What one input or output channel of a node base is connected to. It also records connections the
// graph refused (a modulator has no graph node), which is how modulation connections are found.
struct QXVChannelDetails
{
    bool connected = false;
    std::vector<QXVNodeAndChannel> connections;
};

enum QXVInputOutput
{
    QXVInput = 0,
    QXVOutput = 1
};

enum QXVAddOrRemove
{
    QXVAdd = 0,
    QXVRemove = 1
};

enum QXVPlaybackState
{
    QXVPlaybackStopped = 0,
    QXVPlaybackStarted = 1
};

namespace QXVNodeBaseDefines
{
// Node names by graph id (index 0 unused); an id outside 1 to 5 has no name.
inline const std::array<juce::String, 6> QXVNodeNames { "ERROR", "AudioInputNode", "MidiInputNode", "QXVOrbitoneNode_Main",
                                                        "AudioOutputNode", "MidiOutputNode" };

// What a node base shows as its customisable name; the effect node shows none.
inline const std::array<juce::String, 6> QXVNodeDisplayNames { "ERROR", "AudioInputNode", "MidiInputNode", "",
                                                               "AudioOutputNode", "MidiOutputNode" };

inline const juce::String& getNodeName (int nodeID)
{
    return QXVNodeNames[juce::isPositiveAndBelow (nodeID, (int) QXVNodeNames.size()) ? (size_t) nodeID : 0];
}

// Machine-wide settings the nodes read on the audio thread: whether a node resets on host
// playback start and stop.
inline const juce::Identifier NODE_START_RESET { "NODE_START_RESET" };
inline const juce::Identifier NODE_STOP_RESET { "NODE_STOP_RESET" };
inline constexpr bool NODE_START_RESET_DEFAULT = false;
inline constexpr bool NODE_STOP_RESET_DEFAULT = true;
} // namespace QXVNodeBaseDefines
