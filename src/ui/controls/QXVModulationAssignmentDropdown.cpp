/*
 * A small rounded down-arrow that opens a popup menu on click and applies the chosen item. The mod
 * matrix item runs the optional callback and then posts OPEN_MOD_MATRIX. Any other positive id
 * selects a modulator and asks the panel state to open it for this parameter. It repaints on hover
 * only while it and all its parents are enabled, and it rebuilds the arrow path on every resize.
 */
#include "QXVModulationAssignmentDropdown.h"

#include "frame/QXVMessageManagerInterface.h"
#include "frame/QXVProcessorInterface.h"
#include "modulation/QXVModulationManager.h"
#include "ui/toolkit/QXVInterfaceDefines.h"

QXVModulationAssignmentDropdown::QXVModulationAssignmentDropdown (QXVProcessorInterface* processorInterface)
    : QXVComponent (processorInterface)
{
}

QXVModulationAssignmentDropdown::~QXVModulationAssignmentDropdown() = default;

bool QXVModulationAssignmentDropdown::_isEnabledWithParents() const
{
    // A disabled parent makes this control count as disabled even when its own flag is on.
    for (const juce::Component* c = this; c != nullptr; c = c->getParentComponent())
        if (! c->isEnabled())
            return false;
    return true;
}

void QXVModulationAssignmentDropdown::mouseEnter (const juce::MouseEvent&)
{
    if (_isEnabledWithParents())
        repaint();
}

void QXVModulationAssignmentDropdown::mouseExit (const juce::MouseEvent&)
{
    if (_isEnabledWithParents())
        repaint();
}

juce::PopupMenu QXVModulationAssignmentDropdown::buildMenu() const
{
    juce::PopupMenu menu;
    // Without a mod matrix, the menu is empty.
    if (mProcessorInterface->getModulationManager()->isModulationMatrixAvailable())
    {
        menu.addSeparator();
        menu.addItem (viewInModMatrixItem, "View in Mod Matrix");
    }
    return menu;
}

void QXVModulationAssignmentDropdown::applyMenuResult (int result)
{
    auto* modulation = mProcessorInterface->getModulationManager();
    if (result == viewInModMatrixItem)
    {
        if (mOnViewInModMatrix)
            mOnViewInModMatrix();
        mProcessorInterface->getMessageManagerInterface()->postMessage ("OPEN_MOD_MATRIX", {}, {}, {}, {});
    }
    else if (result >= 1)
    {
        // Items of the form modulator index + 1.
        modulation->getModulationHighlightState()->setSelectedModulator (result - 1);
        modulation->getModulationPanelState()->openModPanelFromConnectionIfPossible (mParameterIndex, result - 1);
    }
    // Result 0, a dismissed menu, still reaches this repaint.
    repaint();
}

void QXVModulationAssignmentDropdown::mouseDown (const juce::MouseEvent&)
{
    // The menu is asynchronous, so the callback first checks that the dropdown still exists.
    juce::Component::SafePointer<QXVModulationAssignmentDropdown> safeThis (this);
    buildMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                               [safeThis] (int result)
                               {
                                   if (safeThis != nullptr)
                                       safeThis->applyMenuResult (result);
                               });
}

void QXVModulationAssignmentDropdown::resized()
{
    mArrowPath.clear();
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    // Everything scales with the width: a 12 by 12 box gives inset 2, a triangle at (2,2), (10,2),
    // (6,8) and a corner radius of 1.6.
    const auto inset = w / 6.0f;
    const auto mw = juce::jmax (w - 2.0f * inset, 0.0f);
    const auto mh = juce::jmax (h - 2.0f * inset, 0.0f);
    juce::Path triangle;
    triangle.addTriangle (inset, inset, inset + mw, inset, inset + mw / 2.0f, inset + mh - 2.0f);
    mArrowPath = triangle.createPathWithRoundedCorners (mw / 5.0f);
}

void QXVModulationAssignmentDropdown::paint (juce::Graphics& g)
{
    const auto enabled = _isEnabledWithParents();
    auto colour = enabled && isMouseOver() ? QXVInterfaceDefines::Colors::MONO_500 : QXVInterfaceDefines::Colors::MONO_300;
    // A disabled arrow uses alpha 0xbf out of 255.
    if (! enabled)
        colour = colour.withAlpha ((juce::uint8) 0xbf);
    // The path stays empty until the first resize, so nothing is drawn before that.
    if (! mArrowPath.isEmpty())
    {
        g.setColour (colour);
        g.fillPath (mArrowPath);
    }
}
