/*
 * Holds the modulation matrix's current selection and where its control was drawn, so that the
 * matrix view can place itself beside it. The two setters in the .cpp file are the only writers,
 * and every change is announced through the listener list.
 */
#pragma once

#include "frame/QXVProcessorAccess.h"
#include "frame/QXVSafeListenerList.h"

#include <juce_graphics/juce_graphics.h>

// The modulator or parameter selected for the modulation matrix, with where its control sits in
// the editor. Selecting one clears the other. Message thread.
class QXVModulationMatrixState : public QXVProcessorAccess
{
public:
    // Unlike the highlight and manager listeners, this one does not register itself. Callers add
    // it through getListeners().
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void selectedModulatorChanged() = 0;
        virtual void selectedParameterChanged() = 0;
    };

    explicit QXVModulationMatrixState (QXVProcessorInterface* processorInterface) : QXVProcessorAccess (processorInterface) {}

    void setSelectedModulator (int modulatorIndex, const juce::Rectangle<float>& bounds, const juce::Path& outline);
    void setSelectedParameter (int parameterIndex, const juce::Rectangle<float>& bounds, const juce::Rectangle<float>& anchor);

    bool isSelectionFlagSet() const noexcept { return mSelectionFlag; }
    int getSelectedModulator() const noexcept { return mSelectedModulator; }
    int getSelectedParameter() const noexcept { return mSelectedParameter; }
    const juce::Rectangle<float>& getSelectedBounds() const noexcept { return mSelectedBounds; }
    const juce::Path& getModulatorOutline() const noexcept { return mModulatorOutline; }
    const juce::Rectangle<float>& getParameterAnchor() const noexcept { return mParameterAnchor; }

    QXVSafeListenerList<Listener>& getListeners() noexcept { return mListeners; }

private:
    // True for zero or negative width or height. This lets a repeated selection refresh its
    // geometry instead of being ignored.
    bool _hasNoSelectedArea() const noexcept { return mSelectedBounds.getWidth() <= 0.0f || mSelectedBounds.getHeight() <= 0.0f; }

    // Only lowered here, whenever a non-negative modulator or parameter index is selected.
    bool mSelectionFlag = false;
    int mSelectedModulator = -1;
    int mSelectedParameter = -1;
    juce::Rectangle<float> mSelectedBounds;
    // Empty while a parameter is selected, because parameter selection clears it.
    juce::Path mModulatorOutline;
    // Written only when a parameter is selected. Its height follows the selected bounds, never
    // below 0.
    juce::Rectangle<float> mParameterAnchor;
    QXVSafeListenerList<Listener> mListeners;
};
