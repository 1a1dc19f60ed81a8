#include "QXVRequestBase.h"

#include "QXVHttpExchange.h"
#include "QXVServiceAddress.h"

#include "QXVRequestLoggingHelpers.h"
#include "QXVRequestManagerInterface.h"
#include "QXVRequestTimer.h"
#include "QXVWebServiceEndpoints.h"
#include "frame/QXVFolderManager.h"
#include "frame/QXVLogger.h"
#include "frame/QXVProcessorInterface.h"
#include "frame/QXVSafeFileWriter.h"
#include "frame/QXVVersion.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <vector>

namespace
{
const juce::String PRODUCT_NAME = "Orbitone";

QXVRequestResponse noAnswer (QXVRequestCompletionStatus status = QXVRequestCompletionStatus::NetworkFailure)
{
    return { status, std::nullopt, std::nullopt };
}

// The body a first hop sends: the query parameters when they travel in the body, then the POST data.
juce::MemoryBlock bodyOf (const juce::URL& url, bool parametersInBody)
{
    juce::MemoryOutputStream body;
    if (parametersInBody)
    {
        const auto& names = url.getParameterNames();
        const auto& values = url.getParameterValues();
        for (int i = 0; i < names.size(); ++i)
        {
            body << (i > 0 ? "&" : "") << juce::URL::addEscapeChars (names[i], true);
            if (values[i].isNotEmpty())
                body << "=" << juce::URL::addEscapeChars (values[i], true);
        }
    }
    const auto postData = url.getPostDataAsMemoryBlock();
    body.write (postData.getData(), postData.getSize());
    return body.getMemoryBlock();
}

// How a chain of hops ended, and why it gave no reply where the status alone does not tell.
struct HopChain
{
    QXVHttpExchange::Outcome outcome = QXVHttpExchange::Outcome::Failed;
    int statusCode = 0;
    QXVTransferProblem problem = QXVTransferProblem::None;
    juce::String warning;
};

// The state of one text exchange, shared with the thread that runs it where the request may stop
// before it ends.
struct TextTransfer
{
    std::chrono::steady_clock::time_point deadline;
    // Where the exchange runs on the request's own thread: the request's stop ends it at once.
    std::function<bool()> stopCheck;
    // Milliseconds of the steady clock at which the request stopped and the grace began; -1 before.
    std::atomic<juce::int64> graceStartMs { -1 };

    HopChain chain;
    juce::MemoryOutputStream reply;
    bool tooLong = false;

    static juce::int64 nowMs() noexcept
    {
        return std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now().time_since_epoch()).count();
    }

    bool shouldStop() const
    {
        if (stopCheck != nullptr && stopCheck())
            return true;
        const auto graceStart = graceStartMs.load();
        return std::chrono::steady_clock::now() >= deadline
               || (graceStart >= 0 && nowMs() >= graceStart + QXVRequestBase::STOPPED_EXCHANGE_GRACE_MILLISECONDS);
    }

    void beginGrace() noexcept { graceStartMs = nowMs(); }

    void finish()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        finished = true;
        finishedCondition.notify_all();
    }

    bool waitFinished (int milliseconds)
    {
        std::unique_lock<std::mutex> lock (mutex);
        return finishedCondition.wait_for (lock, std::chrono::milliseconds (milliseconds), [this] { return finished; });
    }

    std::mutex mutex;
    std::condition_variable finishedCondition;
    bool finished = false;
};

// Exchanges that go on after their request stopped, each on a thread of its own for at most its
// grace. The process joins them as the plug-in's code is unloaded, so that no thread runs it
// afterwards; by then each has ended or its grace is nearly over.
class StoppedTransfers
{
public:
    static StoppedTransfers& get()
    {
        static StoppedTransfers instance;
        return instance;
    }

    bool start (std::function<void()> run)
    {
        const std::lock_guard<std::mutex> lock (mMutex);
        if (mClosing)
            return false;
        _joinEnded();
        try
        {
            mThreads.emplace_back ([this, run = std::move (run)] {
                run();
                const std::lock_guard<std::mutex> ended (mMutex);
                mEnded.push_back (std::this_thread::get_id());
                mIdle.notify_all();
            });
        }
        catch (const std::system_error&)
        {
            return false;
        }
        return true;
    }

