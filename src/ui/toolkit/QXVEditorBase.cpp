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

juce::Point<int> QXVEditorBase::_fitToDisplay (juce::Point<int> size, double requestedScale) const
{
    const auto usableArea = _findUsableArea();
    if (! usableArea.has_value() || mBaseWidth <= 0 || mBaseHeight <= 0 || ! QXVEditorScaleRules::exceedsDisplay (size, *usableArea))
        return size;
    return QXVEditorScaleRules::resizedSize (getBaseSize(), _snapToDefinedScaleFactorForDisplay (requestedScale));
}

void QXVEditorBase::ensureAcceptableDimensionsForScreen()
{
    const auto size = _fitToDisplay ({ getWidth(), getHeight() }, getScaleFactor());
    if (size != juce::Point<int> (getWidth(), getHeight()))
        setSize (size.x, size.y);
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
    const auto scale = getScaleFactor();
    const auto requested = QXVEditorScaleRules::resizedSize (getBaseSize(), scale);
    const auto size = _fitToDisplay (requested, scale);
    setSize (size.x, size.y);
    // A fitted window keeps its scale stored even when its size did not change.
    auto* globalInfo = mProcessorInterface != nullptr ? mProcessorInterface->getGlobalInfo() : nullptr;
    if (size != requested && globalInfo != nullptr)
        globalInfo->setSetting (QXVGlobalInfoDefines::EDITOR_SCALE_FACTOR, QXVEditorScaleRules::scaleForWidth (getBaseSize(), getWidth()));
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
    if (_constrainToLimits())
        return;

    // A window without its base size, or without a size, has no scale to keep.
    auto* globalInfo = mProcessorInterface != nullptr ? mProcessorInterface->getGlobalInfo() : nullptr;
    if (globalInfo == nullptr || mBaseWidth <= 0 || getWidth() <= 0)
        return;
    globalInfo->setSetting (QXVGlobalInfoDefines::EDITOR_SCALE_FACTOR, QXVEditorScaleRules::scaleForWidth (getBaseSize(), getWidth()));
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
