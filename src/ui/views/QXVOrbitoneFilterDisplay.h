#pragma once

#include "QXVVariableBandpassDisplay.h"
#include "ui/toolkit/QXVComponent.h"

#include <memory>

class QXVOrbitoneNode;

// The feedback-filter display: the spectrum of the effect's signal as a grey filled curve, and over
// it the band-pass display with the feedback filter's response and the pad for its frequency and
// width. It keeps the node's spectrum analyser running exactly while it is on screen: it registers
// as an active viewer on every frame while showing and the node is prepared, withdraws whenever it
// is not showing, and leaves the analyser's registry when destroyed.
class QXVOrbitoneFilterDisplay : public QXVComponent
{
public:
    explicit QXVOrbitoneFilterDisplay (QXVProcessorInterface* processorInterface);
    ~QXVOrbitoneFilterDisplay() override;

    // The view's binding: hands the band-pass display the node's feedback filter and starts its
    // frame callback, binds the pad to the filter frequency (X), band width (Y) and feedback
    // (third) parameters of the node's slots, and then starts this display's own frame callback.
    // Without a node nothing is bound and nothing runs.
    void connectToNode (int nodeId, QXVOrbitoneNode* node);

    // Sets the node only (no band-pass binding, no frame callback); before a node is set the
    // display neither registers nor draws.
    void setNode (int nodeId, QXVOrbitoneNode* node) noexcept;

    QXVVariableBandpassDisplay& getBandpassDisplay() noexcept { return *mBandpassDisplay; }

    void resized() override;
    void onVBlankCallback() override;
    void paint (juce::Graphics& g) override;

private:
    bool _isNodePrepared() const noexcept;

    std::unique_ptr<QXVVariableBandpassDisplay> mBandpassDisplay;
    juce::Path mClipPath;
    int mNodeId = -1;
    QXVOrbitoneNode* mNode = nullptr;
    // The curve last painted, and the newest one the analyser published, in the viewer's coordinates.
    juce::Path mSpectrum;
    juce::Path mLatestSpectrum;

    JUCE_DECLARE_NON_COPYABLE (QXVOrbitoneFilterDisplay)
};
