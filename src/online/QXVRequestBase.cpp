#include "QXVRequestBase.h"

#include "QXVRequestLoggingHelpers.h"
#include "QXVRequestManagerInterface.h"
#include "QXVRequestTimer.h"
#include "QXVRequestWatchdog.h"
#include "QXVWebServiceEndpoints.h"
#include "frame/QXVFolderManager.h"
#include "frame/QXVLogger.h"
#include "frame/QXVProcessorInterface.h"
#include "frame/QXVVersion.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace
{
// Exchanges a stopped request left to end on their own (a socket read the toolkit cannot
// interrupt ends only at its time-out). The library must not be unloaded under them: the last
// thing to go waits for them, bounded by that time-out.
class QXVLeftExchanges
{
public:
    static QXVLeftExchanges& get()
    {
        static QXVLeftExchanges instance;
        return instance;
    }

    void started()
    {
        const std::lock_guard<std::mutex> lock (mMutex);
        ++mRunning;
    }

    void finished()
    {
        const std::lock_guard<std::mutex> lock (mMutex);
        --mRunning;
        mIdle.notify_all();
    }

    ~QXVLeftExchanges()
    {
        std::unique_lock<std::mutex> lock (mMutex);
        mIdle.wait_for (lock, std::chrono::milliseconds (3 * QXVRequestBase::CONNECTION_TIMEOUT_MILLISECONDS), [this] { return mRunning == 0; });
    }

private:
    std::mutex mMutex;
    std::condition_variable mIdle;
    int mRunning = 0;
};

// One text exchange on a thread of its own, sharing only this record with the request: a request
// asked to stop returns at once and leaves the exchange to end at its time-out, touching nothing
// but this record.
struct QXVTextExchange
{
    juce::URL url;
    juce::String headers;
    bool isPost = false;

    std::mutex streamMutex;
    std::unique_ptr<juce::WebInputStream> stream;
    bool cancelled = false;

    juce::WaitableEvent done { true };
    int statusCode = 0;
    bool isError = true;
    bool tooLong = false;
    juce::MemoryOutputStream reply;

    void run()
    {
        {
            const std::lock_guard<std::mutex> lock (streamMutex);
            if (cancelled)
            {
                done.signal();
                return;
            }
            stream = std::make_unique<juce::WebInputStream> (url, false);
            stream->withExtraHeaders (headers)
                .withConnectionTimeout (QXVRequestBase::CONNECTION_TIMEOUT_MILLISECONDS)
                .withNumRedirectsToFollow (QXVRequestBase::MAX_REDIRECTS)
                .withCustomRequestCommand (isPost ? "POST" : "GET");
        }

        if (stream->connect (nullptr))
        {
            juce::HeapBlock<char> chunk (8192);
            while (! stream->isExhausted())
            {
                const auto numRead = stream->read (chunk.get(), 8192);
                if (numRead <= 0)
                    break;
                if (reply.getDataSize() + (size_t) numRead > (size_t) QXVRequestBase::MAX_TEXT_REPLY_BYTES)
                {
                    tooLong = true;
                    break;
                }
                reply.write (chunk.get(), (size_t) numRead);
            }
        }
        statusCode = stream->getStatusCode();
        isError = stream->isError();
        done.signal();
    }

    void cancel()
    {
        const std::lock_guard<std::mutex> lock (streamMutex);
        cancelled = true;
        if (stream != nullptr)
            stream->cancel();
    }
};

const juce::String PRODUCT_NAME = "Orbitone";

QXVRequestResponse noAnswer (QXVRequestCompletionStatus status = QXVRequestCompletionStatus::NetworkFailure)
{
    return { status, std::nullopt, std::nullopt };
}

// What a cancelled exchange counts as: a stop of the job ends it early, a passed deadline is a
// time-out like any other.
QXVRequestResponse cancelledBy (const QXVRequestWatchdog& watchdog)
{
    return noAnswer (watchdog.wasStopRequested() ? QXVRequestCompletionStatus::EarlyTermination
                                                 : QXVRequestCompletionStatus::NetworkFailure);
}

bool isNeverResolved (const juce::URL& url)
{
    return QXVWebServiceEndpoints::isNeverResolvedHost (QXVWebServiceEndpoints::getHost (url.toString (false)));
}
} // namespace

