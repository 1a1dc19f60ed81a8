#include "QXVEditorScreenshot.h"

#include "frame/QXVSafeFileWriter.h"
#include "platform/QXVDesktopActions.h"

juce::Image QXVEditorScreenshot::capture (juce::Component& editor)
{
    return editor.createComponentSnapshot (editor.getLocalBounds(), true, captureScale);
}

juce::String QXVEditorScreenshot::getFileName (juce::Time localTime)
{
    return "Orbitone " + localTime.toString (true, true, true, false) + ".png";
}

juce::File QXVEditorScreenshot::save (const juce::Image& image, juce::Time localTime)
{
    const auto desktop = juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
    // A fresh account may have no desktop folder yet.
    if (! desktop.isDirectory())
        desktop.createDirectory();

    const auto file = desktop.getChildFile (getFileName (localTime));
    juce::MemoryOutputStream picture;
    auto* format = juce::ImageFileFormat::findImageFormatForFileExtension (file);
    if (format == nullptr || ! format->writeImageToStream (image, picture) || picture.getDataSize() == 0)
        return {};

    // Put in place whole, in one step: whatever had the name, a link or a pipe included, is
    // replaced, never written through or waited on.
    if (QXVSafeFileWriter::replaceFile (file, picture.getData(), picture.getDataSize(), desktop) != QXVSafeFileWriter::Result::Ok)
        return {};

    QXVDesktopActions::get().revealToUser (file);
    return file;
}
