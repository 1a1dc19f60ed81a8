#include "QXVSessionInfo.h"

#include "QXVStoredNumber.h"

#include <cmath>

QXVSessionInfo::QXVSessionInfo (QXVProcessorInterface* processorInterface) : QXVProcessorAccess (processorInterface)
{
    mSessionTree.addListener (this);
    _setDefaultValues();
}

QXVSessionInfo::~QXVSessionInfo() { mSessionTree.removeListener (this); }

void QXVSessionInfo::_setDefaultValues()
{
    using namespace QXVSessionInfoDefines;

    if (! mSessionTree.hasProperty (GlobalBPMScalar))
        mSessionTree.setProperty (GlobalBPMScalar, 1.0, nullptr);
    if (! mSessionTree.hasProperty (BROWSER_SORT_TYPE_PROP))
        mSessionTree.setProperty (BROWSER_SORT_TYPE_PROP, (int) QXVBrowserSortType::Recent, nullptr);
    if (! mSessionTree.hasProperty (IsNewSession))
        mSessionTree.setProperty (IsNewSession, true, nullptr);
    if (! mSessionTree.hasProperty (SessionID))
        mSessionTree.setProperty (SessionID, juce::Uuid().toString(), nullptr);

    _updateGlobalBPMScalar();
}

bool QXVSessionInfo::isParameterLocked (const juce::String& parameterId) const
{
    return mSessionTree.getProperty (QXVSessionInfoDefines::PARAM_LOCK_PREFIX + parameterId, false);
}

juce::ValueTree QXVSessionInfo::_getLockedPropertiesChild (int nodeId)
{
    return mSessionTree.getOrCreateChildWithName (QXVSessionInfoDefines::LOCKED_PROPS_PREFIX + juce::String (nodeId), nullptr);
}

void QXVSessionInfo::setPropertyLocked (int nodeId, const juce::Identifier& property, bool locked)
{
    auto child = _getLockedPropertiesChild (nodeId);
    if (locked)
        child.setProperty (property, true, nullptr);
    else
        child.removeProperty (property, nullptr);
}

bool QXVSessionInfo::isPropertyLocked (int nodeId, const juce::Identifier& property)
{
    return _getLockedPropertiesChild (nodeId).getProperty (property, false);
}

void QXVSessionInfo::clearNewSessionFlag() { mSessionTree.setProperty (QXVSessionInfoDefines::IsNewSession, false, nullptr); }

void QXVSessionInfo::_updateGlobalBPMScalar()
{
    // Restored trees hold the value as text; var reads it back as a number. A damaged value (text that
    // is no number, zero, negative) would stall or reverse every tempo-synced time, so it reads as 1.
    // The test is made on the float kept: 1e300 is a finite double but no float.
    const auto scalar = (float) QXVStoredNumber::fromVar (mSessionTree.getProperty (QXVSessionInfoDefines::GlobalBPMScalar, 1.0)).value_or (1.0);
    mGlobalBPMScalar.store (std::isfinite (scalar) && scalar > 0.0f ? scalar : 1.0f, std::memory_order_relaxed);
}

void QXVSessionInfo::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree == mSessionTree && property == QXVSessionInfoDefines::GlobalBPMScalar)
        _updateGlobalBPMScalar();
}

void QXVSessionInfo::valueTreeRedirected (juce::ValueTree&) { _updateGlobalBPMScalar(); }
