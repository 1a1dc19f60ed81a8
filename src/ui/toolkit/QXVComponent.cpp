/*
 * Implements the shared widget base. The constructor attaches a shadow to this component, and the
 * destructor drops the frame tick and the shadow before the base classes are destroyed.
 * setCallVBlankCallback creates or drops the vertical-blank attachment. That attachment's tick
 * calls handleVBlank, which limits onVBlankCallback to the frame interval. Visibility,
 * editor-relative bounds and the disabled alpha are worked out from the parent chain and the
 * enabled state.
 */
#include "QXVComponent.h"
#include "QXVEditorBase.h"
#include "frame/QXVGlobalInfoInterface.h"
#include "frame/QXVProcessorInterface.h"

QXVComponent::QXVComponent (QXVProcessorInterface* processorInterface)
    : QXVProcessorAccess (processorInterface),
      QXVMessageListener (processorInterface),
      mShadow (std::make_unique<QXVComponentShadow> (processorInterface))
{
    // Attaching at once puts the shadow into this component's parent as soon as one exists, and
    // matches its bounds and visibility.
    mShadow->attachToComponent (this);
}

QXVComponent::~QXVComponent()
{
    // No tick may reach a half-destroyed subclass; then the shadow leaves the parent, and the
    // listener base ends the bus subscriptions.
    mVBlankAttachment.reset();
    mShadow.reset();
}

void QXVComponent::setCallVBlankCallback (bool shouldCall)
{
    // Calling again with the same value neither rebuilds nor drops the attachment, so the time of
    // the last run is kept.
    if (shouldCall == mCallVBlankCallback)
        return;

    if (shouldCall)
        mVBlankAttachment = std::make_unique<juce::VBlankAttachment> (this, [this] { handleVBlank(); });
    else
        mVBlankAttachment.reset();
    mCallVBlankCallback = shouldCall;
}

void QXVComponent::handleVBlank()
{
    auto* globalInfo = mProcessorInterface != nullptr ? mProcessorInterface->getGlobalInfo() : nullptr;
    // Without global info the interval falls back to 60 Hz, about 16.67 ms.
    const auto interval = globalInfo != nullptr ? globalInfo->getFrameRateIntervalMilliseconds() : 1000.0 / 60.0;
    const auto now = mClock ? mClock() : juce::Time::getMillisecondCounterHiRes();
    // The 2 ms slack lets a slightly early tick run. At 60 Hz, a tick 15 ms after the last run
    // passes (15 > 14.67), while one after 14 ms waits. The last-run time starts at 0, so the
    // first tick runs once the clock passes interval - 2.
    if (now - mLastVBlankCallbackTime > interval - 2.0)
    {
        onVBlankCallback();
        mLastVBlankCallbackTime = now;
    }
}

bool QXVComponent::isShownInWindow() const noexcept
{
    const juce::Component* component = this;
    // Each component below the top of the chain is checked here; the top one is checked after the
    // loop, together with being on the desktop.
    for (; component->getParentComponent() != nullptr; component = component->getParentComponent())
        if (! component->isVisible())
            return false;
    return component->isVisible() && component->isOnDesktop();
}

juce::Rectangle<float> QXVComponent::getBoundsRelativeToEditor() const
{
    const QXVEditorBase* editor = nullptr;
    for (auto* parent = getParentComponent(); parent != nullptr && editor == nullptr; parent = parent->getParentComponent())
        editor = dynamic_cast<const QXVEditorBase*> (parent);
    if (editor == nullptr)
        return {};

    // The editor's area is mapped into this component's space, so its origin is the negated
    // position of this component in the editor. For example, a component at (30, 40) gets a local
    // origin of (-30, -40).
    const auto local = getLocalArea (editor, juce::Rectangle<int> (0, 0, getWidth(), getHeight()));
    const auto scale = editor->getScaleFactor();
    // Only the size is scaled: a width of 100 at scale 1.5 becomes 150, while the position stays
    // unscaled.
    return { (float) -local.getX(), (float) -local.getY(), (float) ((double) getWidth() * scale), (float) ((double) getHeight() * scale) };
}

void QXVComponent::enablementChanged()
{
    // A disabled component (or one below a disabled ancestor) is drawn at 191/255; JUCE
    // multiplies nested alphas, so a disabled component inside another dims twice.
    const auto transparency = (juce::uint8) (isEnabled() ? 0 : 64);
    // An unchanged state skips setAlpha, so no repaint is triggered again.
    if (transparency == mDisabledTransparency)
        return;
    mDisabledTransparency = transparency;
    // A transparency of 64 gives an alpha of (255 - 64) / 255, about 0.749; enabled returns to 1.
    setAlpha ((float) (255 - transparency) / 255.0f);
}