    ~StoppedTransfers()
    {
        std::unique_lock<std::mutex> lock (mMutex);
        mClosing = true;
        // A transfer whose request never stopped still ends by its grace's length after this.
        mIdle.wait_for (lock, std::chrono::milliseconds (QXVRequestBase::STOPPED_EXCHANGE_GRACE_MILLISECONDS + 500),
                        [this] { return mEnded.size() == mThreads.size(); });
        // Joined, not left: none may run on past the plug-in's code, and each ends by its own deadline.
        auto threads = std::move (mThreads);
        lock.unlock();
        for (auto& thread : threads)
            thread.join();
    }

private:
    StoppedTransfers() = default;

    // Under the lock: threads whose transfer has ended are only returning, so joining them is prompt.
    void _joinEnded()
    {
        for (const auto id : mEnded)
        {
            const auto thread = std::find_if (mThreads.begin(), mThreads.end(), [id] (const std::thread& t) { return t.get_id() == id; });
            if (thread != mThreads.end())
            {
                thread->join();
                mThreads.erase (thread);
            }
        }
        mEnded.clear();
    }

    std::mutex mMutex;
    std::condition_variable mIdle;
    std::vector<std::thread> mThreads;
    std::vector<std::thread::id> mEnded;
    bool mClosing = false;
};

// Runs the exchange and follows its redirects one by one, each address parsed by the transfer's own
// parser and checked before anything is sent to it: https, or http to a loopback host, and never a
// host under ".invalid" (ended as an unreachable host, without a lookup).
HopChain followRedirects (const juce::URL& first, bool parametersInBody, juce::String method, juce::StringArray headerLines,
                          const juce::String& authenticationHeader, int maxRedirects, const QXVHttpExchange::DataSink& sink,
                          const QXVHttpExchange::StopCheck& shouldStop)
{
    HopChain chain;
    auto address = QXVServiceAddress::parse (first.toString (! parametersInBody));
    auto body = bodyOf (first, parametersInBody);
    const auto firstOrigin = address.getOrigin();
    auto shown = first.toString (! parametersInBody);

    for (int hop = 0;; ++hop)
    {
        if (! address.isAllowedForRequests())
        {
            chain.problem = QXVTransferProblem::RefusedAddress;
            chain.warning = "refusing the address \"" + shown + "\": only https, or http to a loopback address, is allowed";
            return chain;
        }
        if (address.isNeverResolved())
            return chain;

        // An authentication line goes only to the origin it was made for.
        if (authenticationHeader.isNotEmpty() && address.getOrigin() != firstOrigin)
            headerLines.removeString (authenticationHeader);

        QXVHttpExchange exchange (address, method, headerLines, body, QXVRequestBase::CONNECTION_TIMEOUT_MILLISECONDS);
        chain.outcome = exchange.perform (sink, shouldStop);
        chain.statusCode = exchange.getStatusCode();
        if (chain.outcome != QXVHttpExchange::Outcome::Answered)
            return chain;

        const auto location = exchange.getRedirectAddress();
        if (location.isEmpty())
            return chain;

        chain.outcome = QXVHttpExchange::Outcome::Failed;
        if (hop >= maxRedirects)
        {
            chain.problem = QXVTransferProblem::TooManyRedirects;
            chain.warning = "giving up after " + juce::String (maxRedirects) + " redirects";
            return chain;
        }

        // 307 and 308 repeat the request as it was; the others continue with a plain GET.
        if (chain.statusCode != 307 && chain.statusCode != 308)
        {
            method = "GET";
            body.reset();
        }
        address = address.resolve (location);
        shown = location;
    }
}

