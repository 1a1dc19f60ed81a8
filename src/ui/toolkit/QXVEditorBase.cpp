#include "QXVEditorBase.h"
#include "QXVEditorScreenshot.h"
#include "QXVInterfaceDefines.h"
#include "frame/QXVGlobalInfoDefines.h"
#include "frame/QXVGlobalInfoInterface.h"
#include "frame/QXVMessageManagerInterface.h"
#include "frame/QXVProcessorInterface.h"
#include "online/QXVActionableIssueManagerInterface.h"

#include <cmath>

namespace
{
const juce::String TOOLTIP_STATE_CHANGED { "TOOLTIP_STATE_CHANGED" };
const juce::String PRESET_LOAD_FINISHED { "PRESET_LOAD_FINISHED" };
const juce::String EDITOR_SCALE_FACTOR_CHANGED { "EDITOR_SCALE_FACTOR_CHANGED" };
const juce::String ENABLE_OPEN_GL_CHANGED { "ENABLE_OPEN_GL_CHANGED" };
const juce::String TAKE_UI_SCREENSHOT { "TAKE_UI_SCREENSHOT" };

constexpr size_t openGLImageCacheBytes = 64 * 1024 * 1024;

QXVEditorBase::DisplaySource& displaySource()
{
    static QXVEditorBase::DisplaySource source;
    return source;
}

std::vector<QXVEditorScaleRules::DisplayArea> currentDisplays()
{
    if (const auto& source = displaySource())
        return source();

    std::vector<QXVEditorScaleRules::DisplayArea> displays;
    for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
        displays.push_back ({ display.totalArea, display.userArea });
    return displays;
}
} // namespace

QXVEditorBase::QXVEditorBase (juce::AudioProcessor& audioProcessor, QXVProcessorInterface* processorInterface)
    : juce::AudioProcessorEditor (audioProcessor), QXVProcessorAccess (processorInterface), QXVMessageListener (processorInterface)
{
    // A window opened after another instance changed a setting sees the change.
    auto* globalInfo = mProcessorInterface != nullptr ? mProcessorInterface->getGlobalInfo() : nullptr;
    if (globalInfo != nullptr)
        globalInfo->loadFromDisk();

    setOpaque (true);
    setResizable (true, true);

    mSharedLookAndFeel->mProcessorInterface = mProcessorInterface;
    juce::LookAndFeel::setDefaultLookAndFeel (&mSharedLookAndFeel.get());

    if (mProcessorInterface != nullptr && mProcessorInterface->getMessageManagerInterface() != nullptr)
        for (const auto* identifier : { &TOOLTIP_STATE_CHANGED, &PRESET_LOAD_FINISHED, &EDITOR_SCALE_FACTOR_CHANGED,
                                        &ENABLE_OPEN_GL_CHANGED, &TAKE_UI_SCREENSHOT })
            listenToMessage (*identifier);

    mTooltipShadower.setOwner (&mTooltipWindow);
    _verifyTooltipState();
}

QXVEditorBase::~QXVEditorBase()
{
    // Questions cannot be answered without a window to answer them in.
    if (auto* issues = mProcessorInterface != nullptr ? mProcessorInterface->getActionableIssueManager() : nullptr)
        issues->editorDestroyed();

    mOpenGLContext.detach();

    // The shared look-and-feel may outlive this editor's processor.
    if (mSharedLookAndFeel->mProcessorInterface == mProcessorInterface)
        mSharedLookAndFeel->mProcessorInterface = nullptr;
}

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
    if (width <= 0 || height <= 0)
        return;

    auto* boundsConstrainer = getConstrainer();
    boundsConstrainer->setFixedAspectRatio ((double) width / (double) height);
    const auto minimum = QXVEditorScaleRules::resizedSize ({ width, height }, QXVEditorScaleRules::minimumScale);
    const auto maximum = QXVEditorScaleRules::resizedSize ({ width, height }, QXVEditorScaleRules::maximumScale);
    boundsConstrainer->setSizeLimits (minimum.x, minimum.y, maximum.x, maximum.y);
}

void QXVEditorBase::setDisplaySource (DisplaySource source) { displaySource() = std::move (source); }

double QXVEditorBase::_snapToDefinedScaleFactorForDisplay (double requested) const
{
    // Without a base size no display limits the window.
    const auto base = getBaseSize();
    const auto usableArea = base.x > 0 && base.y > 0 ? _findUsableArea() : std::nullopt;
    return QXVEditorScaleRules::snapToDefinedScaleFactor (requested, base, usableArea);
}

