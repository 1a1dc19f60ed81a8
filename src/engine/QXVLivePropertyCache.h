#pragma once

#include "QXVAtomicWrapper.h"
#include "QXVReadOnlyCachedValue.h"

namespace QXVOrbitoneNodeInfo
{
using CachedInt = QXVReadOnlyCachedValue<QXVAtomicWrapper<int>>;
using CachedBool = QXVReadOnlyCachedValue<QXVAtomicWrapper<bool>>;

// The effect node's switches and modes as the audio thread sees them: one cached value per user
// property of the node state, updated inside every write to the tree and read with one relaxed
// load each, without a lock, a tree search or a var conversion.
struct LivePropertyCache
{
    CachedInt mShiftMode;
    CachedBool mMidSideActive;
    CachedInt mFMSource;
    CachedBool mLeftInvertActive;
    CachedBool mRightInvertActive;
    CachedBool mSoftSyncActive;
    CachedBool mCrossFeedbackActive;
    CachedBool mModBypassActive;
    CachedBool mStereoRandomizeActive;
    CachedBool mInputSendMode;
    CachedInt mOutputLimiterMode;

    // Message thread: writes every user property's default into the state (listeners hear only of
    // values that change) and binds each member to its property. An invalid state is not written
    // and leaves the members unbound.
    void initUserDefinedProperties (juce::ValueTree& nodeState);
};
} // namespace QXVOrbitoneNodeInfo
