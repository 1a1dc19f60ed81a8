/*
 * Hosts a rotary knob for one parameter with a name label, a modulation-amount slider and a
 * modulation dropdown, and coordinates them. The container handles its children's mouse events,
 * switching the label between the parameter name and value readouts, opening the options popup or
 * toggling the modulation matrix. Each vertical blank it compares the live parameter value with
 * the knob's last painted one, turning image buffering off and repainting while they differ, and
 * restoring it once they match. The modulation slider follows the highlighted modulator whenever
 * the graph holds a matching connection, and dropped modulation sources create new connections.
 */
#include "QXVKnobContainer.h"

#include "frame/QXVMessage.h"
#include "frame/QXVMessageManagerInterface.h"
#include "frame/QXVProcessorInterface.h"
#include "graph/QXVAudioGraphManagerInterface.h"
#include "modulation/QXVModulationManager.h"
#include "parameters/QXVParameterManagerInterface.h"
#include "ui/text/QXVSharedModTooltips.h"
#include "ui/toolkit/QXVEditorBase.h"
#include "ui/toolkit/QXVParameterOptionsPopupMenu.h"

#include <limits>

QXVKnobContainer::QXVKnobContainer (QXVProcessorInterface* processorInterface)
    : QXVComponent (processorInterface),
      QXVParameterControlBase (processorInterface),
      QXVModulationHighlightState::Listener (processorInterface),
      mKnob (processorInterface),
      mProcessor (processorInterface)
{
    mShowLockOption = true;

    mKnob.mContainer = this;
    mKnob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    mKnob.setSliderSnapsToMousePosition (false);
    // A drag of 185 pixels covers the knob's full range.
    mKnob.setMouseDragSensitivity (185);
    mKnob.setVelocityBasedMode (false);
    // Velocity mode stays off, but holding Shift switches to it while dragging.
    mKnob.setVelocityModeParameters (1.0, 1, 0.0, true, juce::ModifierKeys::shiftModifier);
    // The arc runs from 1.25π to 2.75π, a 270-degree sweep from lower left to lower right, and the
    // knob stops at both ends instead of wrapping.
    mKnob.setRotaryParameters (1.25f * juce::MathConstants<float>::pi, 2.75f * juce::MathConstants<float>::pi, true);
    mKnob.setSliderStyle (juce::Slider::RotaryVerticalDrag);

    // The container sees the mouse through its children only (it is their listener), so each
    // event reaches its handlers once.
    setInterceptsMouseClicks (false, true);
    addMouseListener (this, true);
    // This message makes messageReceived refresh the shown modulators.
    listenToMessage ("PRESET_LOAD_FINISHED");

    addAndMakeVisible (mKnob);
    // Sent to the back so the label and modulation controls draw over the knob and are hit first.
    mKnob.toBack();

    mNameLabel = std::make_unique<QXVParameterLabel> (processorInterface);
    // Starts on the name readout with no modulator index.
    mNameLabel->update (QXVParameterLabel::Name, -1, 1.0f);
    mNameLabel->setBufferedToImage (true);
    addAndMakeVisible (*mNameLabel);

    mModulationSlider = std::make_unique<QXVModulationSlider> (processorInterface, this);
    // Added hidden; updateDisplayedModulators shows it only when a connection exists.
    addChildComponent (*mModulationSlider);

    mModulationDropdown = std::make_unique<QXVModulationAssignmentDropdown> (processorInterface);
    mModulationDropdown->setTooltip (QXVSharedModTooltips::ModConnectionDropdown);
    mModulationDropdown->mOnViewInModMatrix = [this] { setSelectedModMatrixParameter(); };
    addChildComponent (*mModulationDropdown);

    // Gear is the initial style; setKnobStyle also sizes the container and lays out the label.
    setKnobStyle (Gear);

    setWantsKeyboardFocus (false);
    if (auto* group = mKnob.getLayerGroup())
        mNameLabel->mTextColour = group->getLabelColorLight();
    // The vertical-blank callback drives the knob's animation.
    setCallVBlankCallback (true);
}

QXVKnobContainer::~QXVKnobContainer()
{
    // Child events stop arriving here before the children are destroyed.
    removeMouseListener (this);
    mModulationDropdown.reset();
    mModulationSlider.reset();
    mNameLabel.reset();
}

bool QXVKnobContainer::_isEnabledWithParents() const
{
    // Walks from this container up through every parent; one disabled component disables the whole
    // control.
    for (const juce::Component* c = this; c != nullptr; c = c->getParentComponent())
        if (! c->isEnabled())
            return false;
    return true;
}