QXVRequestBase::QXVRequestBase (juce::String name, QXVProcessorInterface* processorInterface, QXVThreadPoolType poolType)
    : QXVThreadPoolJobBase (name, poolType),
      QXVProcessorAccess (processorInterface),
      mName (std::move (name)),
      mRequestID (createRequestID())
{
    mHeaders.add ("User-Agent: Corvexa Client/" + PRODUCT_NAME + "/" + QXVVersion::VERSION);
    mHeaders.add ("X-Request-ID: " + mRequestID);
}

juce::String QXVRequestBase::createRequestID()
{
    juce::Random random;
    random.setSeedRandomly();

    const auto hexByte = [] (int byte) { return juce::String::toHexString (byte & 0xff).paddedLeft ('0', 2); };
    const auto randomBytes = [&] (int count)
    {
        juce::String text;
        for (int i = 0; i < count; ++i)
            text << hexByte (random.nextInt (256));
        return text;
    };

    juce::String id;
    id << randomBytes (4) << "-" << randomBytes (2) << "-";
    id << "4" << juce::String::toHexString (random.nextInt (256) & 0x0f) << hexByte (random.nextInt (256)) << "-";
    const auto variantByte = random.nextInt (256);
    id << juce::String::toHexString (8 + ((variantByte >> 4) & 0x03)) << juce::String::toHexString (variantByte & 0x0f)
       << hexByte (random.nextInt (256)) << "-";
    id << randomBytes (6);
    return id.toLowerCase();
}

juce::ThreadPoolJob::JobStatus QXVRequestBase::runJob()
{
    processBlocking();
    return jobHasFinished;
}

std::string QXVRequestBase::getUniqueIdentifier() const
{
    const std::map<std::string, std::string> fields { { "RequestID", mRequestID.toStdString() },
                                                      { "ThreadPoolType", std::to_string ((int) getPoolType()) } };
    std::string identifier;
    for (const auto& [key, value] : fields)
        identifier += (identifier.empty() ? "" : "_") + key + "=" + value;
    return identifier;
}

QXVRequestResponse QXVRequestBase::processCustom() { return noAnswer (QXVRequestCompletionStatus::Unknown); }

juce::String QXVRequestBase::getLogLinePreamble() const { return QXVRequestLoggingHelpers::getLogLinePreamble (mRequestID, mName); }

QXVRequestResponse QXVRequestBase::processBlocking()
{
    getProcessorInterface()->getLogStream() << logInfo << getLogLinePreamble() << "starting";
    mState = (int) QXVRequestState::Running;

    QXVRequestResponse response = noAnswer (QXVRequestCompletionStatus::Unknown);
    {
        QXVRequestTimer timer (*this, getProcessorInterface()->getLogStream());

        switch (mRequestKind.value_or (QXVRequestKind::String))
        {
            case QXVRequestKind::String: response = processStringResponse(); break;
            case QXVRequestKind::Download: response = processDownloadRequest(); break;
            case QXVRequestKind::Custom: response = processCustom(); break;
        }

        timer.finish();
    }

    _onRequestCompletion (response);
    getProcessorInterface()->getLogStream() << logInfo << getLogLinePreamble() << "finished";
    return response;
}

juce::URL QXVRequestBase::getURL() const
{
    juce::URL url (mURL);
    if (mPostData.isNotEmpty())
        url = url.withPOSTData (juce::MemoryBlock (mPostData.toRawUTF8(), mPostData.getNumBytesAsUTF8()));
    for (int i = 0; i < mParameters.size(); ++i)
        url = url.withParameter (mParameters.getAllKeys()[i], mParameters.getAllValues()[i]);
    return url;
}

