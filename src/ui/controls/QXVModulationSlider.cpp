/*
 * Implements the ring that edits one connection, from mModulatorIndex to mParameterIndex, in the
 * bound value tree. Drags are relative: startedDragging snapshots the stored amount and depth
 * range and parks the slider value at 0. valueChanged writes the snapshot plus the slider's
 * travel, clamped to -1..1, and stoppedDragging parks the value again. mouseDown and
 * mouseDoubleClick route modifier combinations to the context menu, the bipolar toggle or removal.
 * The menu is built and carried out asynchronously through _showContextMenu. mShiftHeld, set by
 * the mouse and modifier handlers, is shared by paint and getModIDForCurrentState.
 */
#include "QXVModulationSlider.h"

#include "QXVKnobContainer.h"

#include "frame/QXVMessageManagerInterface.h"
#include "frame/QXVProcessorInterface.h"
#include "graph/QXVAudioGraphManagerInterface.h"
#include "graph/QXVProcessorNodeBase.h"
#include "modulation/QXVModulationManager.h"
#include "parameters/QXVParameter.h"
#include "parameters/QXVParameterManagerInterface.h"
#include "ui/text/QXVSharedModTooltips.h"
#include "ui/toolkit/QXVInterfaceDefines.h"

#include <algorithm>

using namespace QXVInterfaceDefines;

namespace
{
// Modulators stand for graph nodes; in this product every modulator's node id is -1.
constexpr int modulatorNodeID = -1;
// Angles are in radians, measured clockwise from 12 o'clock as juce::Path::addCentredArc expects;
// ringEnd equals ringStart plus ringSweep.
constexpr float ringStart = 3.6651917f;  // 210 degrees clockwise from 12 o'clock
constexpr float ringEnd = 8.901179f;     // 510 degrees
constexpr float ringSweep = 5.2359877f;  // 300 degrees
// This is 12 o'clock one full turn on, inside the ring's span. A value of 0.5 lands on it: 210° +
// 0.5 × 300° = 360°.
constexpr float twelveOClock = 6.2831855f;
} // namespace

QXVModulationSlider::QXVModulationSlider (QXVProcessorInterface* processorInterface, juce::Component* owner)
    : juce::Slider (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox),
      QXVValueTreeControlBase (processorInterface),
      QXVMessageListener (processorInterface),
      QXVModulationHighlightState::Listener (processorInterface),
      mOwner (owner),
      mProcessor (processorInterface)
{
    setName ("ModSlider");
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // Slow near 0, faster away from it.
    setNormalisableRange (juce::NormalisableRange<double> (-2.0, 2.0, 0.0, 0.5, true));
    setDoubleClickReturnValue (true, 0.0);
    setValue (0.0, juce::dontSendNotification);
}

QXVModulationSlider::~QXVModulationSlider() = default;

// Returns an empty Identifier when the parameter index is unknown.
juce::Identifier QXVModulationSlider::_modIdentifier (int type) const
{
    auto* parameter = mProcessor->getParameterManagerInterface()->getParameterForID (mParameterIndex);
    if (parameter == nullptr)
        return {};
    return parameter->getParamInfo().getModIdentifier ((QXVParamInfo::ModulatorPropertyType) type, mModulatorIndex);
}

// Depth modulation is detected as any connection into channel offset + modulator index; with
// offset 4 and modulator 2, that is channel 6.
bool QXVModulationSlider::isDepthModulated() const
{
    auto* parameter = mProcessor->getParameterManagerInterface()->getParameterForID (mParameterIndex);
    auto* graph = mProcessor->getAudioGraphManagerInterface();
    if (parameter == nullptr || graph == nullptr || ! parameter->getParamInfo().isModulatable)
        return false;
    const auto& info = parameter->getParamInfo();
    return graph->destinationContainsAnyConnections (info.nodeID, info.modulationChannelOffset + mModulatorIndex);
}

// Example: depth is modulated, Shift is up, the current modulator is 5 and this ring edits
// modulator 2, so the result is -1 (the depth ring's id). With Shift held it is 2.
int QXVModulationSlider::getModIDForCurrentState() const
{
    auto* highlight = mProcessor->getModulationManager()->getModulationHighlightState();
    if (isDepthModulated() && ! mShiftHeld && highlight->getCurrentModulator() != mModulatorIndex)
        return -1;
    return mModulatorIndex;
}

// Uses getModIDForCurrentState so the id that gets unhighlighted is whichever ring is currently
// targeted.
void QXVModulationSlider::_unhighlight()
{
    mProcessor->getModulationManager()->getModulationHighlightState()->unhighlightModulator (getModIDForCurrentState());
}