bool QXVKnobContainer::_modulationControlsBusy() const
{
    // True while the pointer is over, or dragging, either modulation control.
    return mModulationSlider->isMouseOverOrDragging() || mModulationDropdown->isMouseOverOrDragging();
}

int QXVKnobContainer::getShownModulatorIndex() const
{
    // -1 when no modulator is shown.
    return mModulationSlider != nullptr ? mModulationSlider->mModulatorIndex : -1;
}

//==============================================================================
void QXVKnobContainer::setKnobStyle (QXVParameterKnobStyle style)
{
    // If the knob rejects the style, nothing changes and mKnobStyle keeps its old value.
    if (! mKnob.setKnobStyle (style))
        return;
    mKnobStyle = style;

    auto* group = mKnob.getLayerGroup();
    // A fixed-size group dictates the container's size.
    if (group->hasFixedSize())
    {
        const auto size = group->getKnobContainerSize();
        setSize (size.getWidth(), size.getHeight());
    }

    mNameLabel->setVisible (group->hasLabel());
    // The dry/wet slider shows "Wet" in the group's font; every other style clears the custom
    // name.
    if (style == SliderHorizontalDryWet)
    {
        mNameLabel->mCustomName = "Wet";
        mNameLabel->update (mNameLabel->mDisplayType, -1, 1.0f);
        const auto font = group->getLabelFont();
        if (mNameLabel->getFont() != font)
            mNameLabel->setFont (font);
    }
    else
    {
        mNameLabel->mCustomName = {};
        mNameLabel->update (mNameLabel->mDisplayType, -1, 1.0f);
    }

    // Refreshing the modulators needs a bound parameter, so it waits until the control is
    // connected.
    if (mIsConnected)
        updateDisplayedModulators();
    // Called directly because setSize does not call resized when the size is unchanged.
    resized();
}

void QXVKnobContainer::connectedParameterChanged()
{
    // Hands the new index to the knob, label and dropdown before refreshing the modulators, which
    // read it.
    mKnob.connectToParameter (mParameterIndex);
    mNameLabel->connectToParameter (mParameterIndex);
    mModulationDropdown->mParameterIndex = mParameterIndex;
    updateDisplayedModulators();
    mNameLabel->update (QXVParameterLabel::Name, -1, 1.0f);
}

void QXVKnobContainer::updateFromParameter (float, float)
{
    mKnob.repaint();
    // The label falls back to the name when the pointer is away, while a modulation control is in
    // use or while the label is being edited; otherwise the hover readout stays.
    if (! isMouseOver (true) || _modulationControlsBusy() || mNameLabel->isBeingEdited())
        mNameLabel->update (QXVParameterLabel::Name, -1, 1.0f);
}

//==============================================================================
void QXVKnobContainer::resized()
{
    auto* group = mKnob.getLayerGroup();
    // Nothing can be laid out until a style has given the knob a layer group.
    if (group == nullptr)
        return;

    const auto font = group->getLabelFont();
    if (mNameLabel->getFont() != font)
        mNameLabel->setFont (font);
    // Font and justification are set only when they differ from the current ones.
    const auto justification = juce::Justification (group->getLabelJustification());
    if (mNameLabel->getJustificationType() != justification)
        mNameLabel->setJustificationType (justification);

    mModulationSlider->setBounds (group->getModSliderBounds());
    mModulationDropdown->setBounds (group->getModDropdownBounds());

    if (group->hasFixedSize())
    {
        // A fixed-size knob keeps its centre when its owner gives it another size.
        const auto size = group->getKnobContainerSize();
        // For a group size of 80×100 given bounds (0, 0, 120, 120), the centre (60, 60) yields
        // (20, 10, 80, 100); setBounds then calls resized again, which lays out the children, so
        // this pass stops.
        if (getWidth() != size.getWidth() || getHeight() != size.getHeight())
        {
            const auto centreX = getX() + getWidth() / 2;
            const auto centreY = getY() + getHeight() / 2;
            setBounds (centreX - size.getWidth() / 2, centreY - size.getHeight() / 2, size.getWidth(), size.getHeight());
            return;
        }
    }

    const auto knobBounds = group->getParameterKnobBounds();
    mKnob.setBounds (knobBounds);

    const auto width = getWidth();
    const auto height = getHeight();
    // The label width is a fraction of the container width.
    auto w = (int) (group->getLabelWidth() * (float) width);
    int y = 0;
    int h = 0;
    // A group-given label Y gets a 14-pixel label; otherwise the label sits 20 pixels above the
    // bottom, 16 high (y 80 for height 100).
    if (group->getLabelY() != 0)
    {
        y = group->getLabelY();
        h = 14;
    }
    else
    {
        y = height - 20;
        h = 16;
    }

    // centredOnKnob centres the label under the knob: a knob at x 10, 60 wide, with a 50-wide
    // label gives x 15; otherwise it centres on the container.
    auto x = group->getLabelLayout() == QXVKnobLayerGroupBase::centredOnKnob ? knobBounds.getX() + knobBounds.getWidth() / 2 - w / 2
                                                                             : width / 2 - w / 2;
    if (mKnobStyle == LightSteelMini || mKnobStyle == DarkSteelMini)
    {
        // Mini styles move the label 4 pixels down and make it 3 pixels shorter.
        y += 4;
        h -= 3;
    }
    else if (mKnobStyle == SliderHorizontalDryWet)
    {
        // The dry/wet label is 35 wide and starts 59 pixels from the right edge, so it ends 24
        // pixels short of it.
        x = width - 59;
        y = 2;
        w = 35;
        h = height - 6;
    }
    mNameLabel->setBounds (x, y, w, h);
}

