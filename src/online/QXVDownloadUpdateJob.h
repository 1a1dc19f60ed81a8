#pragma once

#include "QXVRequestBase.h"
#include "frame/QXVProcessorAccess.h"
#include "frame/QXVThreadPoolJobBase.h"

// Started by "Download" on a new-version card: asks the web service once more for the latest
// version, refreshes the forced-version setting and fetches that version's installer into its
// folder of the Updates folder, then queues the install card. Nothing it is given is used before
// it is checked: the version must be a plain newer version, the address https (http only to a
// loopback host) on every redirect, and a package whose "sha256" does not match is removed. Nothing
// is read or removed through a link: a version folder behind one is refused, and a link at the
// package's name is replaced by the download. The transfer is bounded in size, time and disk space,
// and the reading of the package against its hash ends at the job's stop. Whatever fails, the
// waiting card goes and the download card comes back saying what went wrong.
class QXVDownloadUpdateJob : public QXVThreadPoolJobBase,
                             public QXVProcessorAccess
{
public:
    // The version and forced state of the card that started the download: what the restored card
    // shows when the service cannot even be asked.
    QXVDownloadUpdateJob (QXVProcessorInterface* processorInterface, juce::String cardVersion, bool cardForced);
    ~QXVDownloadUpdateJob() override = default;

    JobStatus runJob() override;

    // The bounds of the package transfer; tests shorten them.
    struct Limits
    {
        juce::int64 maxBytes = QXVRequestBase::MAX_DOWNLOAD_BYTES;
        int deadlineMilliseconds = QXVRequestBase::DOWNLOAD_DEADLINE_MILLISECONDS;
    };
    void setLimits (Limits limits) { mLimits = limits; }

private:
    void _download();
    // Posts the end of the download and queues the install card.
    void _complete (const juce::File& installer, const juce::String& version, bool forced, const juce::String& sha256);
    // Logs the reason and brings the download card back, showing the problem to the user.
    void _fail (const juce::String& reason, const juce::String& version, bool forced, const juce::String& problem);
    void _post (const char* identifier);

    const juce::String mCardVersion;
    const bool mCardForced;
    Limits mLimits;
};