// isEnabled reports only a component's own flag, so the whole parent chain is walked.
bool QXVModulationSlider::_isEnabledWithParents() const
{
    for (const juce::Component* c = this; c != nullptr; c = c->getParentComponent())
        if (! c->isEnabled())
            return false;
    return true;
}

juce::String QXVModulationSlider::getModulatorName() const
{
    // A modulator without a node of its own in this graph has no name to show.
    auto* graph = mProcessor->getAudioGraphManagerInterface();
    auto* node = graph != nullptr ? graph->getNodeProcessor (modulatorNodeID) : nullptr;
    return node != nullptr ? node->getCustomizableDisplayName() : juce::String();
}

//==============================================================================
void QXVModulationSlider::mouseEnter (const juce::MouseEvent& e)
{
    if (_isEnabledWithParents())
        setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    // Shift is sampled on entry so paint is right before any modifier change arrives. The tooltip
    // is re-chosen each time because depth modulation can change between visits.
    mShiftHeld = e.mods.isShiftDown();
    setTooltip (isDepthModulated() ? QXVSharedModTooltips::ModSliderDepthMod : QXVSharedModTooltips::ModSliderDepth);
}

void QXVModulationSlider::mouseExit (const juce::MouseEvent&)
{
    if (_isEnabledWithParents())
        setMouseCursor (juce::MouseCursor::NormalCursor);
    // Opening the menu produces an exit; the unhighlight is then left to the menu callback.
    if (! mIsMenuOpen)
        _unhighlight();
}

// The order of checks matters. A plain right click opens the menu, and Ctrl+left-click opens it
// where Ctrl is not the command key. With a matrix available, command presses are swallowed;
// otherwise they continue to the Shift+Alt check and the normal slider drag.
void QXVModulationSlider::mouseDown (const juce::MouseEvent& e)
{
    const auto& mods = e.mods;
    const auto matrix = mProcessor->getModulationManager()->isModulationMatrixAvailable();

    if (mods.isRightButtonDown())
    {
        // On this platform Ctrl is the command key, so Ctrl+right-click opens no menu.
        if (! mods.isCommandDown())
        {
            _showContextMenu (e);
            return;
        }
        if (matrix)
            return;
    }
    else if (mods.isLeftButtonDown() && mods.isCtrlDown() && ! mods.isCommandDown())
    {
        _showContextMenu (e);
        return;
    }
    else if (mods.isCommandDown() && matrix)
    {
        return;
    }

    // The current bipolar flag is read and its negation written. Returning here stops the base
    // class from starting a drag.
    if (mods.isShiftDown() && mods.isAltDown() && ! mods.isCtrlDown() && ! mods.isRightButtonDown())
    {
        auto* modulation = mProcessor->getModulationManager();
        modulation->setModulationBipolar (mParameterIndex, mModulatorIndex, ! modulation->isModulationBiPolar (mParameterIndex, mModulatorIndex));
        repaint();
        return;
    }
    juce::Slider::mouseDown (e);
}

void QXVModulationSlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    const auto& mods = e.mods;
    // Alt alone removes the connection, any other modifier makes the double-click do nothing, and
    // a plain double-click zeroes both amount and depth range without an undo manager.
    if (mods.isAltDown() && ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isCommandDown() && ! mods.isRightButtonDown())
    {
        mProcessor->getModulationManager()->removeModulationConnection (mParameterIndex, mModulatorIndex, false);
        return;
    }
    if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown())
        return;

    auto& tree = _getBoundTree();
    tree.setProperty (_modIdentifier (QXVParamInfo::ModAmount), 0.0, nullptr);
    tree.setProperty (_modIdentifier (QXVParamInfo::DepthModRange), 0.0, nullptr);
}

void QXVModulationSlider::modifierKeysChanged (const juce::ModifierKeys& modifiers)
{
    // Acts only while hovering or dragging and only when Shift actually changed; the repaint swaps
    // which ring paint emphasises.
    if (! (isMouseOver (true) || mIsDragging) || modifiers.isShiftDown() == mShiftHeld)
        return;
    mShiftHeld = modifiers.isShiftDown();
    repaint();
}

//==============================================================================
void QXVModulationSlider::startedDragging()
{
    // Setting the value without notification avoids a valueChanged call, so the start value
    // snapshot is always 0. Missing tree properties read as 0.
    setValue (0.0, juce::dontSendNotification);
    mDragStartSliderValue = (float) getValue();
    auto& tree = _getBoundTree();
    mDragStartAmount = (float) (double) tree.getProperty (_modIdentifier (QXVParamInfo::ModAmount), 0.0);
    mDragStartDepthRange = (float) (double) tree.getProperty (_modIdentifier (QXVParamInfo::DepthModRange), 0.0);
    mIsDragging = true;
}