//==============================================================================
void QXVKnobContainer::mouseEnter (const juce::MouseEvent& e)
{
    if (! _isEnabledWithParents())
        return;
    // Hovering the modulation slider shows the value plus that modulator's amount; hovering
    // elsewhere shows the value, unless the label is being edited.
    if (e.originalComponent == mModulationSlider.get())
        mNameLabel->update (QXVParameterLabel::ValuePlusModAmount, mModulationSlider->mModulatorIndex, 1.0f);
    else if (isMouseOver (true) && ! mNameLabel->isBeingEdited())
        mNameLabel->update (QXVParameterLabel::Value, -1, 1.0f);
}

void QXVKnobContainer::mouseExit (const juce::MouseEvent& e)
{
    if (! _isEnabledWithParents())
        return;
    // Leaving elsewhere restores the name only once the pointer is off the whole control and the
    // knob is not being dragged, so a drag past the edge keeps the readout.
    if (e.originalComponent == mModulationSlider.get())
        mNameLabel->update (QXVParameterLabel::Name, -1, 1.0f);
    else if (! isMouseOver (true) && ! mNameLabel->isBeingEdited() && ! mKnob.isMouseOverOrDragging())
        mNameLabel->update (QXVParameterLabel::Name, -1, 1.0f);
}

void QXVKnobContainer::mouseDown (const juce::MouseEvent& e)
{
    if (! _isEnabledWithParents())
        return;

    const auto& mods = e.mods;
    // On this platform Ctrl is the command key: a popup click is a plain right click, and
    // Ctrl+right-click counts as a command click.
    const auto popupClick = (mods.isRightButtonDown() && ! mods.isCommandDown())
                            || (mods.isLeftButtonDown() && mods.isCtrlDown() && ! mods.isCommandDown());
    if (popupClick)
    {
        // The modulation slider has a menu of its own.
        if (e.originalComponent != nullptr && e.originalComponent->getName() == "ModSlider")
            return;
        // The popup is shown for this container, and the control is repainted afterwards.
        QXVParameterOptionsPopupMenu (this, true).showAt (this, e);
        repaint();
        return;
    }

    // A command click on a modulatable parameter toggles the matrix: it closes if this parameter
    // is already selected, and otherwise selects it before posting the message to open.
    auto* modulation = mProcessor->getModulationManager();
    if (modulation->isModulationMatrixAvailable() && mods.isCommandDown() && mParameter != nullptr && mParameter->getParamInfo().isModulatable)
    {
        auto* bus = mProcessor->getMessageManagerInterface();
        if (modulation->getModulationMatrixState()->getSelectedParameter() == mParameterIndex)
        {
            bus->postMessage ("CLOSE_MOD_MATRIX", {}, {}, {}, {});
        }
        else
        {
            setSelectedModMatrixParameter();
            bus->postMessage ("OPEN_MOD_MATRIX", {}, {}, {}, {});
        }
    }
}

void QXVKnobContainer::mouseDoubleClick (const juce::MouseEvent& e)
{
    const auto& mods = e.mods;
    // Only a plain left double click on the knob itself, with no modifier, resets to the default.
    if (! mIsConnected || mParameter == nullptr || e.originalComponent != &mKnob || mods.isShiftDown() || mods.isCtrlDown()
        || mods.isAltDown() || mods.isCommandDown() || mods.isRightButtonDown())
        return;
    // JUCE tells the listeners after the knob's own return to the default, whose gesture has ended
    // by now: the value is written again only when that return did not land on it, and then in a
    // gesture of its own.
    const auto& mapping = mParameter->getCurrentMapping();
    writeParameterAsGesture (QXVParameter::normalise (mapping, mapping.defaultValue));
}

