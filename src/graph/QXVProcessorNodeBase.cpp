#include "QXVProcessorNodeBase.h"
#include "frame/QXVProcessorInterface.h"

QXVProcessorNodeBase::QXVProcessorNodeBase (int nodeId, QXVProcessorInterface* processorInterface, const BusesProperties& buses)
    : juce::AudioProcessor (buses), QXVProcessorAccess (processorInterface), mNodeId (nodeId), mState ("QXVOrbitoneNode")
{
}

void QXVProcessorNodeBase::playbackChanged (int state) noexcept { mPendingPlaybackState = state; }

float QXVProcessorNodeBase::getCurrentBPM() { return mProcessorInterface->getLastBPM(); }