void QXVModulationSlider::valueChanged()
{
    // Example: with a start amount of 0.25, moving the slider to 0.5 gives delta -0.5 and writes
    // 0.75; moving it to 1.0 writes 1.25, clamped to 1. The target is chosen on every change from
    // the live Shift state, each measured from its own snapshot.
    const auto delta = mDragStartSliderValue - (float) getValue();
    auto& tree = _getBoundTree();
    if (isDepthModulated() && ! juce::ModifierKeys::currentModifiers.isShiftDown())
        tree.setProperty (_modIdentifier (QXVParamInfo::DepthModRange), (double) juce::jlimit (-1.0f, 1.0f, mDragStartDepthRange - delta), nullptr);
    else
        tree.setProperty (_modIdentifier (QXVParamInfo::ModAmount), (double) juce::jlimit (-1.0f, 1.0f, mDragStartAmount - delta), nullptr);
    repaint();
}

void QXVModulationSlider::stoppedDragging()
{
    // The value is parked at 0 so the next drag starts from zero travel.
    setValue (0.0, juce::dontSendNotification);
    mIsDragging = false;
    // The pointer ended outside, so the highlight and remembered Shift state are cleared here.
    if (! isMouseOver (true))
    {
        _unhighlight();
        mShiftHeld = false;
    }
}

//==============================================================================
juce::PopupMenu QXVModulationSlider::buildContextMenu() const
{
    // Each toggle pair shows only the item for the opposite state, so applyContextMenuChoice can
    // derive the new value from which id came back.
    auto* modulation = mProcessor->getModulationManager();
    const auto bipolar = modulation->isModulationBiPolar (mParameterIndex, mModulatorIndex);
    const auto bypassed = modulation->isModulationBypassed (mParameterIndex, mModulatorIndex);
    const auto depthModulated = isDepthModulated();
    const auto& panels = modulation->getModulationPanelState()->getPanelModulators();
    const auto hasPanel = [&panels] (int m) { return std::find (panels.begin(), panels.end(), m) != panels.end(); };

    juce::PopupMenu menu;
    if (bipolar)
        menu.addItem (SetUnipolarItem, "Set unipolar");
    else
        menu.addItem (SetBipolarItem, "Set bipolar");
    if (bypassed)
        menu.addItem (SetActiveItem, "Set active");
    else
        menu.addItem (SetBypassedItem, "Set bypassed");
    menu.addSeparator();

    if (modulation->isModulationMatrixAvailable())
    {
        menu.addItem (ViewInModMatrixItem, "View in Mod Matrix");
        menu.addSeparator();
    }

    menu.addItem (RemoveItem, "Remove: " + getModulatorName());
    if (depthModulated)
        menu.addItem (RemoveDepthModItem, "Remove Depth Mod: " + getModulatorName());
    else
        menu.addSubMenu ("Add depth mod", juce::PopupMenu());

    const auto showModulatorPanel = hasPanel (mModulatorIndex);
    // The depth-mod panel is keyed by modulator -1 in the panel list and is offered only while
    // depth is modulated.
    const auto showDepthPanel = depthModulated && hasPanel (-1);
    if (showModulatorPanel || showDepthPanel)
        menu.addSeparator();
    if (showModulatorPanel)
        menu.addItem (ShowModulatorPanelItem, "Show modulator panel");
    if (showDepthPanel)
        menu.addItem (ShowDepthModPanelItem, "Show depth mod panel");
    return menu;
}