void QXVKnobContainer::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Only the listener call for a child's event is handled; a child's own forwarding to this
    // container would pass the same event on twice.
    if (e.eventComponent == this)
        return;
    // A knob with its wheel enabled handles the scroll itself; any other wheel event is passed
    // upward.
    if (e.originalComponent != nullptr && (e.originalComponent == &mKnob || mKnob.isParentOf (e.originalComponent)) && mKnob.isScrollWheelEnabled())
        return;

    // The event goes, in that ancestor's coordinates, to the nearest ancestor whose whole chain up
    // to the top is enabled; if there is none, it is dropped.
    for (auto* ancestor = getParentComponent(); ancestor != nullptr; ancestor = ancestor->getParentComponent())
    {
        bool ancestorsEnabled = true;
        for (auto* above = ancestor; above != nullptr; above = above->getParentComponent())
            ancestorsEnabled = ancestorsEnabled && above->isEnabled();
        if (ancestorsEnabled)
        {
            ancestor->mouseWheelMove (e.getEventRelativeTo (ancestor), wheel);
            return;
        }
    }
}

//==============================================================================
void QXVKnobContainer::onVBlankCallback()
{
    // Hidden or disabled controls skip all per-frame work.
    if (! isShownInWindow() || ! _isEnabledWithParents())
        return;

    // An unbound control only ends any animation still running.
    if (! mIsConnected || mParameter == nullptr)
    {
        if (mAnimating)
            _settle();
        return;
    }

    const auto live = mProcessor->getParameterManagerInterface()->getLiveParameterValue (mParameterIndex);
    // Once the painted value has caught up, _settle restores image buffering and ends the
    // animation.
    if (live == mKnob.mLastPaintedState.mLiveValue)
    {
        if (mAnimating)
            _settle();
        return;
    }

    if (! mAnimating)
    {
        // The knob redraws at frame rate while it moves.
        setBufferedToImage (false);
        mAnimating = true;
    }

    // Only the knob's animated parts and the modulation slider repaint each frame.
    mKnob.repaintAnimatedComponents();
    mModulationSlider->repaint();
    // While hovered, with the modulation controls idle and the label not being edited, the label
    // follows the moving value.
    if (isMouseOverOrDragging (true) && ! _modulationControlsBusy() && ! mNameLabel->isBeingEdited())
        mNameLabel->update (QXVParameterLabel::Value, -1, 1.0f);
}

void QXVKnobContainer::_settle()
{
    auto* group = mKnob.getLayerGroup();
    // Buffering comes back only when the layer group asks for it.
    setBufferedToImage (group != nullptr && group->shouldBufferToImage());
    mAnimating = false;
}

void QXVKnobContainer::messageReceived (const QXVMessage* message)
{
    if (message != nullptr && message->identifier == "PRESET_LOAD_FINISHED")
        updateDisplayedModulators();
}

void QXVKnobContainer::modulatorsHighlightStateChanged()
{
    updateDisplayedModulators();
}

void QXVKnobContainer::updateDisplayedModulators()
{
    if (! mIsConnected || mParameter == nullptr)
        return;

    auto* highlight = mProcessor->getModulationManager()->getModulationHighlightState();
    const auto candidate = highlight->getCurrentModulator();
    const auto& info = mParameter->getParamInfo();
    auto* graph = mProcessor->getAudioGraphManagerInterface();
    // The highlighted modulator is shown only if the parameter is modulatable and the graph links
    // node -1, channel 0 to the parameter's node at the modulation offset plus that index, e.g.
    // offset 8 and modulator 3 give channel 11.
    const auto shown = info.isModulatable && graph != nullptr
                               && graph->connectionExists (-1, 0, info.nodeID, info.modulationChannelOffset + candidate)
                           ? candidate
                           : -1;

    // The slider is rebound only on a change: it is unhooked from its old node, then hidden for -1
    // or bound to the new modulator's amount property and shown.
    if (mModulationSlider->mModulatorIndex != shown)
    {
        mModulationSlider->disconnectFromNodes();
        mModulationSlider->mModulatorIndex = shown;
        if (shown < 0)
        {
            mModulationSlider->setVisible (false);
        }
        else
        {
            mModulationSlider->addListener (this);
            mModulationSlider->mParameterIndex = mParameterIndex;
            mModulationSlider->setNodePropertyID (info.nodeID, info.getModIdentifier (QXVParamInfo::ModAmount, shown));
            mModulationSlider->setVisible (true);
        }
    }
    // The dropdown is left hidden after every refresh.
    mModulationDropdown->setVisible (false);
}

