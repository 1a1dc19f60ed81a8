#include "QXVThreadPoolManager.h"
#include "QXVThreadPoolJobBase.h"

QXVThreadPoolManager::QXVThreadPoolManager (QXVProcessorInterface* processorInterface) : QXVProcessorAccess (processorInterface) {}
void QXVThreadPoolManager::processJob (std::shared_ptr<QXVThreadPoolJobBase> job, juce::String, juce::String) { mJobs.push_back (std::move (job)); }
void QXVThreadPoolManager::stopAllJobs() { mJobs.clear(); }
