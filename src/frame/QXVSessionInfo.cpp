#include "QXVSessionInfo.h"

QXVSessionInfo::QXVSessionInfo (QXVProcessorInterface* processorInterface) : QXVProcessorAccess (processorInterface)
{
    mTree.addListener (this);
}

QXVSessionInfo::~QXVSessionInfo() { mTree.removeListener (this); }

void QXVSessionInfo::_setDefaultValues() {}

bool QXVSessionInfo::isParameterLocked (const juce::String& parameterId) const
{
    return mTree.getProperty ("PARAM_LOCK_" + parameterId, false);
}

void QXVSessionInfo::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    if (property == juce::Identifier ("GLOBAL_BPM_SCALAR"))
        mGlobalBPMScalar = (float) (double) mTree.getProperty (property, 1.0);
}
