#pragma once

#include "frame/QXVProcessorAccess.h"
#include "frame/QXVThreadPoolJobBase.h"

// Stand-in: an HTTP request run as a pool job. Sends nothing.
class QXVRequestBase : public QXVThreadPoolJobBase,
                       public QXVProcessorAccess
{
public:
    QXVRequestBase (juce::String name, QXVProcessorInterface* processorInterface);
    const juce::String& getRequestIdentifier() const noexcept { return mRequestIdentifier; }
    virtual juce::String getEndpoint() const { return {}; }

private:
    juce::String mRequestIdentifier;
};
