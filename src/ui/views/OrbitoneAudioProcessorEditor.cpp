#include "OrbitoneAudioProcessorEditor.h"
#include "ui/toolkit/QXVInterfaceDefines.h"
#include "engine/QXVOrbitoneNode.h"
#include "ui/views/QXVEffectPanelMiniMeter.h"
#include "ui/views/QXVEffectPanelPresetBar.h"
#include "ui/views/QXVMainView.h"
#include "ui/views/QXVOrbitoneView.h"

OrbitoneAudioProcessorEditor::OrbitoneAudioProcessorEditor (juce::AudioProcessor& audioProcessor,
                                                            QXVProcessorInterface* processorInterface)
    : QXVEditorBase (audioProcessor, processorInterface)
{
    mMainView = std::make_unique<QXVMainView> (processorInterface);

    // Views are built first and bound afterwards: the effect view gets its node, its preset bar
    // (before it is first laid out) and its meters, then binds its controls.
    auto effectView = std::make_unique<QXVOrbitoneView> (processorInterface, QXVEffectPanelType::FullTopBar);
    effectView->setNodeId (QXVOrbitoneNodeDefines::NODE_ID);
    effectView->setPresetBar (std::make_unique<QXVEffectPanelPresetBar> (processorInterface, effectView.get(), effectView->getOptionsConfig()));
    effectView->getInputMeter().setNodeAndIO (QXVOrbitoneNodeDefines::NODE_ID, QXVMiniMeterTarget::Input);
    effectView->getOutputMeter().setNodeAndIO (QXVOrbitoneNodeDefines::NODE_ID, QXVMiniMeterTarget::Output);
    effectView->connectToNode();

    // The effect view goes behind the floating panels the main view made.
    mMainView->setEffectView (std::move (effectView));
    mMainView->bringFloatingPanelsToFront();

    addAndMakeVisible (*mMainView);
    mMainView->setBounds (0, 0, baseWidth, baseHeight);

    setBaseSize (baseWidth, baseHeight);
    const auto scale = getScaleFactor();
    _showAtScale (scale, QXVEditorScaleRules::openingSize (getBaseSize(), scale));
    ensureAcceptableDimensionsForScreen();
}

OrbitoneAudioProcessorEditor::~OrbitoneAudioProcessorEditor()
{
    // The views go before the base tells the notification queue that the editor is gone.
    mMainView.reset();
}

void OrbitoneAudioProcessorEditor::paint (juce::Graphics& g) { g.fillAll (QXVInterfaceDefines::Colors::MONO_900); }

void OrbitoneAudioProcessorEditor::resized()
{
    QXVEditorBase::resized();
    if (mMainView == nullptr)
        return;

    // The main view keeps its own size at scale 1; the transform draws it at the window's size.
    mMainView->setTransform (juce::AffineTransform::scale ((float) getShownScale()));
    mMainView->setBounds (0, 0, mMainView->getWidth(), mMainView->getHeight());
}
