#pragma once

#include "QXVRequestResponse.h"
#include "frame/QXVProcessorAccess.h"
#include "frame/QXVThreadPoolJobBase.h"

#include <atomic>
#include <functional>
#include <optional>
#include <string>

// How a request is processed.
enum class QXVRequestKind : int
{
    String = 0,
    Download,
    Custom
};

enum class QXVRequestState : int
{
    Queued = 0,
    Running,
    Done
};

// Why the last exchange ended without an answer, where the status alone does not tell.
enum class QXVTransferProblem : int
{
    None = 0,
    RefusedAddress,   // an address or a redirect that breaks the address rule
    TooManyRedirects,
    TooLarge,         // larger than the reply declared, or than any installer could be
    DeadlinePassed,
    NoDiskSpace
};

// One HTTP exchange with the maker's web service, packaged as a pool job. The creator fills in the
// fields before the request runs; afterwards only the running request writes them.
//
// Every exchange is bounded: a text reply must arrive whole within TEXT_DEADLINE_MILLISECONDS and
// be at most MAX_TEXT_REPLY_BYTES long; a download must fit mMaxDownloadBytes (and the length it
// declares), the free disk space, and finish within mDownloadDeadlineMilliseconds. Both run on the
// request's own thread, and a stop of the pool job running it ends the transfer at once: no thread,
// connection or descriptor of it is left. Redirects are followed here, not by the transfer, so every
// address on the way passes the same rule as the first, applied to the host as the transfer parses
// it: https, or http to a loopback host, and nothing under ".invalid" (never looked up).
class QXVRequestBase : public QXVThreadPoolJobBase,
                       public QXVProcessorAccess
{
public:
    using Callback = std::function<void (const QXVRequestResponse&)>;

    QXVRequestBase (juce::String name, QXVProcessorInterface* processorInterface,
                    QXVThreadPoolType poolType = QXVThreadPoolType::PrimaryAction);
    ~QXVRequestBase() override = default;

    JobStatus runJob() override;
    virtual void setAuthenticationHeader() {}
    virtual bool shouldRetry (const QXVRequestResponse&) { return false; }
    virtual bool requiresFactoryFolder() const { return false; }
    virtual bool isSilent() const { return false; }
    virtual std::string getUniqueIdentifier() const;
    virtual QXVRequestResponse processCustom();

    QXVRequestResponse processBlocking();
    QXVRequestResponse processStringResponse();
    QXVRequestResponse processDownloadRequest();
    juce::URL getURL() const;

    juce::String getLogLinePreamble() const;
    QXVRequestState getState() const noexcept { return (QXVRequestState) mState.load(); }

    juce::String mName;
    Callback mSuccessCallback;
    Callback mFailureCallback;
    std::optional<QXVRequestResponse> mResponse;
    bool mIsPost = false;
    juce::String mURL;
    juce::StringPairArray mParameters { true };
    juce::String mPostData;
    juce::String mContentType;
    juce::String mAuthenticationHeader;
    juce::StringArray mHeaders;
    juce::String mDownloadName;
    juce::File mDownloadFile;
    const juce::String mRequestID;
    std::optional<QXVRequestKind> mRequestKind;
    std::atomic<int> mState { (int) QXVRequestState::Queued };
    bool mHasRetried = false;
    bool mReportsConnectionStatus = true;
    bool mForcesConnectionStatusUpdate = false;
    bool mSuppressesConnectionIssues = false;
    QXVTransferProblem mTransferProblem = QXVTransferProblem::None;
    juce::int64 mMaxDownloadBytes = MAX_DOWNLOAD_BYTES;
    int mDownloadDeadlineMilliseconds = DOWNLOAD_DEADLINE_MILLISECONDS;

    static juce::String createRequestID();

    // The file a download or a changelog is written to before it replaces its target: a sibling
    // with a recognisable name, so that cleaning a folder can leave another writer's file alone.
    static juce::File createTemporaryFileFor (const juce::File& target);
    // True for such a file that may still be written: no transfer lasts longer than the download
    // deadline, so one untouched for longer was abandoned.
    static bool isTemporaryFileInUse (const juce::File& file);

    static constexpr int CONNECTION_TIMEOUT_MILLISECONDS = 5000;
    static constexpr int MAX_REDIRECTS = 3;
    static constexpr int MAX_DOWNLOAD_REDIRECTS = 5;
    // A stop ends an exchange at once whatever its deadline; this bounds a stalled or trickling reply.
    static constexpr int TEXT_DEADLINE_MILLISECONDS = 5000;
    static constexpr int MAX_TEXT_REPLY_BYTES = 1024 * 1024;
    // A request that finishes after a stop (a usage event queued as its instance closes) goes on
    // this long after the stop, on a thread of its own, and is then ended: long enough for a
    // distant server's answer, short enough that nothing of a closed instance lingers.
    static constexpr int STOPPED_EXCHANGE_GRACE_MILLISECONDS = 1000;
    static constexpr int DOWNLOAD_BUFFER_BYTES = 32768;
    // Far above any real installer.
    static constexpr juce::int64 MAX_DOWNLOAD_BYTES = (juce::int64) 512 * 1024 * 1024;
    static constexpr int DOWNLOAD_DEADLINE_MILLISECONDS = 30 * 60 * 1000;
    // Left free on the volume beyond the download itself.
    static constexpr juce::int64 FREE_SPACE_RESERVE_BYTES = (juce::int64) 16 * 1024 * 1024;
    static inline const juce::String TEMPORARY_FILE_SUFFIX { ".partial" };

protected:
    void _onRequestCompletion (QXVRequestResponse response);

    // Set by requests whose sending matters even when their instance closes at once (usage events):
    // a stop returns at once, while the transfer itself gets a short grace to finish.
    bool mFinishesAfterStop = false;

private:
    QXVRequestResponse _exchangeText (const juce::URL& url, const juce::StringArray& headerLines);
    QXVRequestResponse _downloadOnce();
    bool _retryAfter (const QXVRequestResponse& response);
    void _logFailure (const QXVRequestResponse& response);

    static bool _isStopRequested();
};
