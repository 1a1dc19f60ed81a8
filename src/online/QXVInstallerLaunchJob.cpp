/*
 * Runs on the local-file pool after "Continue". It examines the installer again against the
 * expected hash, then asks the desktop to open it. examineInstaller gets a stop callback tied to
 * shouldExit, so closing the instance cuts the read short and the job returns without touching any
 * card. Every failure goes through _fail, which takes the progress card away and brings the
 * download card back with a message.
 */
#include "QXVInstallerLaunchJob.h"

#include "QXVActionableIssueManagerInterface.h"
#include "QXVCheckForUpdateJob.h"
#include "QXVUpdateCardHelpers.h"
#include "frame/QXVLoggerStream.h"
#include "frame/QXVProcessorInterface.h"
#include "platform/QXVDesktopActions.h"

QXVInstallerLaunchJob::QXVInstallerLaunchJob (QXVProcessorInterface* processorInterface, juce::File installer, juce::String version, bool forced,
                                              juce::String expectedSha256, std::shared_ptr<const QXVIssues::IssueBase> progressCard)
    : QXVThreadPoolJobBase ("Installer Launch Job", QXVThreadPoolType::LocalFileManipulation),
      QXVProcessorAccess (processorInterface),
      mInstaller (std::move (installer)),
      mVersion (std::move (version)),
      mForced (forced),
      mExpectedSha256 (std::move (expectedSha256)),
      mProgressCard (std::move (progressCard))
{
}

QXVThreadPoolJobBase::JobStatus QXVInstallerLaunchJob::runJob()
{
    auto* processor = getProcessorInterface();
    using InstallerState = QXVCheckForUpdateJob::InstallerState;
    // The click looked at the file; it may have been swapped or altered since.
    const auto state = QXVCheckForUpdateJob::examineInstaller (processor, mInstaller, mExpectedSha256, " before opening it",
                                                              [this] { return shouldExit(); });
    // Stopped means the job was asked to exit: no card is changed and nothing is opened.
    if (state == InstallerState::Stopped)
        return jobHasFinished;
    // Any state other than InPlace counts as unusable, whatever its cause.
    if (state != InstallerState::InPlace)
    {
        processor->getLogStream() << logError << "installer " << mInstaller.getFullPathName() << " not opened: it is missing or damaged";
        _fail (QXVUpdateCardHelpers::installerUnusableText());
        return jobHasFinished;
    }

    // The last look before anything starts: the instance may be closing.
    if (shouldExit())
        return jobHasFinished;
    // A successful open leaves the progress card in place and the job just ends.
    if (! QXVDesktopActions::get().openFile (mInstaller))
    {
        processor->getLogStream() << logError << "installer " << mInstaller.getFullPathName() << " could not be opened";
        _fail (QXVUpdateCardHelpers::launchFailedText());
    }
    return jobHasFinished;
}

void QXVInstallerLaunchJob::_fail (const juce::String& problem)
{
    auto* processor = getProcessorInterface();
    // The card is popped only when both the manager and the card exist; the download card is
    // restored either way.
    if (auto* issues = processor->getActionableIssueManager(); issues != nullptr && mProgressCard != nullptr)
        issues->popActionableIssue (mProgressCard);
    QXVUpdateCardHelpers::restoreDownloadCard (processor, mVersion, mForced, problem);
}
