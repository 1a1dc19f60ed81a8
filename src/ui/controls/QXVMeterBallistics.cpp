/*
 * Steps two channels of meter ballistics once per frame. updateLevels reads the peaks of the bound
 * sources and uses the frame interval as the step time. For each channel it either latches a clip,
 * or averages the peak, converts it to decibels and moves the fast and slow levels toward it.
 * Nothing is stepped until setNodeCache has bound a node, and mHasChanged is raised whenever a
 * shown value moves.
 */
#include "QXVMeterBallistics.h"
#include "frame/QXVGlobalInfoInterface.h"
#include "frame/QXVProcessorInterface.h"
#include "graph/QXVProcessorNodeBase.h"
#include "ui/toolkit/QXVComponent.h"

#include <cmath>

namespace
{
// A flash this close to 0 is the rounding of the accumulated frame times, not a visible red.
constexpr float flashRoundingFloor = 1.0e-4f;
} // namespace

QXVMeterBallistics::QXVMeterBallistics (QXVProcessorInterface* processorInterface, QXVComponent* owner) :
    mProcessorInterface (processorInterface),
    mOwner (owner)
{
}

void QXVMeterBallistics::setNodeCache (QXVProcessorNodeBase* node, const juce::String& leftKey, const juce::String& rightKey)
{
    mLeftKeys = { leftKey };
    mRightKeys = { rightKey };
    mNode = node;

    // find, never operator[]: the map belongs to the node and must not grow while audio runs.
    const auto resolve = [node] (const juce::StringArray& keys)
    {
        LevelSources sources;
        if (node != nullptr)
            for (const auto& key : keys)
                if (const auto entry = node->mMeterValues.find (key); entry != node->mMeterValues.end())
                    sources.add (&entry->second);
        return sources;
    };
    mLeftSources = resolve (mLeftKeys);
    mRightSources = resolve (mRightKeys);
}

void QXVMeterBallistics::reset()
{
    for (int c = 0; c < 2; ++c)
    {
        mFastLevelDb[c] = mFloorDb;
        mSlowLevelDb[c] = mFloorDb;
        mAveragedPeak[c] = 0.0f;
        mClipFlash[c] = 0.0f;
        // A time of one second marks that no flash is running.
        mTimeSinceClip[c] = 1.0f;
    }
    mHasChanged = true;
}

float QXVMeterBallistics::_getFrameIntervalSeconds() const
{
    // The owner's processor is preferred; otherwise the one given at construction is used.
    auto* processor = mOwner != nullptr ? mOwner->getProcessorInterface() : mProcessorInterface;
    auto* globalInfo = processor != nullptr ? processor->getGlobalInfo() : nullptr;
    const double milliseconds = globalInfo != nullptr ? globalInfo->getFrameRateIntervalMilliseconds() : 1000.0 / 60.0;
    return (float) (milliseconds / 1000.0);
}

float QXVMeterBallistics::_readPeak (const LevelSources& sources) const
{
    float peak = 0.0f;
    for (const auto* source : sources)
        peak = std::max (peak, source->load (std::memory_order_relaxed));
    return peak;
}

void QXVMeterBallistics::updateLevels()
{
    // An unbound meter keeps its levels unchanged.
    if (mNode == nullptr)
        return;

    const float dt = _getFrameIntervalSeconds();
    _stepChannel (0, _readPeak (mLeftSources), dt);
    _stepChannel (1, _readPeak (mRightSources), dt);
}

void QXVMeterBallistics::_stepChannel (int c, float peak, float dt)
{
    // A clip pins both levels at the ceiling, relights the flash and returns before averaging, so
    // mAveragedPeak keeps its previous value.
    if (peak >= mClipThreshold)
    {
        mClipFlash[c] = 1.0f;
        mTimeSinceClip[c] = dt;
        mFastLevelDb[c] = mCeilingDb;
        mSlowLevelDb[c] = mCeilingDb;
        mHasChanged = true;
        return;
    }

    if (mTimeSinceClip[c] < 1.0f)
    {
        // The flash fades linearly over one second; at 60 fps the frames after a clip show about
        // 0.98, 0.97 and so on.
        const float flash = juce::jlimit (0.0f, 1.0f, 1.0f - mTimeSinceClip[c]);
        mClipFlash[c] = flash < flashRoundingFloor ? 0.0f : flash;
        mTimeSinceClip[c] += dt;
        mHasChanged = true;
    }
    else if (mClipFlash[c] != 0.0f)
    {
        // The second has passed: the flash goes out instead of keeping its last faint step.
        mClipFlash[c] = 0.0f;
        mHasChanged = true;
    }

    // A two-frame average: a previous 0.5 and a new 0.1 give 0.3, about -10.5 dB.
    mAveragedPeak[c] = (peak + mAveragedPeak[c]) * 0.5f;
    // An average of zero or below, or anything under the floor, reads as the floor.
    const float level = mAveragedPeak[c] > 0.0f ? std::max (20.0f * std::log10 (mAveragedPeak[c]), mFloorDb) : mFloorDb;

    const auto follow = [this, level, dt] (float current, float fallPerSecond)
    {
        // A rise covers half the gap each frame. A fall also takes half the gap, but no more than
        // fallPerSecond times dt. At 60 fps from -10 toward -60, the candidate -35 is limited to
        // -11.5 for the fast level and -10.75 for the slow one.
        float candidate = (level + current) * 0.5f;
        if (candidate < current)
            candidate = std::max (current - fallPerSecond * dt, candidate);
        return candidate < mFloorDb ? mFloorDb : std::min (candidate, mCeilingDb);
    };
    const float fast = follow (mFastLevelDb[c], fastFallDbPerSecond);
    const float slow = follow (mSlowLevelDb[c], slowFallDbPerSecond);

    // mHasChanged is set here only when a level really moves.
    if (fast != mFastLevelDb[c] || slow != mSlowLevelDb[c])
    {
        mFastLevelDb[c] = fast;
        mSlowLevelDb[c] = slow;
        mHasChanged = true;
    }
}
