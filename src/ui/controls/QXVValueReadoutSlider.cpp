/*
 * Shows a bound value as a line of text on an inner rotary slider, which the nested look-and-feel
 * draws instead of a knob. Slider movement reaches sliderValueChanged, which writes the mapped
 * value to the state property or, normalised, to the parameter; during a drag, sliderDragStarted
 * and sliderDragEnded bracket one host gesture. Values coming back through updateFromParameter and
 * updateFromValueTree are set without notification, so they never echo back as writes. A single
 * click hides the slider behind an editing label whose committed text re-enters through the
 * slider, a double click resets, and a right click opens either the asynchronous property menu or
 * the parameter options menu.
 */
#include "QXVValueReadoutSlider.h"

#include "frame/QXVProcessorInterface.h"
#include "frame/QXVSessionInfo.h"
#include "frame/QXVSharedDefines.h"
#include "frame/QXVStoredNumber.h"
#include "parameters/QXVTextToValue.h"
#include "ui/toolkit/QXVGraphicHelpers.h"
#include "ui/toolkit/QXVInterfaceDefines.h"
#include "ui/toolkit/QXVParameterOptionsPopupMenu.h"

#include <cmath>
#include <limits>
#include <utility>

namespace
{
// Menu item IDs must be non-zero, because a JUCE popup reports 0 when it is dismissed without a
// choice.
constexpr int resetItem = 1, lockItem = 2;
} // namespace

//==============================================================================
QXVValueReadoutSlider::QXVLookAndFeel::QXVLookAndFeel (QXVValueReadoutSlider* owner)
    : mFont (QXVInterfaceDefines::Fonts::INTERTEXT_SM.get()),
      mValueColour (QXVInterfaceDefines::Colors::MONO_100),
      mValueBaseColour (QXVInterfaceDefines::Colors::MONO_100),
      mOwner (owner)
{
}

juce::String QXVValueReadoutSlider::QXVLookAndFeel::defaultValueToText (float value, bool)
{
    // The withUnit flag is ignored; the default text is only the short form of the number.
    return QXVStoredNumber::toShortText ((double) value);
}

float QXVValueReadoutSlider::QXVLookAndFeel::defaultTextToValue (const juce::String& text)
{
    // NaN marks unreadable text, and labelTextChanged tests for it so the value is kept rather
    // than changed.
    const auto number = QXVTextToValueBase::readNumber (text);
    return number.has_value() ? (float) *number : std::numeric_limits<float>::quiet_NaN();
}

bool QXVValueReadoutSlider::QXVLookAndFeel::isOwnerLocked() const
{
    // Without the lock option, an owner or a session, the readout counts as unlocked.
    if (! mShowLock || mOwner == nullptr)
        return false;
    auto* session = mOwner->_processor() != nullptr ? mOwner->_processor()->getSessionInfo() : nullptr;
    if (session == nullptr)
        return false;

    bool locked = false;
    // The property lock is checked first, keyed by the first node ID or 0 when there is none; the
    // parameter lock is asked only if the property is not locked, and an index outside the
    // StringID table asks about an empty ID.
    if (mOwner->isBoundToProperty())
        locked = session->isPropertyLocked (mOwner->mNodeIDs.isEmpty() ? 0 : mOwner->mNodeIDs.getFirst(), mOwner->mPropertyID);
    if (! locked && mOwner->isBoundToParameter())
    {
        const auto& ids = QXVParameters::StringID;
        const auto index = mOwner->mParameterIndex;
        locked = session->isParameterLocked (juce::isPositiveAndBelow (index, ids.size()) ? ids[index] : juce::String());
    }
    return locked;
}