std::optional<juce::Rectangle<int>> QXVEditorBase::_findUsableArea() const
{
    return QXVEditorScaleRules::findUsableArea (getScreenBounds().getCentre(), currentDisplays());
}

std::optional<double> QXVEditorBase::_fittingScale (juce::Point<int> size, double requestedScale) const
{
    const auto usableArea = _findUsableArea();
    if (! usableArea.has_value() || mBaseWidth <= 0 || mBaseHeight <= 0 || ! QXVEditorScaleRules::exceedsDisplay (size, *usableArea))
        return std::nullopt;
    return _snapToDefinedScaleFactorForDisplay (requestedScale);
}

void QXVEditorBase::ensureAcceptableDimensionsForScreen()
{
    if (const auto fitting = _fittingScale ({ getWidth(), getHeight() }, getScaleFactor()))
        _showAtScale (*fitting, QXVEditorScaleRules::resizedSize (getBaseSize(), *fitting));
}

void QXVEditorBase::checkRenderEngine()
{
    auto* peer = getPeer();
    if (peer == nullptr)
        return;

    // Only some platforms offer a second engine; a peer without one keeps its own.
    if (peer->getAvailableRenderingEngines().size() > 1)
        peer->setCurrentRenderingEngine (1);

    auto* globalInfo = mProcessorInterface != nullptr ? mProcessorInterface->getGlobalInfo() : nullptr;
    const bool useOpenGL = globalInfo != nullptr && (bool) globalInfo->getSetting (QXVGlobalInfoDefines::ENABLE_OPEN_GL, false);
    if (useOpenGL)
    {
        mOpenGLContext.setImageCacheSize (openGLImageCacheBytes);
        repaint();
        if (mOpenGLContext.getTargetComponent() != this)
        {
            mOpenGLContext.detach();
            mOpenGLContext.attachTo (*this);
        }
    }
    else
    {
        mOpenGLContext.detach();
    }
}

void QXVEditorBase::_verifyTooltipState()
{
    auto* globalInfo = mProcessorInterface != nullptr ? mProcessorInterface->getGlobalInfo() : nullptr;
    mTooltipWindow.mTooltipsEnabled = globalInfo != nullptr && (bool) globalInfo->getSetting (QXVGlobalInfoDefines::TOOLTIP_STATE, false);
}

void QXVEditorBase::_resizeToScaleFactor()
{
    if (mBaseWidth <= 0 || mBaseHeight <= 0)
        return;
    auto scale = getScaleFactor();
    if (const auto fitting = _fittingScale (QXVEditorScaleRules::resizedSize (getBaseSize(), scale), scale))
        scale = *fitting;
    _showAtScale (scale, QXVEditorScaleRules::resizedSize (getBaseSize(), scale));
}

void QXVEditorBase::_showAtScale (double scale, juce::Point<int> size)
{
    mShownScale = scale;
    mShownSize = size;
    if (auto* globalInfo = mProcessorInterface != nullptr ? mProcessorInterface->getGlobalInfo() : nullptr)
        globalInfo->setSetting (QXVGlobalInfoDefines::EDITOR_SCALE_FACTOR, scale);

    // A window already of that size gets no resize, and its content the scale all the same.
    if (size == juce::Point<int> (getWidth(), getHeight()))
        resized();
    else
        setSize (size.x, size.y);
}

bool QXVEditorBase::_constrainToLimits()
{
    if (mBaseWidth <= 0 || mBaseHeight <= 0 || getWidth() <= 0 || getHeight() <= 0)
        return false;

    auto* boundsConstrainer = getConstrainer();
    const int width = getWidth(), height = getHeight();
    // The window's own sizes come from an exact scale, truncated or rounded: within a pixel.
    const double heightForWidth = width * (double) mBaseHeight / (double) mBaseWidth;
    const bool keepsAspect = std::abs (height - heightForWidth) < 1.0;
    const bool withinLimits = width >= boundsConstrainer->getMinimumWidth() && width <= boundsConstrainer->getMaximumWidth()
                              && height >= boundsConstrainer->getMinimumHeight() - 1 && height <= boundsConstrainer->getMaximumHeight();
    if (keepsAspect && withinLimits)
        return false;

    // As if the bottom-right corner were dragged from a size of the right aspect: the larger of
    // the two sizes the width and the height ask for, within the limits.
    auto bounds = getBounds();
    boundsConstrainer->checkBounds (bounds, bounds.withSize (mBaseWidth, mBaseHeight), {}, false, false, true, true);
    if (bounds.getWidth() == width && bounds.getHeight() == height)
        return false;
    setSize (bounds.getWidth(), bounds.getHeight());
    return true;
}

