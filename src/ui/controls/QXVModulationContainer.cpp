/*
 * Implements a see-through layer over one parameter's control that turns modulation-source drops
 * and command-key clicks into modulation actions. attachToParameter registers the container as the
 * parameter's listener. The modulation manager, fetched once in the constructor, accepts drags,
 * creates connections and updates matrix selection. Parameter and highlight callbacks funnel into
 * _updateRenderer, which shows or hides the optional renderer. Without the command key or an
 * active drag, hitTest falls back to JUCE's default, so only points over a visible child count,
 * and other clicks fall through to the control beneath.
 */
#include "QXVModulationContainer.h"

#include "QXVModulationRenderer.h"
#include "frame/QXVMessageManagerInterface.h"
#include "frame/QXVProcessorInterface.h"
#include "graph/QXVAudioGraphManagerInterface.h"
#include "modulation/QXVModulationManager.h"
#include "parameters/QXVParameterManagerInterface.h"

// A null processor interface leaves mModulationManager null, and every drag or drop test then
// refuses.
QXVModulationContainer::QXVModulationContainer (QXVProcessorInterface* processorInterface)
    : QXVComponent (processorInterface),
      QXVModulationHighlightState::Listener (processorInterface),
      mModulationManager (processorInterface != nullptr ? processorInterface->getModulationManager() : nullptr)
{
    // The container ignores clicks on itself but lets children take them, so the default hitTest
    // claims a point only where a visible child such as the renderer does.
    setInterceptsMouseClicks (false, true);
}

// Unregistering keeps the parameter from calling back into a destroyed container; the renderer and
// hover callback are released before the base classes are torn down.
QXVModulationContainer::~QXVModulationContainer()
{
    if (mParameter != nullptr)
        mParameter->removeListener (this);
    mRenderer.reset();
    mOnDragHoverChanged = nullptr;
}

// -1 is the same value attachToParameter treats as detach.
int QXVModulationContainer::_parameterIndex() const
{
    return mParameter != nullptr ? mParameter->getParameterIndex() : -1;
}

// The old listener is always removed first, so attaching twice to the same index never registers
// twice. An unknown index or a missing manager leaves the container detached with mParameter null.
// The renderer only learns the index on success; on detach it keeps its previous one.
void QXVModulationContainer::attachToParameter (int parameterIndex)
{
    if (mParameter != nullptr)
        mParameter->removeListener (this);
    mParameter = nullptr;

    if (parameterIndex == -1 || QXVComponent::mProcessorInterface == nullptr)
        return;

    auto* manager = QXVComponent::mProcessorInterface->getParameterManagerInterface();
    mParameter = manager != nullptr ? manager->getParameterForID (parameterIndex) : nullptr;
    if (mParameter == nullptr)
        return;

    mParameter->addListener (this);
    if (mRenderer != nullptr)
        mRenderer->setParameterIndex (parameterIndex);
}

// The old renderer leaves the child list before the move destroys it. addChildComponent adds the
// new one hidden; only _updateRenderer makes it visible.
void QXVModulationContainer::setRenderer (std::unique_ptr<QXVModulationRenderer> renderer)
{
    if (mRenderer != nullptr)
        removeChildComponent (mRenderer.get());
    mRenderer = std::move (renderer);
    if (mRenderer == nullptr)
        return;

    addChildComponent (*mRenderer);
    mRenderer->setBounds (getLocalBounds());
    if (mParameter != nullptr)
        mRenderer->setParameterIndex (_parameterIndex());
}

//==============================================================================
bool QXVModulationContainer::hitTest (int x, int y)
{
    // Ctrl (the command key) makes the whole container a target, and so does any drag in progress.
    if (juce::ModifierKeys::currentModifiers.isCommandDown())
        return true;

    // JUCE finds drop targets through hitTest, so the whole area must answer true while any drag
    // runs, or drops over the control beneath would miss the container.
    if (auto* dragContainer = juce::DragAndDropContainer::findParentDragContainerFor (this))
        if (dragContainer->getNumCurrentDrags() > 0)
            return true;

    return juce::Component::hitTest (x, y);
}

void QXVModulationContainer::resized()
{
    if (mRenderer != nullptr)
        mRenderer->setBounds (getLocalBounds());
}

// Only reached when hitTest let the click in, that is, with the command key down or during a drag.
void QXVModulationContainer::mouseDown (const juce::MouseEvent&)
{
    if (mParameter != nullptr)
        _selectInMatrixAndOpen();
}

