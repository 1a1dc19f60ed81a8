#pragma once

enum class QXVFunnelCompletion
{
    ProductExit
};

class QXVAnalyticsManagerInterface
{
public:
    virtual ~QXVAnalyticsManagerInterface() = default;
    virtual bool hasOpenSessionFunnel() const = 0;
    virtual void completeSessionFunnel (QXVFunnelCompletion reason) = 0;
    virtual void pushActiveAudioGenerated (float seconds) = 0;
};
