#include "QXVSampleBase.h"

#include "QXVGlobalFormatManager.h"
#include "frame/QXVRegularFileReader.h"

#include <limits>

QXVSampleBase::QXVSampleBase (QXVGlobalFormatManager* formatManager) : mFormatManager (formatManager) {}

QXVSampleBase::~QXVSampleBase() = default;

int QXVSampleBase::_fail (int result)
{
    mIsLoaded = 0;
    mNumSamples = 0;
    mNumChannels = 0;
    mReader.reset();
    readerReleased();
    return result;
}

std::unique_ptr<juce::AudioFormatReader> QXVSampleBase::_createReader (const juce::File& file) const
{
    // Registration order decides which format reads a file more than one of them claims.
    for (int i = 0; i < mFormatManager->getNumKnownFormats(); ++i)
    {
        auto* format = mFormatManager->getKnownFormat (i);
        if (! format->canHandleFile (file))
            continue;

        // A pipe or a device at the file's name is not opened: it would block or never end.
        QXVRegularFileReader::Result opened;
        auto stream = QXVRegularFileReader::openStream (file, std::numeric_limits<juce::int64>::max(), opened);
        if (stream == nullptr)
            continue;

        // The format deletes the stream itself when it cannot read it.
        if (auto* reader = format->createReaderFor (stream.release(), true))
            return std::unique_ptr<juce::AudioFormatReader> (reader);
    }
    return {};
}

int QXVSampleBase::loadFile (const juce::File& file)
{
    if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
        return _fail (LOAD_FILE_MISSING);
    if (mFormatManager == nullptr || mFormatManager->findFormatForFileExtension (file.getFileExtension()) == nullptr)
        return _fail (LOAD_NO_FORMAT);

    mFile = file;
    auto reader = _createReader (file);
    if (reader == nullptr)
        return _fail (file.hasWriteAccess() ? LOAD_NO_READER : LOAD_NO_READER_READ_ONLY);

    // The whole file is held as int-indexed float channels.
    if (reader->numChannels == 0 || reader->lengthInSamples < 0 || reader->lengthInSamples > std::numeric_limits<int>::max()
        || ! (reader->sampleRate > 0.0))
        return _fail (LOAD_UNUSABLE_READER);

    mReader = std::move (reader);
    mNumChannels = (int) mReader->numChannels;
    mNumSamples = (int) mReader->lengthInSamples;
    mSampleRate = (float) mReader->sampleRate;
    readerInitialized();
    mIsLoaded = 1;
    return LOAD_OK;
}