// The editor-relative bounds go to the matrix state before OPEN_MOD_MATRIX is posted. Each step is
// skipped on its own if its manager is missing.
void QXVModulationContainer::_selectInMatrixAndOpen()
{
    const auto bounds = getBoundsRelativeToEditor();
    if (mModulationManager != nullptr)
        mModulationManager->getModulationMatrixState()->setSelectedParameter (_parameterIndex(), bounds, bounds);
    if (auto* bus = QXVComponent::mProcessorInterface != nullptr ? QXVComponent::mProcessorInterface->getMessageManagerInterface() : nullptr)
        bus->postMessage ("OPEN_MOD_MATRIX");
}

//==============================================================================
bool QXVModulationContainer::isModulationSourceDrag (const juce::var& description)
{
    // Only the shape is checked: an array of at least two items whose first item reads "modulation
    // source". Callers cast the second item to int as the modulator index.
    return description.isArray() && description.size() >= 2 && description[0].toString() == "modulation source";
}

// The modulation manager decides whether a connection from the dragged modulator to this parameter
// is acceptable.
bool QXVModulationContainer::isInterestedInDragSource (const SourceDetails& details)
{
    if (mParameter == nullptr || mModulationManager == nullptr || ! isModulationSourceDrag (details.description))
        return false;
    return mModulationManager->isNewModConnectionAcceptable (_parameterIndex(), (int) details.description[1]);
}

// JUCE only sends enter and exit to a target that declared interest, so the callback sees matched
// true/false pairs.
void QXVModulationContainer::itemDragEnter (const SourceDetails&)
{
    if (mOnDragHoverChanged)
        mOnDragHoverChanged (true);
}

void QXVModulationContainer::itemDragExit (const SourceDetails&)
{
    if (mOnDragHoverChanged)
        mOnDragHoverChanged (false);
}

// Example: a description of ("modulation source", 3) dropped on parameter 12 creates connection
// 12←3, then asks the panel state to open for that pair. The connection is created first so the
// panel can find it.
void QXVModulationContainer::itemDropped (const SourceDetails& details)
{
    if (mParameter == nullptr || mModulationManager == nullptr || ! isModulationSourceDrag (details.description))
        return;

    const auto parameterIndex = _parameterIndex();
    const auto modulator = (int) details.description[1];
    mModulationManager->createModulationConnection (parameterIndex, modulator, false);
    mModulationManager->getModulationPanelState()->openModPanelFromConnectionIfPossible (parameterIndex, modulator);

    // Shift+Alt held at drop time, without Ctrl or the right button, makes the new connection
    // bipolar at once. This is the same combination the slider uses to toggle bipolar.
    const auto mods = juce::ModifierKeys::currentModifiers;
    if (mods.isShiftDown() && mods.isAltDown() && ! mods.isCtrlDown() && ! mods.isRightButtonDown())
        mModulationManager->setModulationBipolar (parameterIndex, modulator, true);

    if (mOpenMatrixOnDrop)
        _selectInMatrixAndOpen();
}

//==============================================================================
void QXVModulationContainer::parameterChanged (const juce::String&) {}

// Only this parameter's connection changes matter; the modulator index is ignored because
// _updateRenderer re-reads the current modulator.
void QXVModulationContainer::modulatorConnectionChanged (const juce::String& parameterID, int)
{
    if (mParameter != nullptr && parameterID == mParameter->getParameterID())
        _updateRenderer();
}

void QXVModulationContainer::modulatorsHighlightStateChanged()
{
    if (mParameter != nullptr)
        _updateRenderer();
}

// Requires mParameter to be non-null, which both callers check. Example: with a channel offset of
// 4 and current modulator 2, the renderer shows only if node -1's output 0 feeds channel 6 of the
// parameter's node and some modulator is selected or a default exists. A hidden renderer is still
// told to rebind.
void QXVModulationContainer::_updateRenderer()
{
    auto* highlight = mModulationManager != nullptr ? mModulationManager->getModulationHighlightState() : nullptr;
    auto* graph = QXVComponent::mProcessorInterface != nullptr ? QXVComponent::mProcessorInterface->getAudioGraphManagerInterface() : nullptr;
    if (highlight == nullptr || graph == nullptr)
        return;

    const auto& info = mParameter->getParamInfo();
    const auto current = highlight->getCurrentModulator();
    const bool visible = info.isModulatable
                         && graph->connectionExists (-1, 0, info.nodeID, info.modulationChannelOffset + current)
                         && (highlight->getSelectedModulator() >= 0 || highlight->getDefaultModulator() != -1);

    if (mRenderer != nullptr)
    {
        mRenderer->setVisible (visible);
        mRenderer->updateModulationState();
    }
}