void reportHops (QXVRequestBase& request, const HopChain& chain)
{
    if (chain.problem != QXVTransferProblem::None)
        request.mTransferProblem = chain.problem;
    if (chain.warning.isNotEmpty())
        request.getProcessorInterface()->getLogStream() << logWarn << request.getLogLinePreamble() << chain.warning;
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

QXVThreadPoolJobBase::JobStatus QXVRequestBase::runJob()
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

    // The request waits for the reply, its deadline or a stop, whichever comes first; a stop ends the
    // transfer at once (or, for a request that finishes after a stop, hands it its short grace), so
    // closing an instance never waits for a server.
    auto transfer = std::make_shared<TextTransfer>();
    transfer->deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (TEXT_DEADLINE_MILLISECONDS);
    const auto method = juce::String (mIsPost ? "POST" : "GET");
    const auto authentication = mAuthenticationHeader;
    auto run = [transfer, url, method, headerLines, authentication]
    {
        const auto sink = [&transfer = *transfer] (QXVHttpExchange&, const char* data, size_t size)
        {
            if (transfer.reply.getDataSize() + size > (size_t) MAX_TEXT_REPLY_BYTES)
            {
                transfer.tooLong = true;
                return false;
            }
            return transfer.reply.write (data, size);
        };
        transfer->chain = followRedirects (url, false, method, headerLines, authentication, MAX_REDIRECTS, sink, [&transfer = *transfer] { return transfer.shouldStop(); });
        transfer->finish();
    };

    if (! mFinishesAfterStop)
    {
        transfer->stopCheck = [] { return _isStopRequested(); };
        run();
    }
    else if (! StoppedTransfers::get().start (std::move (run)))
    {
        return noAnswer (QXVRequestCompletionStatus::EarlyTermination);
    }
    else
    {
        while (! transfer->waitFinished (QXVHttpExchange::STOP_POLL_MILLISECONDS))
        {
            if (_isStopRequested())
            {
                transfer->beginGrace();
                return noAnswer (QXVRequestCompletionStatus::EarlyTermination);
            }
        }
    }

    const auto& chain = transfer->chain;
    const auto& reply = transfer->reply;
    const bool tooLong = transfer->tooLong;
    reportHops (*this, chain);

    if (chain.outcome == QXVHttpExchange::Outcome::Stopped)
        return noAnswer (_isStopRequested() ? QXVRequestCompletionStatus::EarlyTermination : QXVRequestCompletionStatus::NetworkFailure);

    // A reply cut short, refused or larger than any this service sends is no answer at all.
    const auto code = chain.statusCode;
    if (tooLong || chain.outcome != QXVHttpExchange::Outcome::Answered || code <= 0)
        return noAnswer();

    // The text is for the log; the bytes are what the reply's reader checks.
    auto body = juce::String::createStringFromData (reply.getData(), (int) reply.getDataSize());
    std::string bytes (static_cast<const char*> (reply.getData()), reply.getDataSize());
    return { code == 200 ? QXVRequestCompletionStatus::Success : QXVRequestCompletionStatus::BadStatus, code, std::move (body), std::move (bytes) };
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

    // A link at the package's own name is replaced by the package, as any file there is; a link
    // on the way to its folder is refused by the check below.
    QXVSafeFileWriter::removeLinkAt (mDownloadFile);
    if (! QXVFolderManager::verifyReadWriteAccess (mDownloadFile))
        return noAnswer (QXVRequestCompletionStatus::PermissionsFailure);

    if (mDownloadFile.existsAsFile())
        QXVSafeFileWriter::removeFile (mDownloadFile);

    // The package goes to a temporary file beside the target, made new without following a link;
    // only the whole package, flushed to the disk, replaces the target.
    const auto temporaryName = createTemporaryFileFor (mDownloadFile).getFileName();
    std::unique_ptr<QXVSafeFileWriter::PendingFile> output;
    juce::int64 received = 0, declaredLength = -1, limit = mMaxDownloadBytes;
    QXVTransferProblem problem = QXVTransferProblem::None;
    bool writeFailed = false;
    auto writeResult = QXVSafeFileWriter::Result::Ok;

    const auto noteWriteFailure = [&] (QXVSafeFileWriter::Result result)
    {
        writeFailed = true;
        writeResult = result;
        if (result == QXVSafeFileWriter::Result::NoSpace)
            problem = QXVTransferProblem::NoDiskSpace;
    };

    // Checks what the reply declares before anything is written: it bounds the reply, no installer
    // comes near the absolute limit, and the volume must hold it.
    const auto openOutput = [&] (juce::int64 declared)
    {
        declaredLength = declared;
        if (declared > mMaxDownloadBytes)
        {
            problem = QXVTransferProblem::TooLarge;
            return false;
        }
        if (declared > 0)
            limit = juce::jmin (declared, mMaxDownloadBytes);

        if (folder.getBytesFreeOnVolume() < juce::jmax ((juce::int64) 0, declared) + FREE_SPACE_RESERVE_BYTES)
        {
            noteWriteFailure (QXVSafeFileWriter::Result::NoSpace);
            return false;
        }
        output = std::make_unique<QXVSafeFileWriter::PendingFile> (mDownloadFile, temporaryName);
        if (! output->isOpen())
        {
            noteWriteFailure (output->getResult());
            return false;
        }
        return true;
    };

    const auto sink = [&] (QXVHttpExchange& exchange, const char* data, size_t size)
    {
        // Only a 200 reply is written; any other ends at its first byte.
        if (exchange.getStatusCode() != 200)
            return false;
        if (output == nullptr && ! openOutput (exchange.getDeclaredLength()))
            return false;
        if (received + (juce::int64) size > limit)
        {
            problem = QXVTransferProblem::TooLarge;
            return false;
        }
        if (! output->write (data, size))
        {
            noteWriteFailure (output->getResult());
            return false;
        }
        received += (juce::int64) size;
        return true;
    };

    // The request waits for the transfer, its deadline or a stop; either ends the transfer at once.
    const bool hasDeadline = mDownloadDeadlineMilliseconds > 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (juce::jmax (0, mDownloadDeadlineMilliseconds));
    bool deadlinePassed = false;
    const auto shouldStop = [&]
    {
        if (_isStopRequested())
            return true;
        deadlinePassed = hasDeadline && std::chrono::steady_clock::now() >= deadline;
        return deadlinePassed;
    };

    // No extra header lines: the package host is not the web service.
    const auto chain = followRedirects (getURL(), mIsPost, mIsPost ? "POST" : "GET", {}, {}, MAX_DOWNLOAD_REDIRECTS, sink, shouldStop);
    reportHops (*this, chain);

    const auto code = chain.statusCode;
    QXVRequestResponse response = noAnswer();
    if (chain.outcome == QXVHttpExchange::Outcome::Stopped)
    {
        if (_isStopRequested())
            response = noAnswer (QXVRequestCompletionStatus::EarlyTermination);
        else
            mTransferProblem = QXVTransferProblem::DeadlinePassed;
    }
    else if (problem != QXVTransferProblem::None)
    {
        mTransferProblem = problem;
        if (writeFailed)
            response = noAnswer (QXVRequestCompletionStatus::FileFailure);
    }
    else if (writeFailed)
    {
        response = noAnswer (QXVRequestCompletionStatus::FileFailure);
    }
    else if (code > 0 && code != 200 && chain.outcome != QXVHttpExchange::Outcome::Failed)
    {
        response = { QXVRequestCompletionStatus::BadStatus, code, std::nullopt };
    }
    else if (chain.outcome == QXVHttpExchange::Outcome::Answered && code == 200)
    {
        // An empty package still makes its file.
        if (output == nullptr && ! openOutput (0))
            response = noAnswer (QXVRequestCompletionStatus::FileFailure);
        else if (declaredLength > 0 && received != declaredLength)
            response = noAnswer();
        else if (const auto committed = output->commit(); committed != QXVSafeFileWriter::Result::Ok)
        {
            noteWriteFailure (committed);
            mTransferProblem = problem;
            response = noAnswer (QXVRequestCompletionStatus::FileFailure);
        }
        else
            response = { QXVRequestCompletionStatus::Success, 200, std::nullopt };
    }

    // A folder the user may not write is a permissions problem, as the access check above finds.
    if (writeFailed && writeResult == QXVSafeFileWriter::Result::PermissionDenied
        && response.status == QXVRequestCompletionStatus::FileFailure)
        response.status = QXVRequestCompletionStatus::PermissionsFailure;
    if (writeFailed)
        getProcessorInterface()->getLogStream() << logWarn << getLogLinePreamble() << "download not written to "
                                                << mDownloadFile.getFullPathName() << ": " << QXVSafeFileWriter::describe (writeResult);
    // A package that did not arrive whole leaves no temporary file behind.
    output.reset();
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
    // A download only ever writes a plain file of its own: a link or a pipe under such a name is
    // nobody's, and its age would be read from wherever it points.
    struct stat info {};
    if (::lstat (file.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
        return false;
    const auto age = juce::Time::getCurrentTime() - juce::Time ((juce::int64) info.st_mtime * 1000);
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
    auto* job = QXVThreadPoolJobBase::getCurrentThreadPoolJob();
    return job != nullptr && job->shouldExit();
}