QXVRequestResponse QXVRequestBase::processStringResponse()
{
    setAuthenticationHeader();
    const auto url = getURL();

    auto headerLines = mHeaders;
    if (mAuthenticationHeader.isNotEmpty())
        headerLines.add (mAuthenticationHeader);
    if (mContentType.isNotEmpty())
        headerLines.add ("Content-Type: " + mContentType);

    const auto response = _exchangeText (url, headerLines);
    if (_retryAfter (response))
        return processStringResponse();
    return response;
}

QXVRequestResponse QXVRequestBase::_exchangeText (const juce::URL& url, const juce::StringArray& headerLines)
{
    if (isNeverResolved (url))
        return noAnswer();
    if (_isStopRequested())
        return noAnswer (QXVRequestCompletionStatus::EarlyTermination);

    auto exchange = std::make_shared<QXVTextExchange>();
    exchange->url = url;
    exchange->headers = headerLines.joinIntoString ("\r\n");
    exchange->isPost = mIsPost;

    QXVLeftExchanges::get().started();
    std::thread ([exchange] {
        exchange->run();
        QXVLeftExchanges::get().finished();
    }).detach();

    // The request waits for the reply, its deadline or a stop, whichever comes first. A stop
    // returns at once: closing an instance never waits for a server.
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) TEXT_DEADLINE_MILLISECONDS;
    constexpr int stopPollMilliseconds = 5;
    while (! exchange->done.wait (stopPollMilliseconds))
    {
        const bool stopped = _isStopRequested();
        if (stopped || juce::Time::getMillisecondCounter() >= deadline)
        {
            if (! (stopped && mFinishesAfterStop))
                exchange->cancel();
            return noAnswer (stopped ? QXVRequestCompletionStatus::EarlyTermination : QXVRequestCompletionStatus::NetworkFailure);
        }
    }

    // A reply cut short, refused or larger than any this service sends is no answer at all.
    const auto code = exchange->statusCode;
    if (exchange->tooLong || exchange->isError || code <= 0)
        return noAnswer();

    auto body = juce::String::createStringFromData (exchange->reply.getData(), (int) exchange->reply.getDataSize());
    return { code == 200 ? QXVRequestCompletionStatus::Success : QXVRequestCompletionStatus::BadStatus, code, std::move (body) };
}

QXVRequestResponse QXVRequestBase::processDownloadRequest()
{
    const auto response = _downloadOnce();
    if (response.status == QXVRequestCompletionStatus::BadStatus && _retryAfter (response))
        return processDownloadRequest();
    return response;
}

QXVRequestResponse QXVRequestBase::_downloadOnce()
{
    if (_isStopRequested())
        return noAnswer (QXVRequestCompletionStatus::EarlyTermination);

    const auto folder = mDownloadFile.getParentDirectory();
    if (! folder.exists())
        folder.createDirectory();

    if (! QXVFolderManager::verifyReadWriteAccess (mDownloadFile))
        return noAnswer (QXVRequestCompletionStatus::PermissionsFailure);

    if (mDownloadFile.existsAsFile())
        mDownloadFile.deleteFile();

    // The temporary file beside the target is deleted when this scope ends, whatever happened.
    juce::TemporaryFile temporary (mDownloadFile);
    auto response = _transferToFile (getURL(), temporary.getFile());

    if (response.status == QXVRequestCompletionStatus::Success && ! temporary.overwriteTargetFileWithTemporary())
        response = noAnswer (QXVRequestCompletionStatus::FileFailure);
    return response;
}

