/*
 * Binds each cached switch of the effect node to its property in the node state, writing the
 * default value into the tree first so that every property exists there.
 */
#include "QXVLivePropertyCache.h"

#include "graph/QXVOrbitoneNodeDefines.h"

namespace QXVOrbitoneNodeInfo
{
namespace
{
template <typename Cached, typename Value>
void writeDefaultAndBind (juce::ValueTree& nodeState, Cached& cached, const juce::Identifier& property, Value defaultValue)
{
    // setProperty replaces any value already stored under this identifier, so after this call each
    // property holds its default until the next write.
    nodeState.setProperty (property, defaultValue, nullptr);
    cached.referTo (nodeState, property, nullptr, defaultValue);
}
} // namespace

void LivePropertyCache::initUserDefinedProperties (juce::ValueTree& nodeState)
{
    if (! nodeState.isValid())
        return;

    writeDefaultAndBind (nodeState, mShiftMode, ShiftModePropertyIdentifier, 0);
    writeDefaultAndBind (nodeState, mMidSideActive, MidSideActivePropertyIdentifier, false);
    writeDefaultAndBind (nodeState, mFMSource, FMSourcePropertyIdentifier, 0);
    writeDefaultAndBind (nodeState, mLeftInvertActive, LeftInvertActivePropertyIdentifier, false);
    writeDefaultAndBind (nodeState, mRightInvertActive, RightInvertActivePropertyIdentifier, false);
    writeDefaultAndBind (nodeState, mSoftSyncActive, SoftSyncActivePropertyIdentifier, false);
    writeDefaultAndBind (nodeState, mCrossFeedbackActive, CrossFeedbackActivePropertyIdentifier, false);
    writeDefaultAndBind (nodeState, mModBypassActive, ModBypassActivePropertyIdentifier, false);
    writeDefaultAndBind (nodeState, mStereoRandomizeActive, StereoRandomizeActivePropertyIdentifier, false);
    // mInputSendMode is a bool cache, so its default is false, where the integer modes use 0.
    writeDefaultAndBind (nodeState, mInputSendMode, InputSendModePropertyIdentifier, false);
    writeDefaultAndBind (nodeState, mOutputLimiterMode, OutputLimiterModePropertyIdentifier, 0);
}
} // namespace QXVOrbitoneNodeInfo
