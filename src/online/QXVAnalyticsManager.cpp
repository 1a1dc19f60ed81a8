#include "QXVAnalyticsManager.h"
#include "frame/QXVProcessorInterface.h"

QXVAnalyticsManager::QXVAnalyticsManager (QXVProcessorInterface* processorInterface)
    : QXVMessageListener (processorInterface), mAnalyticsProcessorInterface (processorInterface)
{
    mCache.set ("last_view_opened", juce::String());
    mCache.set ("last_panel_opened", juce::String());
    for (auto* parameter : processorInterface->getProcessor()->getParameters())
        parameter->addListener (this);
}

QXVAnalyticsManager::~QXVAnalyticsManager()
{
    for (auto* parameter : mAnalyticsProcessorInterface->getProcessor()->getParameters())
        parameter->removeListener (this);
}
