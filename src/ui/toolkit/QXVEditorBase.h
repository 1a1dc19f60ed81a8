#pragma once

#include "QXVEditorScaleRules.h"
#include "QXVLookAndFeel.h"
#include "QXVStalePressGuard.h"
#include "QXVTooltipWindow.h"
#include "frame/QXVMessageListener.h"
#include "frame/QXVProcessorAccess.h"
#include "platform/QXVWindowSystemEvents.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_opengl/juce_opengl.h>

#include <functional>
#include <optional>
#include <vector>

// Base of the editor window: everything that does not depend on the product. The shared
// look-and-feel, the OpenGL switch, the resize corner, the UI scale kept in the machine-wide
// settings, screenshots and the drag-and-drop container of the whole window. Components find
// their editor by walking up their parents.
class QXVEditorBase : public juce::AudioProcessorEditor,
                      public QXVProcessorAccess,
                      public juce::DragAndDropContainer,
                      public QXVMessageListener
{
public:
    QXVEditorBase (juce::AudioProcessor& audioProcessor, QXVProcessorInterface* processorInterface);
    ~QXVEditorBase() override;

    // The editor scale factor of the machine-wide settings. When the setting is missing, or is not
    // a number within the window's limits, the default scale snapped for the display is stored
    // first.
    double getScaleFactor() const;
    // The scale the window shows its content at: the one it last stored, and the one that goes with
    // its size. A host's content scale comes on top of it, as a transform of the whole editor.
    double getShownScale() const noexcept { return mShownScale; }

    // The window's size at scale 1, given by the product's editor; it also fixes the aspect ratio
    // and the size limits (half and four times the base size).
    void setBaseSize (int width, int height);
    juce::Point<int> getBaseSize() const noexcept { return { mBaseWidth, mBaseHeight }; }

    // The defined factor nearest to the request whose window fits the display the editor is on.
    double _snapToDefinedScaleFactorForDisplay (double requested) const;

    // Shrinks the window to a defined scale that fits its display when it is too large for it.
    void ensureAcceptableDimensionsForScreen();
    // Attaches or detaches the OpenGL context as the machine-wide setting says.
    void checkRenderEngine();

    juce::OpenGLContext& getOpenGLContext() noexcept { return mOpenGLContext; }
    QXVLookAndFeel& getSharedLookAndFeel() const noexcept { return mSharedLookAndFeel.get(); }
    QXVTooltipWindow& getTooltipWindow() noexcept { return mTooltipWindow; }

    void messageReceived (const QXVMessage* message) override;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics&) override {}
    void resized() override;
    void parentHierarchyChanged() override;
    // A host's content scale: a transform of the whole editor, over the editor's own scale.
    void setScaleFactor (float newScale) override;

    void dragOperationStarted (const juce::DragAndDropTarget::SourceDetails&) override;
    void dragOperationEnded (const juce::DragAndDropTarget::SourceDetails&) override;

    static constexpr double defaultScaleFactor = 1.0;
    static constexpr int tooltipDelayMilliseconds = 750;

    // Where editors look for the displays: the desktop's unless a test hands in its own list.
    // An empty function restores the desktop's.
    using DisplaySource = std::function<std::vector<QXVEditorScaleRules::DisplayArea>()>;
    static void setDisplaySource (DisplaySource source);

protected:
    // The usable area of the display the editor's centre is on; nothing without displays.
    std::optional<juce::Rectangle<int>> _findUsableArea() const;
    // Copies the machine-wide tooltip switch into the tooltip window.
    void _verifyTooltipState();
    // Resizes to the base size times the stored scale, rounded, keeping the position; a size too
    // large for the display is fitted to it as an opening window's is.
    void _resizeToScaleFactor();
    // Shows the content at this scale in a window of this size (keeping the position) and stores
    // the scale as it is: a scale set by the program lands exactly, whatever its size's rounding.
    void _showAtScale (double scale, juce::Point<int> size);
    // When a window of this size is too large for the display the editor is on: the defined scale
    // nearest to the requested one that fits.
    std::optional<double> _fittingScale (juce::Point<int> size, double requestedScale) const;
    // Puts a size the window must not take (from a host that sizes it directly) back within the
    // aspect ratio and limits; true when it had to, the nested resize having laid everything out.
    bool _constrainToLimits();

private:
    int mBaseWidth = 0;
    int mBaseHeight = 0;
    // The scale the content is shown at and the window size that goes with it; a resize to any
    // other size (the host's or the corner's) shows the scale its width stands for.
    double mShownScale = defaultScaleFactor;
    juce::Point<int> mShownSize;
    // The host's content scale before its latest change: the wrapper sizes the editor from what
    // it had measured through it.
    juce::AffineTransform mPreviousHostTransform;
    // The size the window holding the editor was last brought to (see _keepHostWindowInStep).
    juce::Rectangle<int> mHostWindowNeeded;
    juce::SharedResourcePointer<QXVLookAndFeel> mSharedLookAndFeel;
    QXVTooltipWindow mTooltipWindow { this, tooltipDelayMilliseconds };
    juce::DropShadower mTooltipShadower { juce::DropShadow (juce::Colours::black.withAlpha ((juce::uint8) 0x66), 10, { 0, 2 }) };
    juce::OpenGLContext mOpenGLContext;
    // Each frame, events that JUCE left waiting in the window system's queue (a closed popup's
    // expose, a press) are handed back to its loop, so they act on this frame, not at the next input.
    juce::VBlankAttachment mQueuedEventsTick { this, [this] {
        _keepHostWindowInStep();
        QXVWindowSystemEvents::wakeForQueuedEvents (getPeer());
    } };
    // A press whose release reached no window of ours (the window was hidden or closed while it
    // was held) is ended, so no control follows the bare pointer and the next press, here or in
    // another instance's editor, is a press.
    QXVStalePressGuard mStalePressGuard { *this };

    // Whether the wrapper handed the editor this size for the one it has: it measures the editor
    // through the host's transform (before or after its latest change) in whole pixels both ways.
    bool _isHostRoundingOf (juce::Point<int> size, juce::Point<int> handed) const;
    void _keepHostWindowInStep();
    void _takeScreenshot();
};
