#include "QXVEditorBase.h"
#include "frame/QXVGlobalInfoDefines.h"
#include "frame/QXVGlobalInfoInterface.h"
#include "frame/QXVProcessorInterface.h"

QXVEditorBase::QXVEditorBase (juce::AudioProcessor& audioProcessor, QXVProcessorInterface* processorInterface)
    : juce::AudioProcessorEditor (audioProcessor), QXVProcessorAccess (processorInterface)
{
}

QXVEditorBase::~QXVEditorBase() = default;

double QXVEditorBase::getScaleFactor() const
{
    auto* globalInfo = mProcessorInterface != nullptr ? mProcessorInterface->getGlobalInfo() : nullptr;
    if (globalInfo == nullptr)
        return defaultScaleFactor;

    const auto& key = QXVGlobalInfoDefines::EDITOR_SCALE_FACTOR;
    if (! globalInfo->getGlobalValueTree().hasProperty (key))
        globalInfo->setSetting (key, defaultScaleFactor);
    return (double) globalInfo->getSetting (key, defaultScaleFactor);
}