void QXVEditorBase::messageReceived (const QXVMessage* message)
{
    const auto& id = message->identifier;
    if (id == TOOLTIP_STATE_CHANGED)
        _verifyTooltipState();
    else if (id == PRESET_LOAD_FINISHED)
        _resizeToScaleFactor();
    else if (id == EDITOR_SCALE_FACTOR_CHANGED)
        _resizeToScaleFactor();
    else if (id == ENABLE_OPEN_GL_CHANGED)
        checkRenderEngine();
    else if (id == TAKE_UI_SCREENSHOT)
        _takeScreenshot();
}

void QXVEditorBase::paint (juce::Graphics& g) { g.fillAll (QXVInterfaceDefines::Colors::MONO_900); }

void QXVEditorBase::resized()
{
    // A window without its base size, or without a size, has no scale to keep.
    const juce::Point<int> size (getWidth(), getHeight());
    if (mBaseWidth <= 0 || size.x <= 0 || size == mShownSize)
        return;

    // The host's wrapper rounds the editor's own size through the host's transform: that size it
    // keeps, or the scale would creep up a pixel at each host scale change.
    if (_isHostRoundingOf (mShownSize, size))
    {
        setSize (mShownSize.x, mShownSize.y);
        return;
    }
    if (_constrainToLimits())
        return;

    // A free resize, by the host or the corner: the scale is what the width stands for.
    mShownScale = QXVEditorScaleRules::scaleForWidth (getBaseSize(), size.x);
    mShownSize = size;
    if (auto* globalInfo = mProcessorInterface != nullptr ? mProcessorInterface->getGlobalInfo() : nullptr)
        globalInfo->setSetting (QXVGlobalInfoDefines::EDITOR_SCALE_FACTOR, mShownScale);
}

bool QXVEditorBase::_isHostRoundingOf (juce::Point<int> size, juce::Point<int> handed) const
{
    if (size.x <= 0 || size.y <= 0)
        return false;
    for (const auto& transform : { getTransform(), mPreviousHostTransform })
        if (! transform.isIdentity() && QXVEditorScaleRules::sizeThroughHostTransform (size, transform) == handed)
            return true;
    return false;
}

void QXVEditorBase::setScaleFactor (float newScale)
{
    mPreviousHostTransform = getTransform();
    juce::AudioProcessorEditor::setScaleFactor (newScale);
}

void QXVEditorBase::_keepHostWindowInStep()
{
    // On Linux the VST2 wrapper sizes its window behind the back of the component that holds the
    // editor, which keeps its old size until the window system reports the new one; JUCE puts the
    // window back to that old size when it next makes the window's picture anew (after a few idle
    // seconds), leaving a window of the old size around a picture of the new one. Once for each
    // size the editor comes to need, the holder takes it before the frame is drawn; a host that
    // then gives the window another size has the last word.
    auto* holder = getParentComponent();
    if (processor.wrapperType != juce::AudioProcessor::wrapperType_VST || holder == nullptr || ! holder->isOnDesktop())
        return;
    const auto needed = holder->getLocalArea (this, getLocalBounds()).withPosition (0, 0);
    if (needed == mHostWindowNeeded || needed.isEmpty())
        return;
    mHostWindowNeeded = needed;
    if (holder->getLocalBounds() != needed)
        holder->setSize (needed.getWidth(), needed.getHeight());
}

void QXVEditorBase::parentHierarchyChanged() { checkRenderEngine(); }

void QXVEditorBase::dragOperationStarted (const juce::DragAndDropTarget::SourceDetails&)
{
    if (auto* bus = mProcessorInterface != nullptr ? mProcessorInterface->getMessageManagerInterface() : nullptr)
        bus->postMessage ("GLOBAL_DRAG_STARTED", {}, {}, {}, {});
}

void QXVEditorBase::dragOperationEnded (const juce::DragAndDropTarget::SourceDetails&)
{
    if (auto* bus = mProcessorInterface != nullptr ? mProcessorInterface->getMessageManagerInterface() : nullptr)
        bus->postMessage ("GLOBAL_DRAG_FINISHED", {}, {}, {}, {});
}

void QXVEditorBase::_takeScreenshot()
{
    QXVEditorScreenshot::save (QXVEditorScreenshot::capture (*this), juce::Time::getCurrentTime());
}
