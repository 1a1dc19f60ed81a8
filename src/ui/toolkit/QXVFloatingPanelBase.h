#pragma once

#include "QXVComponent.h"
#include "QXVNewShadows.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Base of the editor's popup panels. A panel covers the whole view it floats over, darkens
// everything below it and draws one rounded card with a shadow and the popup backplate where the
// subclass puts it. Every panel hides itself on "HIDE_ALL_FLOATING_PANELS".
class QXVFloatingPanelBase : public QXVComponent
{
public:
    explicit QXVFloatingPanelBase (QXVProcessorInterface* processorInterface);
    ~QXVFloatingPanelBase() override;

    virtual float getCardCornerSize() const { return 8.0f; }
    // The card in the panel's coordinates; empty means no card, only the dim layer.
    virtual juce::Rectangle<int> getCardBounds() const { return {}; }

    // Rebuilds the card outline for the current card bounds.
    void resized() override;
    void messageReceived (const QXVMessage* message) override;

    // The dim layer, the card's shadow and the card; subclasses call it first in their paint. The
    // flags are accepted for callers' sake and change nothing.
    void paintFloatingPanelBase (juce::Graphics& g, bool, bool);

    static inline const juce::String hideAllMessageID { "HIDE_ALL_FLOATING_PANELS" };

protected:
    juce::Path mCardPath;
    QXVNewShadows mCardShadows;

    JUCE_DECLARE_NON_COPYABLE (QXVFloatingPanelBase)
};
