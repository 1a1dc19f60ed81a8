/*
 * Keeps a single selection for the modulation matrix, either a modulator or a parameter, with -1
 * meaning none. It also stores the screen bounds of the selected control, plus an outline for a
 * modulator or an anchor rectangle for a parameter. Selecting one kind with a non-negative index
 * deselects the other kind and notifies for that first, then updates and notifies for the new
 * selection.
 */
#include "QXVModulationMatrixState.h"

void QXVModulationMatrixState::setSelectedModulator (int modulatorIndex, const juce::Rectangle<float>& bounds, const juce::Path& outline)
{
    // A negative index leaves any selected parameter in place and only replaces the modulator
    // fields.
    if (modulatorIndex >= 0)
    {
        mSelectionFlag = false;
        if (mSelectedParameter >= 0)
        {
            mSelectedParameter = -1;
            mListeners.callExcludingOnMessageThread (nullptr, [] (Listener& listener) { listener.selectedParameterChanged(); });
        }
    }

    // Reselecting the same modulator is ignored only while the stored bounds have area. With
    // zero-size bounds, the new bounds and outline are always taken and listeners are notified
    // again.
    if (modulatorIndex == mSelectedModulator && ! _hasNoSelectedArea())
        return;

    mSelectedModulator = modulatorIndex;
    mSelectedBounds = bounds;
    mModulatorOutline = outline;
    mListeners.callExcludingOnMessageThread (nullptr, [] (Listener& listener) { listener.selectedModulatorChanged(); });
}

void QXVModulationMatrixState::setSelectedParameter (int parameterIndex, const juce::Rectangle<float>& bounds,
                                                     const juce::Rectangle<float>& anchor)
{
    if (parameterIndex >= 0)
    {
        mSelectionFlag = false;
        if (mSelectedModulator >= 0)
        {
            mSelectedModulator = -1;
            mListeners.callExcludingOnMessageThread (nullptr, [] (Listener& listener) { listener.selectedModulatorChanged(); });
        }
    }

    if (parameterIndex == mSelectedParameter && ! _hasNoSelectedArea())
        return;

    mSelectedParameter = parameterIndex;
    mSelectedBounds = bounds;
    // The anchor keeps its horizontal place and takes the control's vertical extent.
    mParameterAnchor = { anchor.getX(), bounds.getY(), anchor.getWidth(), juce::jmax (0.0f, bounds.getHeight()) };
    // A selected parameter has no modulator outline, so a stale outline cannot be drawn beside it.
    mModulatorOutline.clear();
    mListeners.callExcludingOnMessageThread (nullptr, [] (Listener& listener) { listener.selectedParameterChanged(); });
}
