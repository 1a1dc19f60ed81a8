/*
 * Builds and runs the options menu for one parameter control. The constructor picks items from the
 * control's parameter and flags, showAt opens the menu asynchronously at the click, and
 * applyChoice acts on the chosen item id. Between opening and choosing, the control and its
 * component may be destroyed, so the callback checks both through safe pointers before acting.
 * Reset writes through the control's gesture write, and toggling the lock stores the state in the
 * session value tree and notifies the parameter.
 */
#include "QXVParameterOptionsPopupMenu.h"

#include "QXVComponent.h"
#include "QXVParameterControlBase.h"
#include "frame/QXVMessageManagerInterface.h"
#include "frame/QXVProcessorInterface.h"
#include "frame/QXVSessionInfo.h"
#include "frame/QXVSharedDefines.h"
#include "modulation/QXVModulationManager.h"
#include "parameters/QXVParameterManagerInterface.h"

namespace
{
// Maps a parameter index to its string ID, giving an empty string for an index outside the table.
juce::String parameterIdString (int parameterIndex)
{
    const auto& ids = QXVParameters::StringID;
    return juce::isPositiveAndBelow (parameterIndex, ids.size()) ? ids[parameterIndex] : juce::String();
}
} // namespace

QXVParameterOptionsPopupMenu::QXVParameterOptionsPopupMenu (QXVParameterControlBase* control, bool allowModMatrixItem)
    : mParameterIndex (control->mParameterIndex), mControl (control)
{
    auto* processor = control->mProcessorInterface;
    // Only a bound parameter marked modulatable gets the matrix item; an unbound control never
    // does.
    const auto modulatable = control->mParameter != nullptr && control->mParameter->getParamInfo().isModulatable;

    if (allowModMatrixItem && modulatable)
    {
        auto* modulation = processor->getModulationManager();
        if (modulation != nullptr && modulation->isModulationMatrixAvailable())
            mMenu.addItem (ViewInModMatrixItem, "View in Mod Matrix");
        // JUCE drops a separator that would stand first.
        mMenu.addSeparator();
    }

    mMenu.addItem (ResetItem, "Reset");

    // The lock label shows the state when the menu is built: it reads Unlock when the session
    // already locks this ID.
    if (control->mShowLockOption)
    {
        auto* session = processor->getSessionInfo();
        const auto locked = session != nullptr && session->isParameterLocked (parameterIdString (mParameterIndex));
        mMenu.addItem (LockItem, locked ? "Unlock" : "Lock");
    }
}

void QXVParameterOptionsPopupMenu::showAt (QXVComponent* component, const juce::MouseEvent& event)
{
    if (component == nullptr)
        return;

    // A zero-size anchor at the pointer, inside the component, for the menu to open at; it lives
    // until the menu closes.
    auto anchor = std::make_shared<juce::Component>();
    // The event is converted into the component's coordinates because the anchor is placed as the
    // component's child.
    const auto position = event.getEventRelativeTo (component).getPosition();
    anchor->setBounds (position.x, position.y, 0, 0);
    component->addChildComponent (*anchor);

    juce::Component::SafePointer<QXVComponent> safeComponent (component);
    // A control that is not itself a Component is watched through the enclosing component instead,
    // so the callback still has a pointer to test.
    auto* controlComponent = dynamic_cast<juce::Component*> (mControl);
    juce::Component::SafePointer<juce::Component> safeControl (controlComponent != nullptr ? controlComponent : component);
    auto* control = mControl;

    // The lambda captures nothing of this object, which lives on the caller's stack and is gone
    // when the choice arrives. The shared pointer keeps the anchor alive until the callback has
    // run.
    mMenu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (anchor.get()),
                         [anchor, safeComponent, safeControl, control] (int choice)
                         {
                             // The anchor is detached for every outcome, dismissal included, and
                             // before the liveness check, so it never stays behind in the
                             // component.
                             if (auto* parent = anchor->getParentComponent())
                                 parent->removeChildComponent (anchor.get());
                             if (safeComponent == nullptr || safeControl == nullptr)
                                 return;
                             applyChoice (choice, *control, *safeComponent);
                         });
}

void QXVParameterOptionsPopupMenu::applyChoice (int choice, QXVParameterControlBase& control, QXVComponent& component)
{
    auto* processor = control.mProcessorInterface;
    const auto parameterIndex = control.mParameterIndex;

    switch (choice)
    {
        case ViewInModMatrixItem:
        {
            auto* modulation = processor->getModulationManager();
            // A component that selects its own areas in the matrix handles the selection itself.
            // Otherwise the parameter is selected with the component's bounds relative to the
            // editor.
            if (! component.selectOwnAreasInModMatrix())
            {
                const auto area = component.getBoundsRelativeToEditor();
                modulation->getModulationMatrixState()->setSelectedParameter (parameterIndex, area, area);
            }
            processor->getMessageManagerInterface()->postMessage ("OPEN_MOD_MATRIX", {}, {}, {}, {});
            break;
        }

        case ResetItem:
            // An unbound control ignores Reset. The default goes through writeParameterAsGesture,
            // so a default equal to the current value sends nothing to the host.
            if (control.mIsConnected && control.mParameter != nullptr)
                control.writeParameterAsGesture (control.mParameter->getDefaultValue());
            break;

        case LockItem:
        {
            auto* session = processor->getSessionInfo();
            const auto id = parameterIdString (parameterIndex);
            // The stored flag is the negation of the current lock state, so each choice toggles
            // it. The key is the lock prefix followed by the parameter's string ID.
            const auto locked = session->isParameterLocked (id);
            session->getValueTree().setProperty (QXVSessionInfoDefines::PARAM_LOCK_PREFIX + id, ! locked, nullptr);
            // The parameter is looked up by string ID and, when found, announces the lock change
            // to its listeners.
            if (auto* parameter = processor->getParameterManagerInterface()->getParameterForIdString (id))
                parameter->sendLockStateChangedMessage();
            component.repaint();
            // Only the direct children are repainted along with the component; deeper descendants
            // are not.
            for (auto* child : component.getChildren())
                child->repaint();
            break;
        }

        default:
            break;
    }
}
