#include "QXVParameterKnob.h"

#include "QXVKnobStyleFactory.h"
#include "frame/QXVLoggerStream.h"
#include "frame/QXVProcessorInterface.h"

QXVParameterKnob::QXVParameterKnob (QXVProcessorInterface* processorInterface)
    : QXVParameterControlBase (processorInterface)
{
}

QXVParameterKnob::~QXVParameterKnob()
{
    mLayerGroup.reset();
}

bool QXVParameterKnob::setKnobStyle (QXVParameterKnobStyle style)
{
    auto group = QXVKnobStyleFactory::createLayerGroup (style, this);
    if (group == nullptr)
    {
        if (mProcessorInterface != nullptr)
            mProcessorInterface->getLogStream() << logError << "knob style " << (int) style << " refused: no such style";
        return false;
    }

    mLayerGroup = std::move (group);
    addAndMakeVisible (*mLayerGroup);
    setSliderStyle ((juce::Slider::SliderStyle) mLayerGroup->getDragType());
    _fitToLayerGroup();
    return true;
}

void QXVParameterKnob::_fitToLayerGroup()
{
    if (mLayerGroup == nullptr)
        return;
    const auto knobBounds = mLayerGroup->getParameterKnobBounds();
    if (knobBounds.getWidth() != 0)
        setSize (knobBounds.getWidth(), knobBounds.getHeight());
    mLayerGroup->setBounds (0, 0, getWidth(), getHeight());
}

void QXVParameterKnob::resized()
{
    _fitToLayerGroup();
}

void QXVParameterKnob::updateFromParameter (float, float mappedValue)
{
    if (isMouseButtonDown())
        return;
    setValue (mappedValue, juce::dontSendNotification);
    if (mLayerGroup != nullptr)
        mLayerGroup->repaintAllLayers();
}
