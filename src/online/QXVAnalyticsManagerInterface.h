#pragma once

enum class QXVFunnelCompletion
{
    ProductExit
};

// Session activity worth counting.
enum class QXVEventType
{
    PresetLoaded,
    SubPresetLoaded
};

// Kinds of edits the usage events count.
enum class QXVCreationEditType
{
    ModulationCreated,
    DepthModulationCreated
};

class QXVAnalyticsManagerInterface
{
public:
    virtual ~QXVAnalyticsManagerInterface() = default;
    virtual bool hasOpenSessionFunnel() const = 0;
    virtual void completeSessionFunnel (QXVFunnelCompletion reason) = 0;
    virtual void pushActiveAudioGenerated (float seconds) = 0;
    // Marks session activity; a loaded preset also counts as one preset load.
    virtual void pushSessionEvent (QXVEventType type) = 0;
    // Marks session activity and counts one edit of the kind.
    virtual void pushEditEvent (QXVCreationEditType type) = 0;
};
