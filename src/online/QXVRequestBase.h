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

// One HTTP exchange with the maker's web service, packaged as a pool job. The creator fills in the
// fields before the request runs; afterwards only the running request writes them.
//
// Every exchange is bounded: a text reply must arrive whole within TEXT_DEADLINE_MILLISECONDS and
// be at most MAX_TEXT_REPLY_BYTES long, a download aborts when the transfer stalls, and both end
// promptly when the pool job running them is asked to stop, well inside the pools' stop time.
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
    // A request whose exchange, once started, is left to finish on its own when the request is
    // stopped (a usage event sent as the instance closes): the stop still returns at once.
    bool mFinishesAfterStop = false;
    bool mForcesConnectionStatusUpdate = false;
    bool mSuppressesConnectionIssues = false;

    static juce::String createRequestID();

    static constexpr int CONNECTION_TIMEOUT_MILLISECONDS = 5000;
    static constexpr int MAX_REDIRECTS = 3;
    // Well inside the pools' stop time, so a job never outlives the managers it reports to.
    static constexpr int TEXT_DEADLINE_MILLISECONDS = 3000;
    static constexpr int MAX_TEXT_REPLY_BYTES = 1024 * 1024;
    static constexpr int DOWNLOAD_BUFFER_BYTES = 32768;

protected:
    void _onRequestCompletion (QXVRequestResponse response);

private:
    QXVRequestResponse _exchangeText (const juce::URL& url, const juce::StringArray& headerLines);
    QXVRequestResponse _downloadOnce();
    QXVRequestResponse _transferToFile (const juce::URL& url, const juce::File& target);
    bool _retryAfter (const QXVRequestResponse& response);
    void _logFailure (const QXVRequestResponse& response);

    static bool _isStopRequested();
};