//==============================================================================
int QXVKnobContainer::_droppedModulator (const SourceDetails& details)
{
    // A valid description is an array whose first item is "modulation source" and whose second is
    // the modulator index; anything else yields the INT_MIN sentinel.
    const auto* description = details.description.getArray();
    if (description == nullptr || description->size() < 2 || (*description)[0].toString() != "modulation source")
        return std::numeric_limits<int>::min();
    return (int) (*description)[1];
}

bool QXVKnobContainer::isInterestedInDragSource (const SourceDetails& details)
{
    const auto modulator = _droppedModulator (details);
    // The drop is accepted only when the modulation manager allows a new connection from that
    // modulator to this parameter.
    return modulator != std::numeric_limits<int>::min()
           && mProcessor->getModulationManager()->isNewModConnectionAcceptable (mParameterIndex, modulator);
}

void QXVKnobContainer::itemDropped (const SourceDetails& details)
{
    const auto modulator = _droppedModulator (details);
    if (modulator == std::numeric_limits<int>::min())
        return;
    auto* modulation = mProcessor->getModulationManager();
    // Creates the connection, then opens the modulation panel on it where possible.
    modulation->createModulationConnection (mParameterIndex, modulator, false);
    modulation->getModulationPanelState()->openModPanelFromConnectionIfPossible (mParameterIndex, modulator);

    const auto mods = juce::ModifierKeys::currentModifiers;
    // Shift+Alt held at the moment of the drop, without Ctrl or the right button, makes the new
    // connection bipolar.
    if (mods.isShiftDown() && mods.isAltDown() && ! mods.isCtrlDown() && ! mods.isRightButtonDown())
        modulation->setModulationBipolar (mParameterIndex, modulator, true);
}

void QXVKnobContainer::sliderValueChanged (juce::Slider* slider)
{
    // Moving the modulation slider keeps the label on the value plus its amount.
    if (slider == mModulationSlider.get())
        mNameLabel->update (QXVParameterLabel::ValuePlusModAmount, mModulationSlider->mModulatorIndex, 1.0f);
}

void QXVKnobContainer::sliderDragStarted (juce::Slider* slider)
{
    // Starting a drag shows the amount readout at once, before the first value change.
    sliderValueChanged (slider);
}

//==============================================================================
void QXVKnobContainer::setSelectedModMatrixParameter()
{
    juce::Rectangle<float> area;
    juce::Rectangle<float> knob;

    if (auto* editor = findParentComponentOfClass<QXVEditorBase>())
    {
        // Mapping a rectangle at the editor's origin into local coordinates and negating its
        // position gives this container's top left within the editor.
        const auto local = getLocalArea (editor, juce::Rectangle<int> (0, 0, getWidth(), getHeight()));
        const auto topLeft = -local.getPosition().toFloat();
        const auto scale = (float) editor->getScaleFactor();
        area = { topLeft.x, topLeft.y, (float) getWidth() * scale, (float) getHeight() * scale };

        // Slider styles grow the area vertically on both sides: 2 for large, 4 for tiny and 5 for
        // dry/wet, so a 20-high dry/wet area becomes 30 high, starting 5 higher.
        const auto grow = mKnobStyle == SliderHorizontalLarge ? 2.0f : mKnobStyle == SliderHorizontalTiny ? 4.0f : mKnobStyle == SliderHorizontalDryWet ? 5.0f : 0.0f;
        area = { area.getX(), area.getY() - grow, area.getWidth(), juce::jmax (0.0f, area.getHeight() + 2.0f * grow) };

        knob = { topLeft.x + (float) mKnob.getX(), topLeft.y + (float) mKnob.getY(), (float) mKnob.getWidth(), (float) mKnob.getHeight() };
        // The knob rectangle is inset on both sides by a per-style amount, e.g. 24 for Gear, so an
        // 80-wide knob leaves 32; jmax keeps the width non-negative.
        const auto inset = mKnobStyle == MacroSmall ? 10.0f : mKnobStyle == Gear ? 24.0f : mKnobStyle == SliderHorizontalLarge ? 6.0f : mKnobStyle == SliderHorizontalDryWet ? 22.0f : 0.0f;
        knob = { knob.getX() + inset, knob.getY(), juce::jmax (0.0f, knob.getWidth() - 2.0f * inset), knob.getHeight() };
    }

    // Without an editor above, both rectangles stay empty.
    mProcessor->getModulationManager()->getModulationMatrixState()->setSelectedParameter (mParameterIndex, area, knob);
}
