#pragma once

#include "QXVJsonWrap.h"

#include <string_view>

// What a usage session counts (the numbering has gaps on purpose: the values are sent as they are).
enum class QXVEventType : int
{
    Click = 0,
    SearchTriggered = 2,
    PresetSaved = 4,
    PresetLoaded = 5,
    SubPresetSaved = 6,
    SubPresetLoaded = 7
};

enum class QXVCreationEditType : int
{
    ParameterEdit = 0,
    MacroEdit = 1,
    ModulationCreated = 2,
    DepthModulationCreated = 3
};

// How a session funnel ended.
enum class QXVFunnelCompletion : int
{
    EngagementTimeout = 0,
    ProductExit = 2,
    Uninitialized = 3
};

// How a session funnel began.
enum class QXVFunnelEntryPoint : int
{
    ProductOpened = 0,
    Uninitialized = 3
};

// The usage-event manager as the rest of the program sees it: small pushes that tell it about user
// activity, and the one operation that sends a named event.
class QXVAnalyticsManagerInterface
{
public:
    virtual ~QXVAnalyticsManagerInterface() = default;

    virtual void sendEvent (std::string_view eventName, QXVJsonWrap payload) = 0;
    virtual nlohmann::json& getCache() = 0;
    virtual void completeSessionFunnel (QXVFunnelCompletion completion) = 0;
    virtual void pushSessionEvent (QXVEventType type) = 0;
    virtual void pushClickEvent (std::string_view clickName, QXVJsonWrap payload) = 0;
    // Audio thread: only atomics are touched.
    virtual void pushActiveAudioGenerated (float seconds) = 0;
    virtual void pushEditEvent (QXVCreationEditType type) = 0;
};
