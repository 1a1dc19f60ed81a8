#include "QXVFloatingPanelBase.h"

#include "QXVGraphicHelpers.h"
#include "QXVInterfaceDefines.h"

QXVFloatingPanelBase::QXVFloatingPanelBase (QXVProcessorInterface* processorInterface) : QXVComponent (processorInterface)
{
    listenToMessage (hideAllMessageID);
}

QXVFloatingPanelBase::~QXVFloatingPanelBase() = default;

void QXVFloatingPanelBase::resized()
{
    mCardPath.clear();
    mCardPath.addRoundedRectangle (getCardBounds().toFloat(), getCardCornerSize());
    mCardShadows.mCacheValid = false;
    mCardShadows.setShadowMode (21);
}

void QXVFloatingPanelBase::messageReceived (const QXVMessage* message)
{
    if (message != nullptr && message->identifier == hideAllMessageID)
        setVisible (false);
}

void QXVFloatingPanelBase::paintFloatingPanelBase (juce::Graphics& g, bool, bool)
{
    g.fillAll (QXVInterfaceDefines::Colors::MONO_900.withAlpha ((juce::uint8) 128));

    const auto card = getCardBounds();
    if (card.getWidth() <= 0 || card.getHeight() <= 0)
        return;

    // The shadow cache covers the panel itself: the card path is in the panel's coordinates, so
    // the panel's position in its parent must not move the shadow.
    mCardShadows.renderForPath (g, getLocalBounds(), mCardPath);
    QXVGraphicHelpers::paintPopupPanelBackplate (g, card, getCardCornerSize(), false);
}
