#include "OrbitoneAudioProcessorEditor.h"
#include "ui/toolkit/QXVInterfaceDefines.h"
#include "ui/views/QXVMainView.h"
#include "ui/views/QXVOrbitoneView.h"

OrbitoneAudioProcessorEditor::OrbitoneAudioProcessorEditor (juce::AudioProcessor& audioProcessor,
                                                            QXVProcessorInterface* processorInterface)
    : QXVEditorBase (audioProcessor, processorInterface)
{
    mMainView = std::make_unique<QXVMainView> (processorInterface);

    // Views are built first; the effect view goes behind the floating panels the main view made.
    mMainView->setEffectView (std::make_unique<QXVOrbitoneView> (processorInterface));
    mMainView->bringFloatingPanelsToFront();

    addAndMakeVisible (*mMainView);
    mMainView->setBounds (0, 0, baseWidth, baseHeight);

    setBaseSize (baseWidth, baseHeight);
    const auto opening = QXVEditorScaleRules::openingSize (getBaseSize(), getScaleFactor());
    setSize (opening.x, opening.y);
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
    mMainView->setTransform (juce::AffineTransform::scale ((float) getScaleFactor()));
    mMainView->setBounds (0, 0, mMainView->getWidth(), mMainView->getHeight());
}