// 0 (menu dismissed) and unknown ids fall to default and change nothing.
void QXVModulationSlider::applyContextMenuChoice (int choice)
{
    auto* modulation = mProcessor->getModulationManager();
    auto* bus = mProcessor->getMessageManagerInterface();
    auto& tree = _getBoundTree();
    auto* graph = mProcessor->getAudioGraphManagerInterface();
    const auto modulatorHasNode = graph != nullptr && graph->getNodeProcessor (modulatorNodeID) != nullptr;

    switch (choice)
    {
        case SetBipolarItem:
        case SetUnipolarItem:
            // The comparison yields true for Set bipolar and false for Set unipolar; the same
            // pattern sets the bypass flag below.
            tree.setProperty (_modIdentifier (QXVParamInfo::ModBiPolar), choice == SetBipolarItem, nullptr);
            repaint();
            break;
        case SetBypassedItem:
        case SetActiveItem:
            tree.setProperty (_modIdentifier (QXVParamInfo::ModBypass), choice == SetBypassedItem, nullptr);
            // Bypass is written to the tree and also announced through the manager.
            modulation->sendConnectionBypassChangedMessage (mParameterIndex, mModulatorIndex);
            repaint();
            break;
        case ViewInModMatrixItem:
            // Only a QXVKnobContainer owner can select the parameter first; the message is posted
            // either way.
            if (auto* container = dynamic_cast<QXVKnobContainer*> (mOwner))
                container->setSelectedModMatrixParameter();
            bus->postMessage ("OPEN_MOD_MATRIX", {}, {}, {}, {});
            break;
        case RemoveItem:
            modulation->removeModulationConnection (mParameterIndex, mModulatorIndex, false);
            break;
        case RemoveDepthModItem:
            modulation->removeDepthModulationConnection (mParameterIndex, -1, mModulatorIndex, false);
            repaint();
            break;
        case ShowModulatorPanelItem:
        case ShowDepthModPanelItem:
            // The panel item sends this modulator's index, and the depth-panel item sends -1.
            if (modulatorHasNode)
                bus->postMessage ("SHOW_MODULATOR_QUICK_VIEW", choice == ShowModulatorPanelItem ? mModulatorIndex : -1, 1, {}, {});
            break;
        default:
            break;
    }
}

// A zero-size child placed at the click point anchors the menu. The shared_ptr captured by the
// callback keeps it alive until the callback removes it. mIsMenuOpen stays true from here until
// the callback, which holds off mouseExit's unhighlight.
void QXVModulationSlider::_showContextMenu (const juce::MouseEvent& e)
{
    mIsMenuOpen = true;
    auto anchor = std::make_shared<juce::Component>();
    const auto position = e.getEventRelativeTo (this).getPosition();
    anchor->setBounds (position.x, position.y, 0, 0);
    addChildComponent (*anchor);

    juce::Component::SafePointer<QXVModulationSlider> safeThis (this);
    buildContextMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (anchor.get()),
                                      [anchor, safeThis] (int choice)
                                      {
                                          if (auto* parent = anchor->getParentComponent())
                                              parent->removeChildComponent (anchor.get());
                                          // The slider is checked before and again after carrying
                                          // out the choice, since the slider may be deleted while
                                          // manager actions run.
                                          if (safeThis == nullptr)
                                              return;
                                          safeThis->applyContextMenuChoice (choice);
                                          if (safeThis == nullptr)
                                              return;
                                          safeThis->mIsMenuOpen = false;
                                          safeThis->_unhighlight();
                                      });
}

//==============================================================================
void QXVModulationSlider::paint (juce::Graphics& g)
{
    // Nothing is drawn while unbound, for example after the renderer sets the modulator to -1.
    if (mModulatorIndex < 0 || mParameterIndex < 0)
        return;

    auto* modulation = mProcessor->getModulationManager();
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto depthModulated = isDepthModulated();
    // Example: width 40 gives a single ring 12 thick, or 7.2 when a depth ring must also fit.
    auto t = 0.3f * w;
    auto mainFactor = 1.0f;
    auto depthFactor = 1.0f;
    if (depthModulated)
    {
        t = 0.18f * w;
        // Holding Shift draws the main ring at full thickness and thins the depth ring, matching
        // Shift steering drags to the amount.
        mainFactor = mShiftHeld ? 1.0f : 0.6f;
        depthFactor = mShiftHeld ? 0.65f : 1.0f;
    }

    const auto bypassed = modulation->isModulationBypassed (mParameterIndex, mModulatorIndex);
    const auto bipolar = modulation->isModulationBiPolar (mParameterIndex, mModulatorIndex);
    const auto current = modulation->getModulationHighlightState()->getCurrentModulator();

    struct RingColours
    {
        juce::Colour track, value, indicator;
    };
    // Colours depend on k: the indicator is bright for the current modulator, bypassed connections
    // are grey, the current one is yellow and the rest blue and purple. The depth ring passes k =
    // -1.
    const auto coloursFor = [&] (int k) -> RingColours
    {
        const auto indicator = current == k ? Colors::MONO_000 : Colors::MONO_300;
        if (bypassed)
            return { Colors::MONO_400, Colors::MONO_300, indicator };
        if (current == k)
            return { Colors::YELLOW_200, Colors::YELLOW_100, indicator };
        return { Colors::BLUE_300, Colors::PURPS_200, indicator };
    };

    const auto amount = modulation->getModulationAmount (mParameterIndex, mModulatorIndex);
    const auto main = coloursFor (mModulatorIndex);
    // An inset of t/2 keeps a stroke of thickness t inside the bounds. The amount's -1..1 maps to
    // 0..1, so an amount of 0.5 becomes 0.75.
    _paintRing (g, { t / 2.0f, t / 2.0f, w - t, h - t }, (amount + 1.0f) / 2.0f, t * mainFactor, bipolar, main.track, main.value, main.indicator);

    if (depthModulated)
    {
        // The inner ring is inset by a beyond its own half-thickness so it sits inside the main
        // ring; with t = 7.2, a = 8.64 and b = 6.48.
        const auto a = 1.2f * t;
        const auto b = 0.9f * t;
        const auto range = modulation->getDepthModulationRange (mParameterIndex, mModulatorIndex);
        const auto depth = coloursFor (-1);
        _paintRing (g, { 0.5f * b + a, 0.5f * b + a, w - b - 2.0f * a, h - b - 2.0f * a }, (range + 1.0f) / 2.0f, b * depthFactor, bipolar,
                    depth.track, depth.value, depth.indicator);
    }
}

