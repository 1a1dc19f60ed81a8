#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>

class QXVProcessorInterface;

// Open and save dialogs. Every dialog goes through the one installed instance, so tests can
// install a stand-in that answers without a window. Dialogs are asynchronous: the callback runs
// later on the message thread with the chosen file, or with an empty answer when the user cancels.
//
// The plug-in's own dialog is a panel inside the editor that asked for it: never a window of its
// own, never modal, and it starts no program and no thread. It closes, without answering, when the
// component that asked for it or the view it covers goes, so nothing of it outlives the editor.
class QXVFileDialogs
{
public:
    struct Request
    {
        juce::String title;
        juce::File initialLocation;
        juce::String filePatterns;    // e.g. "*.wav;*.aif", empty for any file
        int flags = 0;                // juce::FileBrowserComponent::FileChooserFlags: saveMode, warnAboutOverwriting
        // The component asking: the dialog covers the editor view it lies in and closes with it.
        juce::Component* owner = nullptr;
        QXVProcessorInterface* processorInterface = nullptr;
        // Save mode: the extension a typed name without it is given (".xml"), before the question
        // asked when the name is taken, whose title this is.
        juce::String defaultExtension;
        juce::String replaceQuestionTitle { "Replace file?" };
    };

    // The chosen file as its folder and its name's bytes: a name listed from the disk need not be
    // UTF-8 (a Latin-1 "ä" is one byte), and juce::String would not keep such bytes as they are.
    struct Answer
    {
        juce::File folder;    // empty when cancelled
        std::string fileName; // the bytes of the name, exactly as the folder holds (or will hold) it

        Answer() = default;
        Answer (juce::File chosenFolder, std::string name) : folder (std::move (chosenFolder)), fileName (std::move (name)) {}
        // A file whose name is UTF-8, as a dialog that only knows files answers.
        Answer (const juce::File& file);

        bool isCancelled() const { return folder == juce::File() || fileName.empty(); }
        // The name for people to read: UTF-8 as it is, any other byte read as Latin-1.
        juce::String getDisplayName() const { return displayNameOf (fileName); }
        // The file as the toolkit names it: exact only when the name is UTF-8.
        juce::File getFile() const { return isCancelled() ? juce::File() : childFile (folder, getDisplayName()); }
        operator juce::File() const { return getFile(); }
    };

    using Callback = std::function<void (const Answer& chosen)>;

    virtual ~QXVFileDialogs() = default;

    // Shows the dialog; a dialog launched while another is open over the same view replaces it (the
    // first one's callback never runs).
    virtual void launch (const Request& request, Callback callback) = 0;

    // The installed dialogs, or the plug-in's own when none are installed.
    static QXVFileDialogs& get();

    // Installs other dialogs (nullptr restores the plug-in's own) and returns the ones installed
    // before. The caller keeps ownership and must restore the previous ones before deleting its own.
    static QXVFileDialogs* install (QXVFileDialogs* dialogs);

    // Whether the bytes are UTF-8 as the standard defines it: no overlong form, no surrogate, nothing
    // beyond U+10FFFF, no truncated sequence.
    static bool isUtf8 (const std::string& bytes);
    // UTF-8 bytes as they are; any other name byte by byte as Latin-1, the encoding such names
    // most often come from.
    static juce::String displayNameOf (const std::string& bytes);
    // The entry of that name in the folder, the name taken as a name: juce::File::getChildFile reads
    // it as a path ("~x" as a user's home, "a/b" as a folder below), which a name typed or listed
    // never is. A name holding "/" names no entry; it gives the path it spells.
    static juce::File childFile (const juce::File& folder, const juce::String& name);
    // Whether the name's bytes end with the extension, letter case ignored in the ASCII range only
    // (extensions are ASCII; any other byte matches only itself).
    static bool hasExtension (const std::string& name, const std::string& extension);
};
