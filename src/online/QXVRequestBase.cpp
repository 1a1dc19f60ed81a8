#include "QXVRequestBase.h"

#include "QXVRequestLoggingHelpers.h"
#include "QXVRequestManagerInterface.h"
#include "QXVRequestTimer.h"
#include "QXVWebServiceEndpoints.h"
#include "frame/QXVFolderManager.h"
#include "frame/QXVLogger.h"
#include "frame/QXVProcessorInterface.h"
#include "frame/QXVVersion.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace
{
// Exchanges a stopped request left to end on their own (a socket wait the toolkit cannot
// interrupt ends only at its next step once cancelled, or at its time-out). The library must not
// be unloaded under them: the last thing to go waits for them, bounded by that time-out.
class QXVLeftExchanges
{
public:
    static QXVLeftExchanges& get()
    {
        static QXVLeftExchanges instance;
        return instance;
    }

    QXVLeftExchanges()
    {
        // The toolkit's process-wide network lock, which a left exchange still takes as it ends,
        // must outlive the wait in the destructor. Statics go in the reverse order of their making,
        // so a stream made and dropped here makes that lock first.
        const juce::WebInputStream makesTheNetworkLock (juce::URL(), false);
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

// Runs an exchange on a thread of its own that shares nothing with the request but the record.
// The record goes before the count does: its last owner's clean-up is part of the exchange.
template <typename Exchange>
void runDetached (std::shared_ptr<Exchange> exchange)
{
    QXVLeftExchanges::get().started();
    std::thread ([exchange = std::move (exchange)]() mutable {
        exchange->run();
        exchange.reset();
        QXVLeftExchanges::get().finished();
    }).detach();
}

// How often a request waiting on its exchange looks for a stop.
constexpr int STOP_POLL_MILLISECONDS = 5;

const juce::String PRODUCT_NAME = "Orbitone";

QXVRequestResponse noAnswer (QXVRequestCompletionStatus status = QXVRequestCompletionStatus::NetworkFailure)
{
    return { status, std::nullopt, std::nullopt };
}

// The stream of the current hop, for the waiting request to cancel. Once cancelled, no further
// hop opens.
class StreamCanceller
{
public:
    void cancel()
    {
        const std::lock_guard<std::mutex> lock (mMutex);
        mCancelled = true;
        if (mCurrent != nullptr)
            mCurrent->cancel();
    }

    bool attach (juce::WebInputStream* stream)
    {
        const std::lock_guard<std::mutex> lock (mMutex);
        mCurrent = mCancelled ? nullptr : stream;
        return ! mCancelled;
    }

    void detach()
    {
        const std::lock_guard<std::mutex> lock (mMutex);
        mCurrent = nullptr;
    }

private:
    std::mutex mMutex;
    juce::WebInputStream* mCurrent = nullptr;
    bool mCancelled = false;
};

// A connected stream, detached from its canceller before it is destroyed.
struct OpenStream
{
    explicit OpenStream (StreamCanceller& canceller) : mCanceller (canceller) {}
    ~OpenStream() { reset(); }

    void reset()
    {
        mCanceller.detach();
        stream.reset();
    }

    StreamCanceller& mCanceller;
    std::unique_ptr<juce::WebInputStream> stream;
};

bool isRedirect (int code) { return code == 301 || code == 302 || code == 303 || code == 307 || code == 308; }

juce::String originOf (const juce::String& address)
{
    const auto schemeEnd = address.indexOf ("://");
    if (schemeEnd <= 0)
        return {};
    const auto rest = address.substring (schemeEnd + 3);
    const auto authorityEnd = rest.indexOfAnyOf ("/?#");
    return address.substring (0, schemeEnd + 3) + (authorityEnd >= 0 ? rest.substring (0, authorityEnd) : rest);
}

// The absolute address a Location header names, relative to the address that answered with it.
juce::String resolveLocation (const juce::String& current, const juce::String& location)
{
    const auto colon = location.indexOfChar (':');
    const auto firstSeparator = location.indexOfAnyOf ("/?#");
    if (colon > 0 && (firstSeparator < 0 || colon < firstSeparator))
        return location;

    const auto origin = originOf (current);
    if (location.startsWith ("//"))
        return current.upToFirstOccurrenceOf ("://", false, false) + ":" + location;
    if (location.startsWithChar ('/'))
        return origin + location;

    auto path = current.substring (origin.length()).upToFirstOccurrenceOf ("?", false, false).upToFirstOccurrenceOf ("#", false, false);
    if (location.startsWithChar ('?'))
        return origin + path + location;
    return origin + path.upToLastOccurrenceOf ("/", true, false) + (path.isEmpty() ? "/" : "") + location;
}

// Why a chain of hops gave no stream to read, recorded by whichever thread followed it.
struct HopOutcome
{
    QXVTransferProblem problem = QXVTransferProblem::None;
    juce::String warning;
};

// Opens the exchange and follows its redirects one by one, each address checked before it is
// used. Leaves the stream empty when there is no answer to read, with the reason in the request.
void openFollowingRedirects (HopOutcome& outcome, const juce::String& authenticationHeader, OpenStream& open, const juce::URL& first,
                             juce::StringArray headerLines, juce::String command, bool parametersInBody, int maxRedirects,
                             StreamCanceller& canceller)
{
    const auto firstOrigin = originOf (first.toString (false)).toLowerCase();
    std::optional<juce::URL> current (first);

    for (int hop = 0;; ++hop)
    {
        const juce::URL& url = *current;
        const auto address = url.toString (false);
        if (! QXVWebServiceEndpoints::isAcceptableDownloadAddress (address))
        {
            outcome.problem = QXVTransferProblem::RefusedAddress;
            outcome.warning = "refusing the address \"" + address + "\": only https, or http to a loopback address, is allowed";
            return;
        }
        if (QXVWebServiceEndpoints::isNeverResolvedHost (QXVWebServiceEndpoints::getHost (address)))
            return;

        // An authentication line goes only to the origin it was made for.
        if (authenticationHeader.isNotEmpty() && originOf (address).toLowerCase() != firstOrigin)
            headerLines.removeString (authenticationHeader);

        open.stream = std::make_unique<juce::WebInputStream> (url, parametersInBody);
        open.stream->withExtraHeaders (headerLines.joinIntoString ("\r\n"))
            .withConnectionTimeout (QXVRequestBase::CONNECTION_TIMEOUT_MILLISECONDS)
            .withNumRedirectsToFollow (0)
            .withCustomRequestCommand (command);

        if (! canceller.attach (open.stream.get()) || ! open.stream->connect (nullptr))
        {
            open.reset();
            return;
        }

        const auto code = open.stream->getStatusCode();
        const auto location = open.stream->getResponseHeaders()["Location"].trim();
        if (! isRedirect (code) || location.isEmpty())
            return;

        open.reset();
        if (hop >= maxRedirects)
        {
            outcome.problem = QXVTransferProblem::TooManyRedirects;
            outcome.warning = "giving up after " + juce::String (maxRedirects) + " redirects";
            return;
        }

        // 307 and 308 repeat the request as it was; the others continue with a plain GET.
        const bool keepsMethod = code == 307 || code == 308;
        // Each address is built anew, never assigned: JUCE's URL assignment hands memcpy a null
        // pointer when the address has no body.
        const juce::URL resolved (resolveLocation (address, location));
        std::optional<juce::URL> next;
        if (keepsMethod && ! url.getPostDataAsMemoryBlock().isEmpty())
            next.emplace (resolved.withPOSTData (url.getPostDataAsMemoryBlock()));
        else
            next.emplace (resolved);
        if (! keepsMethod)
        {
            command = "GET";
            parametersInBody = false;
        }
        current.emplace (*next);
    }
}

void reportHops (QXVRequestBase& request, const HopOutcome& outcome)
{
    if (outcome.problem != QXVTransferProblem::None)
        request.mTransferProblem = outcome.problem;
    if (outcome.warning.isNotEmpty())
        request.getProcessorInterface()->getLogStream() << logWarn << request.getLogLinePreamble() << outcome.warning;
}

// One text exchange on a thread of its own, sharing only this record with the request: a request
// asked to stop returns at once and leaves the exchange to end at its time-out, touching nothing
// but this record.
struct QXVTextExchange
{
    // Built by copying (JUCE's URL assignment hands a null pointer to memcpy when it has no body).
    QXVTextExchange (const juce::URL& address, const juce::StringArray& lines, const juce::String& authentication, const juce::String& method)
        : url (address), headerLines (lines), authenticationHeader (authentication), command (method)
    {
    }

    const juce::URL url;
    const juce::StringArray headerLines;
    const juce::String authenticationHeader;
    const juce::String command;

    StreamCanceller canceller;
    HopOutcome hops;

    juce::WaitableEvent done { true };
    bool opened = false;
    int statusCode = 0;
    bool isError = true;
    bool tooLong = false;
    juce::MemoryOutputStream reply;

    void run()
    {
        {
            OpenStream open (canceller);
            openFollowingRedirects (hops, authenticationHeader, open, url, headerLines, command, false,
                                    QXVRequestBase::MAX_REDIRECTS, canceller);
            if (open.stream != nullptr)
            {
                opened = true;
                auto& stream = *open.stream;
                juce::HeapBlock<char> chunk (8192);
                while (! stream.isExhausted())
                {
                    const auto numRead = stream.read (chunk.get(), 8192);
                    if (numRead <= 0)
                        break;
                    if (reply.getDataSize() + (size_t) numRead > (size_t) QXVRequestBase::MAX_TEXT_REPLY_BYTES)
                    {
                        tooLong = true;
                        break;
                    }
                    reply.write (chunk.get(), (size_t) numRead);
                }
                statusCode = stream.getStatusCode();
                isError = stream.isError();
            }
        }
        done.signal();
    }

    void cancel() { canceller.cancel(); }
};

// One package transfer on a thread of its own, owning the temporary file it writes beside the
// target. A request asked to stop returns at once; the cancelled transfer then ends by itself and
// its temporary file goes with the record, so no partial package stays behind.
struct QXVDownloadExchange
{
    QXVDownloadExchange (const juce::URL& address, const juce::String& method, bool post, const juce::File& target, juce::int64 maxBytes)
        : url (address), command (method), parametersInBody (post), maxDownloadBytes (maxBytes),
          temporary (target, QXVRequestBase::createTemporaryFileFor (target))
    {
    }

    const juce::URL url;
    const juce::String command;
    const bool parametersInBody;
    const juce::int64 maxDownloadBytes;
    juce::TemporaryFile temporary;

    StreamCanceller canceller;
    HopOutcome hops;

    juce::WaitableEvent done { true };
    QXVRequestResponse response = noAnswer();
    QXVTransferProblem problem = QXVTransferProblem::None;

    void run()
    {
        response = transfer();
        done.signal();
    }

    void cancel() { canceller.cancel(); }

private:
    QXVRequestResponse transfer()
    {
        // No extra header lines: the package host is not the web service.
        OpenStream open (canceller);
        openFollowingRedirects (hops, {}, open, url, {}, command, parametersInBody, QXVRequestBase::MAX_DOWNLOAD_REDIRECTS, canceller);
        if (open.stream == nullptr)
            return noAnswer();

        auto& stream = *open.stream;
        const auto code = stream.getStatusCode();
        if (code <= 0)
            return noAnswer();
        if (code != 200)
            return { QXVRequestCompletionStatus::BadStatus, code, std::nullopt };

        // What the reply declares bounds it, and no installer comes near the absolute limit.
        const auto declaredLength = stream.getTotalLength();
        const auto limit = declaredLength > 0 ? juce::jmin (declaredLength, maxDownloadBytes) : maxDownloadBytes;
        if (declaredLength > maxDownloadBytes)
        {
            problem = QXVTransferProblem::TooLarge;
            return noAnswer();
        }

        const auto& file = temporary.getFile();
        if (file.getParentDirectory().getBytesFreeOnVolume() < juce::jmax ((juce::int64) 0, declaredLength) + QXVRequestBase::FREE_SPACE_RESERVE_BYTES)
        {
            problem = QXVTransferProblem::NoDiskSpace;
            return noAnswer (QXVRequestCompletionStatus::FileFailure);
        }

        juce::FileOutputStream output (file, QXVRequestBase::DOWNLOAD_BUFFER_BYTES);
        if (! output.openedOk())
            return noAnswer (QXVRequestCompletionStatus::FileFailure);

        juce::int64 received = 0;
        juce::HeapBlock<char> chunk (QXVRequestBase::DOWNLOAD_BUFFER_BYTES);

        while (! stream.isExhausted())
        {
            const auto numRead = stream.read (chunk.get(), QXVRequestBase::DOWNLOAD_BUFFER_BYTES);
            if (numRead <= 0)
                break;
            if (received + numRead > limit)
            {
                problem = QXVTransferProblem::TooLarge;
                return noAnswer();
            }
            if (! output.write (chunk.get(), (size_t) numRead))
                return noAnswer (QXVRequestCompletionStatus::FileFailure);
            received += numRead;
        }

        if (stream.isError() || (declaredLength > 0 && received != declaredLength))
            return noAnswer();

        output.flush();
        if (output.getStatus().failed())
            return noAnswer (QXVRequestCompletionStatus::FileFailure);
        return { QXVRequestCompletionStatus::Success, 200, std::nullopt };
    }
};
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
    mTransferProblem = QXVTransferProblem::None;
    if (_isStopRequested())
        return noAnswer (QXVRequestCompletionStatus::EarlyTermination);

    auto exchange = std::make_shared<QXVTextExchange> (url, headerLines, mAuthenticationHeader, mIsPost ? "POST" : "GET");

    runDetached (exchange);

    // The request waits for the reply, its deadline or a stop, whichever comes first. A stop
    // returns at once: closing an instance never waits for a server.
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) TEXT_DEADLINE_MILLISECONDS;
    while (! exchange->done.wait (STOP_POLL_MILLISECONDS))
    {
        const bool stopped = _isStopRequested();
        if (stopped || juce::Time::getMillisecondCounter() >= deadline)
        {
            if (! (stopped && mFinishesAfterStop))
                exchange->cancel();
            return noAnswer (stopped ? QXVRequestCompletionStatus::EarlyTermination : QXVRequestCompletionStatus::NetworkFailure);
        }
    }

    reportHops (*this, exchange->hops);
    if (! exchange->opened)
        return noAnswer();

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
    mTransferProblem = QXVTransferProblem::None;
    if (_isStopRequested())
        return noAnswer (QXVRequestCompletionStatus::EarlyTermination);

    const auto folder = mDownloadFile.getParentDirectory();
    if (! folder.exists())
        QXVFolderManager::val (folder, true);

    if (! QXVFolderManager::verifyReadWriteAccess (mDownloadFile))
        return noAnswer (QXVRequestCompletionStatus::PermissionsFailure);

    if (mDownloadFile.existsAsFile())
        mDownloadFile.deleteFile();

    auto exchange = std::make_shared<QXVDownloadExchange> (getURL(), mIsPost ? "POST" : "GET", mIsPost, mDownloadFile, mMaxDownloadBytes);
    runDetached (exchange);

    // The request waits for the transfer, its deadline or a stop. A stop returns at once: closing
    // an instance never waits for a server. A passed deadline cancels the transfer and waits for it
    // to end, so that nothing of it is left when the time-out is reported.
    const bool hasDeadline = mDownloadDeadlineMilliseconds > 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (juce::jmax (0, mDownloadDeadlineMilliseconds));
    bool deadlinePassed = false;
    while (! exchange->done.wait (STOP_POLL_MILLISECONDS))
    {
        if (_isStopRequested())
        {
            exchange->cancel();
            return noAnswer (QXVRequestCompletionStatus::EarlyTermination);
        }
        if (hasDeadline && ! deadlinePassed && std::chrono::steady_clock::now() >= deadline)
        {
            deadlinePassed = true;
            exchange->cancel();
        }
    }

    reportHops (*this, exchange->hops);
    auto response = exchange->response;
    if (deadlinePassed)
    {
        mTransferProblem = QXVTransferProblem::DeadlinePassed;
        response = noAnswer();
    }
    else if (exchange->problem != QXVTransferProblem::None)
    {
        mTransferProblem = exchange->problem;
    }

    // The transfer has ended, so its temporary file is the request's to move or delete; only the
    // whole package ever reaches the target.
    if (response.status == QXVRequestCompletionStatus::Success && ! exchange->temporary.overwriteTargetFileWithTemporary())
        response = noAnswer (QXVRequestCompletionStatus::FileFailure);
    if (response.status != QXVRequestCompletionStatus::Success)
        exchange->temporary.deleteTemporaryFile();
    return response;
}

juce::File QXVRequestBase::createTemporaryFileFor (const juce::File& target)
{
    // A generator of this call's own: the shared system one is not safe across the pools' threads.
    juce::Random random;
    const auto tag = juce::String::toHexString (random.nextInt()).paddedLeft ('0', 8);
    return target.getSiblingFile (target.getFileName() + "." + tag + TEMPORARY_FILE_SUFFIX);
}

bool QXVRequestBase::isTemporaryFileInUse (const juce::File& file)
{
    if (! file.getFileName().endsWith (TEMPORARY_FILE_SUFFIX))
        return false;
    const auto age = juce::Time::getCurrentTime() - file.getLastModificationTime();
    return age.inMilliseconds() < (juce::int64) DOWNLOAD_DEADLINE_MILLISECONDS + 60 * 1000;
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
