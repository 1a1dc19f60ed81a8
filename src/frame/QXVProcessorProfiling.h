#pragma once

#include <atomic>

// Stand-in: processing-load measurement, switched off.
class QXVProcessorProfiling
{
public:
    void setActive (bool active) noexcept { mActive = active; }
    bool isActive() const noexcept { return mActive; }
    float getLoad() const noexcept { return mActive ? mLoad.load() : 0.0f; }

private:
    std::atomic<bool> mActive { false };
    std::atomic<float> mLoad { 0.0f };
};
