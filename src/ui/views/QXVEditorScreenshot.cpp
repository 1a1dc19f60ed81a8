/*
 * Captures the editor at captureScale, names the file after the local time, writes it to the
 * user's desktop and reveals it. Any failed step leaves no file behind and returns an empty File.
 */
#include "QXVEditorScreenshot.h"

#include "platform/QXVDesktopActions.h"

juce::Image QXVEditorScreenshot::capture (juce::Component& editor)
{
    return editor.createComponentSnapshot (editor.getLocalBounds(), true, captureScale);
}

juce::String QXVEditorScreenshot::getFileName (juce::Time localTime)
{
    // toString with these flags gives the date and the time with seconds on a 12-hour clock. The
    // ".png" extension is what selects the PNG writer in save.
    return "Orbitone " + localTime.toString (true, true, true, false) + ".png";
}

juce::File QXVEditorScreenshot::save (const juce::Image& image, juce::Time localTime)
{
    const auto desktop = juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
    // A fresh account may have no desktop folder yet.
    if (! desktop.isDirectory())
        desktop.createDirectory();

    const auto file = desktop.getChildFile (getFileName (localTime));
    // FileOutputStream appends to an existing file, so a second shot within the same second would
    // otherwise grow the old file.
    file.deleteFile();
    {
        juce::FileOutputStream stream (file, 16384);
        if (! stream.openedOk())
            return {};
        auto* format = juce::ImageFileFormat::findImageFormatForFileExtension (file);
        if (format == nullptr || ! format->writeImageToStream (image, stream))
        {
            // A failed or missing encoder leaves a zero-byte file, which the size check below then
            // deletes.
            stream.setPosition (0);
            stream.truncate();
        }
    }

    // The inner scope has already closed the stream, so the size read here is what was actually
    // written.
    if (! file.existsAsFile() || file.getSize() == 0)
    {
        file.deleteFile();
        return {};
    }
    QXVDesktopActions::get().revealToUser (file);
    return file;
}
