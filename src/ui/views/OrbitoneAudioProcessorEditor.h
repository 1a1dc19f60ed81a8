#pragma once

#include "ui/toolkit/QXVEditorBase.h"

#include <memory>

class QXVMainView;

// The plug-in's window: 746 x 431 at scale 1, holding the main view with the effect's panel,
// scaled as a whole by a transform on the main view.
class OrbitoneAudioProcessorEditor : public QXVEditorBase
{
public:
    OrbitoneAudioProcessorEditor (juce::AudioProcessor& audioProcessor, QXVProcessorInterface* processorInterface);
    ~OrbitoneAudioProcessorEditor() override;

    static constexpr int baseWidth = 746;
    static constexpr int baseHeight = 431;

    QXVMainView* getMainView() const noexcept { return mMainView.get(); }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    std::unique_ptr<QXVMainView> mMainView;
};