juce::AttributedString QXVValueReadoutSlider::QXVLookAndFeel::buildText (float value) const
{
    auto valueText = mValueToText (value, true);
    auto name = mName;
    // A lock is shown as brackets around the name, or around the value when there is no name; for
    // example, a name "Rate" is drawn as "[Rate]".
    if (isOwnerLocked())
    {
        if (name.isNotEmpty())
            name = "[" + name + "]";
        else
            valueText = "[" + valueText + "]";
    }

    // A name of the value's own colour follows the value when hovering darkens it.
    const auto nameColour = mNameColour == mValueBaseColour ? mValueColour : mNameColour;

    juce::AttributedString text;
    text.setJustification (mJustification);
    // The value part takes mValueColour, which mouseEnter darkens while hovering.
    const auto valuePart = QXVGraphicHelpers::escapeMusicalNotes (valueText, mFont, mValueColour);
    if (name.isEmpty())
    {
        text.append (valuePart);
        return text;
    }
    const auto namePart = QXVGraphicHelpers::escapeMusicalNotes (name, mFont, nameColour);
    // mValueFirst picks the order, and mSeparator (two spaces by default) always sits between the
    // two parts.
    text.append (mValueFirst ? valuePart : namePart);
    text.append (mSeparator);
    text.append (mValueFirst ? namePart : valuePart);
    return text;
}

void QXVValueReadoutSlider::QXVLookAndFeel::drawRotarySlider (juce::Graphics& g, int, int, int, int, float, float, float, juce::Slider& slider)
{
    // Position and angles are ignored; the text is laid out over the slider's whole bounds.
    buildText ((float) slider.getValue()).draw (g, slider.getLocalBounds().toFloat());
}

//==============================================================================
QXVValueReadoutSlider::QXVValueReadoutSlider (QXVProcessorInterface* processorInterface)
    : QXVComponent (processorInterface),
      QXVParameterControlBase (processorInterface),
      QXVValueTreeControlBase (processorInterface),
      mEditorLabel (std::make_unique<QXVLabel> (processorInterface)),
      mModulationContainer (std::make_unique<QXVModulationContainer> (processorInterface))
{
    // The slider acts as a knob dragged vertically with no text box of its own. Its double-click
    // reset is off because mouseUp resets on a double click. Holding Shift swaps it into velocity
    // mode.
    mSlider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    mSlider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    mSlider.setLookAndFeel (&mLookAndFeel);
    mSlider.addListener (this);
    mSlider.setDoubleClickReturnValue (false, 0.0);
    mSlider.setVelocityModeParameters (1.0, 1, 0.0, true, juce::ModifierKeys::shiftModifier);
    addAndMakeVisible (mSlider);

    mEditorLabel->setJustificationType (juce::Justification::centred);
    mEditorLabel->setFont (QXVInterfaceDefines::Fonts::INTERTEXT_SM.get());
    mEditorLabel->addListener (this);
    // The label is added hidden; only a single click shows it over the slider.
    addChildComponent (*mEditorLabel);

    // The container is not added here; updateParameterMapping adds it only for a modulatable
    // parameter.
    mModulationContainer->mOpenMatrixOnDrop = true;

    // Listening to children as well sends presses on the slider and label into this component's
    // mouse handlers.
    addMouseListener (this, true);
    setWantsKeyboardFocus (false);
    mShowLockOption = true;
    mShowLockMenu = true;
    setBufferedToImage (true);
}

QXVValueReadoutSlider::~QXVValueReadoutSlider()
{
    // mLookAndFeel is declared after mSlider, so it is destroyed first; the slider must drop its
    // pointer to it before then.
    mSlider.setLookAndFeel (nullptr);
    mSlider.removeListener (this);
    mEditorLabel->removeListener (this);
    mModulationContainer.reset();
}

//==============================================================================
void QXVValueReadoutSlider::mouseEnter (const juce::MouseEvent&)
{
    if (isEnabled())
    {
        // Hovering darkens the value by 0.4, and a name drawn in the base colour darkens with it.
        mLookAndFeel.mValueColour = mLookAndFeel.mValueBaseColour.darker (0.4f);
        mSlider.setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    }
    else
    {
        mSlider.setMouseCursor (juce::MouseCursor::NormalCursor);
    }
    mSlider.repaint();
}

void QXVValueReadoutSlider::mouseExit (const juce::MouseEvent&)
{
    mLookAndFeel.mValueColour = mLookAndFeel.mValueBaseColour;
    mSlider.repaint();
}

