#include "QXVSessionInfo.h"

QXVSessionInfo::QXVSessionInfo (QXVProcessorInterface* processorInterface) : QXVProcessorAccess (processorInterface) {}
void QXVSessionInfo::_setDefaultValues() {}
bool QXVSessionInfo::isParameterLocked (const juce::String& parameterId) const
{
    return mTree.getProperty ("PARAM_LOCK_" + parameterId, false);
}
