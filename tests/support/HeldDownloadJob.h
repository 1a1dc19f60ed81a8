#pragma once

#include "online/QXVDownloadUpdateJob.h"

#include <juce_core/juce_core.h>

namespace orbitone::test
{
// An installer download that stays queued or running until the test releases it.
class HeldDownloadJob : public QXVDownloadUpdateJob
{
public:
    explicit HeldDownloadJob (QXVProcessorInterface* processor) : QXVDownloadUpdateJob (processor, "9.9.9", false) {}

    JobStatus runJob() override
    {
        started.signal();
        release.wait (10000);
        return jobHasFinished;
    }

    juce::WaitableEvent started, release;
};
} // namespace orbitone::test
