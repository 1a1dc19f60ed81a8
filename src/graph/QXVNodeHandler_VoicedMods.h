#pragma once

#include <functional>
#include <list>
#include <vector>

class QXVProcessorNodeBase;

// The per-voice counterpart of the parameter handler. This effect has no voices: the handler only
// exists so that every node base has one, and nothing reads or changes it after construction.
class QXVNodeHandler_VoicedMods
{
public:
    explicit QXVNodeHandler_VoicedMods (QXVProcessorNodeBase* node) : mNode (node) {}
    virtual ~QXVNodeHandler_VoicedMods() = default;

    QXVProcessorNodeBase* getNode() const noexcept { return mNode; }

private:
    // Per-voice state, kept at its initial values: with no voices, nothing reads it.
    std::function<void (int)> mVoiceStarted, mVoiceStopped, mVoiceStolen, mVoiceReset, mVoiceParametersInit,
        mVoiceParametersProcess, mVoiceReleased;
    [[maybe_unused]] int mNumVoices = 0;
    std::vector<float> mVoiceValues, mVoiceOffsets, mVoiceTargets, mVoiceSteps;
    std::vector<bool> mVoiceActive;
    std::list<int> mVoiceOrder;
    [[maybe_unused]] int mLastVoice = 0;
    QXVProcessorNodeBase* mNode = nullptr;
    [[maybe_unused]] bool mIsActive = false;
    [[maybe_unused]] float mLastNote = -10000.0f;
};