void QXVModulationSlider::_paintRing (juce::Graphics& g, juce::Rectangle<float> area, float value, float thickness, bool bipolar,
                                      juce::Colour track, juce::Colour valueColour, juce::Colour indicator)
{
    const auto c = area.getCentre();
    const auto rx = area.getWidth() / 2.0f;
    const auto ry = area.getHeight() / 2.0f;
    const juce::PathStrokeType stroke (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);

    juce::Path trackArc;
    trackArc.addCentredArc (c.x, c.y, rx, ry, 0.0f, ringStart, ringEnd, true);
    g.setColour (track);
    g.strokePath (trackArc, stroke);

    // Example: a value of 0.75 gives 210° + 225° = 435°, which is 75° past 12 o'clock.
    const auto angle = ringStart + value * ringSweep;
    juce::Path valueArc;
    // A unipolar arc runs from 12 o'clock (amount 0) to the angle. A bipolar arc starts at the
    // mirrored angle, so a value of 0.75 spans 285° to 435°, symmetric about 12 o'clock.
    valueArc.addCentredArc (c.x, c.y, rx, ry, 0.0f, bipolar ? ringStart + (1.0f - value) * ringSweep : twelveOClock, angle, true);
    g.setColour (valueColour);
    g.strokePath (valueArc, stroke);

    // Only the part of the indicator that crosses the ring shows.
    juce::Path trackOutline;
    stroke.createStrokedPath (trackOutline, trackArc);
    juce::Path line;
    // The line runs from the centre along the angle; sin and -cos give clockwise-from-top in
    // y-down coordinates. Its length, the full width, always reaches past the ring.
    line.addLineSegment ({ c, c + juce::Point<float> (area.getWidth() * std::sin (angle), -area.getWidth() * std::cos (angle)) }, 1.0f);
    // The saved state restores the clip once the indicator is drawn.
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (trackOutline);
    g.setColour (indicator);
    g.strokePath (line, juce::PathStrokeType (1.0f));
}

//==============================================================================
bool QXVModulationSlider::isInterestedInDragSource (const SourceDetails& details)
{
    const auto* description = details.description.getArray();
    if (description == nullptr || description->size() < 2 || (*description)[0].toString() != "modulation source")
        return false;

    const auto dropped = (int) (*description)[1];
    auto* parameter = mProcessor->getParameterManagerInterface()->getParameterForID (mParameterIndex);
    // A drop here adds depth modulation, so the ring's own modulator, an already depth-modulated
    // connection or a parameter without a node are refused.
    if (dropped == mModulatorIndex || isDepthModulated() || parameter == nullptr || parameter->getParamInfo().nodeID == -1)
        return false;
    // A modulator inside a processor group must be its group's active slot; modulators without a
    // node of their own belong to no group.
    return true;
}

void QXVModulationSlider::itemDropped (const SourceDetails& details)
{
    const auto* description = details.description.getArray();
    // The dropped modulator becomes the depth modulator of this ring's connection; -1 is passed if
    // the description lacks an index.
    const auto dropped = description != nullptr && description->size() > 1 ? (int) (*description)[1] : -1;
    mProcessor->getModulationManager()->createDepthModulationConnection (mParameterIndex, mModulatorIndex, dropped, false, false);
}

void QXVModulationSlider::modulatorsHighlightStateChanged()
{
    // Ring colours follow the current modulator, so any highlight change needs a repaint.
    repaint();
}
