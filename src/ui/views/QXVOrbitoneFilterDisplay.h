#pragma once

#include "ui/toolkit/QXVComponent.h"

class QXVOrbitoneNode;

// The feedback-filter display: the spectrum of the effect's signal as a grey filled curve. It keeps
// the node's spectrum analyser running exactly while it is on screen: it registers as an active
// viewer on every frame while showing and the node is prepared, withdraws whenever it is not
// showing, and leaves the analyser's registry when destroyed.
class QXVOrbitoneFilterDisplay : public QXVComponent
{
public:
    explicit QXVOrbitoneFilterDisplay (QXVProcessorInterface* processorInterface);
    ~QXVOrbitoneFilterDisplay() override;

    // The view's binding; before it the display neither registers nor draws.
    void setNode (int nodeId, QXVOrbitoneNode* node) noexcept;

    void resized() override;
    void onVBlankCallback() override;
    void paint (juce::Graphics& g) override;

private:
    bool _isNodePrepared() const noexcept;

    juce::Path mClipPath;
    int mNodeId = -1;
    QXVOrbitoneNode* mNode = nullptr;
    // The last curve the analyser published, in the viewer's coordinates.
    juce::Path mSpectrum;

    JUCE_DECLARE_NON_COPYABLE (QXVOrbitoneFilterDisplay)
};
