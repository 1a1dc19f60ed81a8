#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

class QXVComponent;
class QXVProcessorInterface;
class QXVProcessorNodeBase;

// Per-frame level ballistics over the peaks a graph node publishes: the peak is averaged, converted to
// decibels, rises quickly and falls at a limited rate (a fast and a slow level), and a clip flash fades over
// one second after the peak reaches the clip threshold. Runs on the message thread, one step per frame; the
// node's levels are atomics written by the audio thread, read here without a lock and without touching the
// node's level map.
class QXVMeterBallistics
{
public:
    QXVMeterBallistics (QXVProcessorInterface* processorInterface, QXVComponent* owner);

    // Binds the levels of one key per channel. Keys the node does not publish read as silence.
    void setNodeCache (QXVProcessorNodeBase* node, const juce::String& leftKey, const juce::String& rightKey);

    // One step; the frame interval of the machine-wide settings is the step's time.
    void updateLevels();

    // Empties the meter (owners call it while they are not showing).
    void reset();

    QXVProcessorInterface* mProcessorInterface = nullptr;
    float mFloorDb = -60.0f;
    float mCeilingDb = 0.0f;
    float mClipThreshold = 1.0f;
    float mFastLevelDb[2]{ -60.0f, -60.0f };
    float mSlowLevelDb[2]{ -60.0f, -60.0f };
    float mAveragedPeak[2]{ 0.0f, 0.0f };
    float mClipFlash[2]{ 0.0f, 0.0f };
    float mTimeSinceClip[2]{ 1.0f, 1.0f };
    juce::StringArray mLeftKeys;
    juce::StringArray mRightKeys;
    QXVProcessorNodeBase* mNode = nullptr;
    QXVComponent* mOwner = nullptr;
    bool mHasChanged = true;

    static constexpr float fastFallDbPerSecond = 90.0f;
    static constexpr float slowFallDbPerSecond = 45.0f;

private:
    using LevelSources = juce::Array<const std::atomic<float>*>;

    float _getFrameIntervalSeconds() const;
    float _readPeak (const LevelSources& sources) const;
    void _stepChannel (int channel, float peak, float dt);

    // The node's level entries, looked up once when bound.
    LevelSources mLeftSources;
    LevelSources mRightSources;
};