void QXVValueReadoutSlider::mouseDown (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;

    // A press clears the hover darkening.
    mLookAndFeel.mValueColour = mLookAndFeel.mValueBaseColour;
    mSlider.repaint();

    // Ctrl over a modulatable parameter belongs to the modulation container.
    if (! e.mods.isPopupMenu() || (isBoundToModulatableParameter() && e.mods.isCommandDown()))
        return;

    // A property binding takes precedence: its menu is built here, while a parameter gets the
    // shared parameter options menu.
    if (isBoundToProperty())
        _showPropertyMenu (e);
    else if (isBoundToParameter())
        QXVParameterOptionsPopupMenu (this, true).showAt (this, e.getEventRelativeTo (this));
    repaint();
}

void QXVValueReadoutSlider::mouseUp (const juce::MouseEvent& e)
{
    // Drags, right clicks and Ctrl clicks over a modulatable parameter are not clicks that open
    // the editor or reset.
    if (! isEnabled() || e.mouseWasDraggedSinceMouseDown() || e.mods.isPopupMenu()
        || (isBoundToModulatableParameter() && e.mods.isCommandDown()))
        return;
    // A press released away from the readout (or ended for a release that reached no window) is no click.
    if (! getLocalBounds().toFloat().contains (e.getEventRelativeTo (this).position))
        return;

    const auto clicks = e.getNumberOfClicks();
    // The first release of a double click arrives with one click and opens the editor; the second
    // arrives with two.
    if (clicks == 1 && ! mEditorLabel->isVisible())
    {
        // The label keeps no text of its own (setting it would close an open editor), so whatever
        // is committed counts as a change, even the text committed last time.
        mEditorLabel->setText ({}, juce::dontSendNotification);
        // The slider is hidden so the label, which has the same bounds, shows in its place.
        mSlider.setVisible (false);
        mEditorLabel->setVisible (true);
        mEditorLabel->grabKeyboardFocus();
        mEditorLabel->showEditorInPlace();
    }
    else if (clicks == 2)
    {
        // The editor opened by the first click of the pair is closed unread before the reset. A
        // property resets only when mIsResettable is set; a parameter always resets.
        _closeEditorDiscarding();
        if (isBoundToProperty())
        {
            if (mIsResettable)
                _resetProperty();
        }
        else if (isBoundToParameter())
        {
            _resetParameter();
        }
    }
}

void QXVValueReadoutSlider::_closeEditorDiscarding()
{
    // Does nothing when no editor is open. hideEditor (true) drops the typed text without
    // committing it.
    if (! mEditorLabel->isVisible())
        return;
    mSlider.setVisible (true);
    mEditorLabel->setVisible (false);
    mEditorLabel->giveAwayKeyboardFocus();
    mEditorLabel->hideEditor (true);
}

void QXVValueReadoutSlider::paint (juce::Graphics& g)
{
    // The background is drawn only on request; when disabled it is drawn at alpha 0xbf out of
    // 0xff.
    if (! mDrawBackground)
        return;
    auto colour = QXVInterfaceDefines::Colors::MONO_800;
    if (! isEnabled())
        colour = colour.withAlpha ((juce::uint8) 0xbf);
    g.setColour (colour);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);
}

void QXVValueReadoutSlider::resized()
{
    // The slider, label and modulation container share the full bounds and lie on top of each
    // other.
    mSlider.setBounds (getLocalBounds());
    mEditorLabel->setBounds (getLocalBounds());
    mModulationContainer->setBounds (getLocalBounds());
}

//==============================================================================
void QXVValueReadoutSlider::_writeParameter (float normalisedValue)
{
    // A press makes the slider re-set its value through the mapping; float rounding alone is no edit.
    if (approximatelyEqual (normalisedValue, mParameter->getValue()))
        return;

    // A drag opens its gesture with its first real change and keeps it open until it ends (or
    // loses the readout, after which it writes nothing); any other write (typed value) is a gesture
    // of its own, so hosts in touch or latch automation record it.
    if (mDragInProgress)
    {
        // A gesture no longer held means the drag was taken away, so this drag writes nothing
        // more.
        auto& gesture = getGesture();
        if (! gesture.stillHeld())
            return;
        gesture.beginGesture (*mParameter);
        // The value is set and listeners are told directly, so the write stays inside the drag's
        // open gesture instead of forming a gesture of its own.
        mParameter->setValue (normalisedValue);
        mParameter->sendValueChangedMessageToListeners (normalisedValue);
        return;
    }
    writeParameterAsGesture (normalisedValue);
}

