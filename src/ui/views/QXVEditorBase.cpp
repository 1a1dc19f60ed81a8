/*
 * Reads the editor scale from the machine-wide settings and repairs it when the stored value
 * cannot be used. The default scale is snapped to a defined factor whose window fits the usable
 * area of the display under the editor's centre. That snapped value is written back, so later
 * calls read it directly and skip the display query.
 */
#include "QXVEditorBase.h"
#include "frame/QXVGlobalInfoDefines.h"
#include "frame/QXVGlobalInfoInterface.h"
#include "frame/QXVProcessorInterface.h"
#include "ui/views/QXVEditorScaleRules.h"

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
    if (const auto stored = QXVEditorScaleRules::readStoredScale (globalInfo->getSetting (key, {})))
        return *stored;

    // A damaged value would give the window no size, or an undefined one: it counts as missing.
    const auto snapped = _snapToDefinedScaleFactorForDisplay (defaultScaleFactor);
    globalInfo->setSetting (key, snapped);
    return snapped;
}

void QXVEditorBase::setBaseSize (int width, int height)
{
    mBaseWidth = width;
    mBaseHeight = height;
}

double QXVEditorBase::_snapToDefinedScaleFactorForDisplay (double requested) const
{
    // Without a base size no display limits the window.
    const auto base = getBaseSize();
    // While either base dimension is still 0 (its value before setBaseSize is called), the
    // displays are not queried, and the snapping gets no area to fit.
    const auto usableArea = base.x > 0 && base.y > 0 ? _findUsableArea() : std::nullopt;
    return QXVEditorScaleRules::snapToDefinedScaleFactor (requested, base, usableArea);
}

std::optional<juce::Rectangle<int>> QXVEditorBase::_findUsableArea() const
{
    std::vector<QXVEditorScaleRules::DisplayArea> displays;
    for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
        displays.push_back ({ display.totalArea, display.userArea });
    // getScreenBounds gives the centre in desktop coordinates, the same space as the displays'
    // total and user areas it is matched against.
    return QXVEditorScaleRules::findUsableArea (getScreenBounds().getCentre(), displays);
}
