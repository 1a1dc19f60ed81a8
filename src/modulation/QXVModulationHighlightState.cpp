/*
 * Tracks which modulator is highlighted and which is selected, with -1 for none, and notifies the
 * registered listeners after each change. Listeners join the state owned by the processor's
 * modulation manager when they are built, and leave it when they are destroyed.
 */
#include "QXVModulationHighlightState.h"

#include "QXVModulationManager.h"
#include "frame/QXVProcessorInterface.h"

QXVModulationHighlightState::Listener::Listener (QXVProcessorInterface* processorInterface) : QXVProcessorAccess (processorInterface)
{
    // A listener built while the processor has no modulation manager is never registered and gets
    // no notifications.
    if (auto* manager = processorInterface->getModulationManager())
        manager->getModulationHighlightState()->getListeners().add (this);
}

QXVModulationHighlightState::Listener::~Listener()
{
    if (auto* manager = getProcessorInterface()->getModulationManager())
        manager->getModulationHighlightState()->getListeners().remove (this);
}

void QXVModulationHighlightState::setSelectedModulator (int modulatorIndex)
{
    // Selecting also highlights, so the call is skipped only when both indices already match. For
    // example, selecting 3 while 3 is selected but its highlight was cleared restores the
    // highlight and notifies.
    if (mHighlightedModulator == modulatorIndex && mSelectedModulator == modulatorIndex)
        return;

    mHighlightedModulator = modulatorIndex;
    mSelectedModulator = modulatorIndex;
    _notify();
}

void QXVModulationHighlightState::unhighlightModulator (int)
{
    mHighlightedModulator = -1;
    _notify();
}

void QXVModulationHighlightState::sanitizeModulationHighlightState (int modulatorIndex)
{
    if (mHighlightedModulator == modulatorIndex)
        mHighlightedModulator = -1;
    _notify();
}

void QXVModulationHighlightState::resetToDefaultHighlight()
{
    mHighlightedModulator = -1;
    _notify();
}

void QXVModulationHighlightState::_notify()
{
    mListeners.callExcludingOnMessageThread (nullptr, [] (Listener& listener) { listener.modulatorsHighlightStateChanged(); });
}