void QXVValueReadoutSlider::InnerSlider::mouseDrag (const juce::MouseEvent& e)
{
    // Dragging passes through only when no readout drag is running or its gesture is still held;
    // once it is taken away, the slider stops moving.
    if (! mOwner.mDragInProgress || mOwner.getGesture().stillHeld())
        juce::Slider::mouseDrag (e);
}

void QXVValueReadoutSlider::sliderValueChanged (juce::Slider*)
{
    // A property receives the slider's mapped value as it stands; a parameter is first normalised
    // through its current mapping.
    if (isBoundToProperty())
    {
        setCurrentPropertyValue (mSlider.getValue());
        return;
    }
    if (isBoundToParameter())
        _writeParameter (QXVParameter::normalise (mParameter->getCurrentMapping(), mSlider.getValue()));
}

void QXVValueReadoutSlider::sliderDragStarted (juce::Slider*)
{
    // Only parameter drags open a gesture; property drags write through sliderValueChanged with no
    // gesture.
    if (isBoundToProperty() || ! isBoundToParameter())
        return;
    mDragInProgress = true;
    getGesture().startDrag (mSlider);
}

void QXVValueReadoutSlider::sliderDragEnded (juce::Slider*)
{
    // The exchange clears the flag and ends the gesture only when a parameter drag actually
    // started one.
    if (! std::exchange (mDragInProgress, false))
        return;
    getGesture().endDrag();
}

void QXVValueReadoutSlider::_resetParameter()
{
    // getDefaultValue is already normalised, so it is written without mapping.
    writeParameterAsGesture (mParameter->getDefaultValue());
}

void QXVValueReadoutSlider::_resetProperty()
{
    // The default is snapped through the parameter's mapping when one is bound; otherwise it is
    // snapped to the slider's interval from its minimum. For example, minimum 0, interval 0.25 and
    // default 0.6 give round(2.4) = 2, which is 0.5. The value is then clamped, and jmax keeps the
    // clamp valid if the maximum lies below the minimum.
    auto value = (double) mDefaultValue;
    if (isBoundToParameter())
        value = QXVParameter::snap (mParameter->getCurrentMapping(), value);
    else
    {
        const auto start = mSlider.getMinimum(), interval = mSlider.getInterval();
        if (interval > 0.0)
            value = start + interval * std::round ((value - start) / interval);
        value = juce::jlimit (start, juce::jmax (start, mSlider.getMaximum()), value);
    }
    setCurrentPropertyValue (value);
    // The slider's onValueChange callback is called by hand, because the value was written to the
    // property without passing through the slider.
    if (mSlider.onValueChange)
        mSlider.onValueChange();
}

//==============================================================================
void QXVValueReadoutSlider::connectedParameterChanged()
{
    // A different connected parameter brings a new name, range and text conversions.
    updateParameterMapping();
}

void QXVValueReadoutSlider::updateParameterMapping()
{
    if (mParameter == nullptr)
        return;

    // The control's name becomes the parameter's name, cut to 100 characters. The range and both
    // text conversions come from the current mapping, so dragging, display and typing follow it.
    setName (mParameter->getName (100));
    const auto& mapping = mParameter->getCurrentMapping();
    mSlider.setNormalisableRange (mapping.range);
    mLookAndFeel.mValueToText = mapping.valueToText;
    mLookAndFeel.mTextToValue = mapping.textToValue;

    // A modulatable parameter attaches the container and adds it in front of the slider. Otherwise
    // it is detached with index -1 and removed.
    if (mParameter->getParamInfo().isModulatable)
    {
        mModulationContainer->attachToParameter (mParameterIndex);
        addAndMakeVisible (*mModulationContainer);
    }
    else
    {
        mModulationContainer->attachToParameter (-1);
        removeChildComponent (mModulationContainer.get());
    }
}

void QXVValueReadoutSlider::updateFromParameter (float, float mappedValue)
{
    // Without notification the update does not reach sliderValueChanged, which would write the
    // value back.
    mSlider.setValue (mappedValue, juce::dontSendNotification);
}