QXVRequestResponse QXVRequestBase::_transferToFile (const juce::URL& url, const juce::File& target)
{
    if (isNeverResolved (url))
        return noAnswer();

    juce::WebInputStream stream (url, mIsPost);
    // The connection time-out also aborts a transfer that stalls for as long.
    stream.withConnectionTimeout (CONNECTION_TIMEOUT_MILLISECONDS);

    QXVRequestWatchdog watchdog (juce::ThreadPoolJob::getCurrentThreadPoolJob(), 0, [&stream] { stream.cancel(); });

    if (! stream.connect (nullptr))
        return watchdog.hasFired() ? cancelledBy (watchdog) : noAnswer();

    const auto code = stream.getStatusCode();
    if (code <= 0)
        return noAnswer();
    if (code != 200)
        return { QXVRequestCompletionStatus::BadStatus, code, std::nullopt };

    juce::FileOutputStream output (target, DOWNLOAD_BUFFER_BYTES);
    if (! output.openedOk())
        return noAnswer (QXVRequestCompletionStatus::FileFailure);

    const auto expectedLength = stream.getTotalLength();
    juce::int64 received = 0;
    juce::HeapBlock<char> chunk (DOWNLOAD_BUFFER_BYTES);

    while (! stream.isExhausted())
    {
        const auto numRead = stream.read (chunk.get(), DOWNLOAD_BUFFER_BYTES);
        if (numRead <= 0)
            break;
        if (! output.write (chunk.get(), (size_t) numRead))
            return noAnswer (QXVRequestCompletionStatus::FileFailure);
        received += numRead;
    }

    if (watchdog.hasFired())
        return cancelledBy (watchdog);
    if (stream.isError() || (expectedLength > 0 && received != expectedLength))
        return noAnswer();

    output.flush();
    if (output.getStatus().failed())
        return noAnswer (QXVRequestCompletionStatus::FileFailure);
    return { QXVRequestCompletionStatus::Success, 200, std::nullopt };
}

bool QXVRequestBase::_retryAfter (const QXVRequestResponse& response)
{
    if (response.isSuccessful() || _isStopRequested() || mHasRetried || ! shouldRetry (response))
        return false;

    auto stream = getProcessorInterface()->getLogStream();
    stream << logWarn << getLogLinePreamble() << "retrying after response status " << response.status;
    if (response.code.has_value())
        stream << " code=" << *response.code;
    stream << logFlush;

    mHasRetried = true;
    return true;
}

void QXVRequestBase::_onRequestCompletion (QXVRequestResponse response)
{
    mResponse = std::move (response);
    const auto& stored = *mResponse;

    getProcessorInterface()->getLogStream() << logTrace << getLogLinePreamble() << "completed with status " << stored.status
                                            << "; dispatching callbacks";

    if (mSuccessCallback && mFailureCallback)
    {
        if (stored.isSuccessful())
            mSuccessCallback (stored);
        else
            mFailureCallback (stored);
    }

    mState = (int) QXVRequestState::Done;

    if (! stored.isSuccessful())
        _logFailure (stored);

    if (! _isStopRequested())
        if (auto* requestManager = getProcessorInterface()->getRequestManagerInterface())
            requestManager->notifyOfConnectionStatus (this, stored);
}

void QXVRequestBase::_logFailure (const QXVRequestResponse& response)
{
    auto* logger = getProcessorInterface()->getLogger();
    const auto level = logger != nullptr ? logger->getLogLevel() : QXVLogLevel::INFO_LEVEL;
    const auto detailed = level == QXVLogLevel::TRACE_LEVEL || level == QXVLogLevel::DEBUG_LEVEL;

    getProcessorInterface()->getLogStream()
        << logWarn
        << (detailed ? QXVRequestLoggingHelpers::getFailureBlock (*this, response) : QXVRequestLoggingHelpers::getFailureLine (*this, response));
}

bool QXVRequestBase::_isStopRequested()
{
    auto* job = juce::ThreadPoolJob::getCurrentThreadPoolJob();
    return job != nullptr && job->shouldExit();
}
