#pragma once

#include "frame/QXVProcessorAccess.h"
#include "frame/QXVSafeListenerList.h"

// Which modulator the modulation controls show as selected and which as highlighted, shared by every
// knob, ring and slider so they agree without knowing each other. Message thread.
class QXVModulationHighlightState : public QXVProcessorAccess
{
public:
    class Listener : public QXVProcessorAccess
    {
    public:
        // Joins the highlight state of the processor's modulation manager, once.
        explicit Listener (QXVProcessorInterface* processorInterface);
        virtual ~Listener();
        virtual void modulatorsHighlightStateChanged() = 0;

        JUCE_DECLARE_NON_COPYABLE (Listener)
    };

    explicit QXVModulationHighlightState (QXVProcessorInterface* processorInterface) : QXVProcessorAccess (processorInterface) {}

    void setSelectedModulator (int modulatorIndex);
    // Clears the highlight whichever modulator asks.
    void unhighlightModulator (int modulatorIndex);
    // Forgets a modulator that lost its connection; listeners hear of it even when nothing changed.
    void sanitizeModulationHighlightState (int modulatorIndex);
    void resetToDefaultHighlight();

    int getHighlightedModulator() const noexcept { return mHighlightedModulator; }
    int getSelectedModulator() const noexcept { return mSelectedModulator; }
    int getDefaultModulator() const noexcept { return mDefaultModulator; }
    // The selected modulator, or the default one while none is selected.
    int getCurrentModulator() const noexcept { return mSelectedModulator >= 0 ? mSelectedModulator : mDefaultModulator; }

    QXVSafeListenerList<Listener>& getListeners() noexcept { return mListeners; }

private:
    void _notify();

    int mHighlightedModulator = -1;
    int mSelectedModulator = -1;
    int mDefaultModulator = -1;
    QXVSafeListenerList<Listener> mListeners;
};