void QXVValueReadoutSlider::updateFromValueTree (const juce::Identifier&)
{
    // The property var is read as a double and narrowed to float before it reaches the slider.
    mSlider.setValue ((float) (double) getCurrentPropertyValue(), juce::dontSendNotification);
}

//==============================================================================
void QXVValueReadoutSlider::editorShown (juce::Label*, juce::TextEditor& editor)
{
    editor.setJustification (juce::Justification::centred);
    // The editor starts with the current value and its unit, fully selected so that typing
    // replaces it.
    editor.setText (QXVGraphicHelpers::getEscapedMusicNoteString (mLookAndFeel.mValueToText ((float) mSlider.getValue(), true)), false);
    editor.selectAll();
}

void QXVValueReadoutSlider::labelTextChanged (juce::Label* label)
{
    const auto typed = mLookAndFeel.mTextToValue (label->getText());
    // Text the mapping cannot read keeps the value instead of jumping to the range's start.
    if (! std::isfinite (typed))
        return;

    // The typed value is clamped into the slider range; for a range of 0 to 10, typing 12 gives
    // 10. The synchronous notification sends it through sliderValueChanged at once, and outside a
    // drag it is written as a gesture of its own.
    const auto start = mSlider.getMinimum();
    const auto value = juce::jlimit (start, juce::jmax (start, mSlider.getMaximum()), (double) typed);
    mSlider.setValue (value, juce::sendNotificationSync);
}

void QXVValueReadoutSlider::editorHidden (juce::Label*, juce::TextEditor&)
{
    // Runs whether the text was committed or discarded, so the slider always returns.
    mEditorLabel->giveAwayKeyboardFocus();
    mEditorLabel->setVisible (false);
    mSlider.setVisible (true);
}

//==============================================================================
juce::PopupMenu QXVValueReadoutSlider::_buildPropertyMenu()
{
    // Items appear only when their flag is set; an empty menu is never shown.
    juce::PopupMenu menu;
    if (mIsResettable)
        menu.addItem (resetItem, "Reset");
    if (mShowLockMenu)
    {
        auto* session = _processor() != nullptr ? _processor()->getSessionInfo() : nullptr;
        const bool locked = session != nullptr && session->isPropertyLocked (mNodeIDs.isEmpty() ? 0 : mNodeIDs.getFirst(), mPropertyID);
        menu.addItem (lockItem, locked ? "Unlock" : "Lock");
    }
    return menu;
}

void QXVValueReadoutSlider::_applyPropertyMenuResult (int result)
{
    // Lock toggles the current state of the first node's property; with no session it does
    // nothing. A dismissed menu (result 0) only repaints.
    if (result == lockItem)
    {
        if (auto* session = _processor() != nullptr ? _processor()->getSessionInfo() : nullptr)
        {
            const auto node = mNodeIDs.isEmpty() ? 0 : mNodeIDs.getFirst();
            session->setPropertyLocked (node, mPropertyID, ! session->isPropertyLocked (node, mPropertyID));
        }
    }
    else if (result == resetItem)
    {
        _resetProperty();
    }
    // The repaint lets the readout show the new lock brackets or value.
    repaint();
}

void QXVValueReadoutSlider::_showPropertyMenu (const juce::MouseEvent& e)
{
    auto menu = _buildPropertyMenu();
    if (menu.getNumItems() == 0)
        return;

    // A zero-sized anchor at the press point makes the menu open at the mouse, and it lets clicks
    // pass through.
    const auto at = e.getEventRelativeTo (this).getPosition();
    mMenuAnchor = std::make_unique<juce::Component>();
    mMenuAnchor->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (*mMenuAnchor);
    mMenuAnchor->setBounds (at.x, at.y, 0, 0);

    // The menu is asynchronous, so the readout may be gone before it answers. The SafePointer
    // check skips the callback then, and otherwise the anchor is removed before the choice is
    // applied.
    juce::Component::SafePointer<QXVValueReadoutSlider> self (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (mMenuAnchor.get()),
                        [self] (int result)
                        {
                            if (self == nullptr)
                                return;
                            if (self->mMenuAnchor != nullptr)
                                self->removeChildComponent (self->mMenuAnchor.get());
                            self->mMenuAnchor.reset();
                            self->_applyPropertyMenuResult (result);
                        });
}
