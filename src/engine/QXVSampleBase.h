#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <memory>

class QXVGlobalFormatManager;

// An audio file opened through the program-wide format manager. Subclasses decide what to keep
// of it once a reader is open. Message thread only: loading reads the disk and allocates.
class QXVSampleBase
{
public:
    // Results of loadFile.
    enum LoadResult
    {
        LOAD_OK = 0,
        LOAD_NO_READER_READ_ONLY = 1,  // no format could read it, and the file is not writable
        LOAD_FILE_MISSING = 2,         // empty path, missing file or a folder
        LOAD_NO_FORMAT = 3,            // no registered format claims the extension
        LOAD_NO_READER = 4,            // no format could read it, although the file is writable
        LOAD_UNUSABLE_READER = 5       // a reader opened, but without channels or too long to hold
    };

    explicit QXVSampleBase (QXVGlobalFormatManager* formatManager);
    virtual ~QXVSampleBase();

    // Opens the file with the first registered format that reads it and hands it to
    // readerInitialized. Returns a LoadResult; on any failure the sample reports nothing loaded.
    int loadFile (const juce::File& file);

    int mNumSamples = 0;
    QXVGlobalFormatManager* const mFormatManager;
    int mNumChannels = 0;
    float mSampleRate = 0.0f;
    juce::File mFile;
    int mIsLoaded = 0;
    std::unique_ptr<juce::AudioFormatReader> mReader;

protected:
    // Called after a reader is open and the length, channel count and rate are stored.
    virtual void readerInitialized() = 0;
    // Called when a load fails, so that a subclass drops what it kept of an earlier file.
    virtual void readerReleased() {}

private:
    int _fail (int result);
    std::unique_ptr<juce::AudioFormatReader> _createReader (const juce::File& file) const;
};
