#pragma once

#include "frame/QXVSafeFileWriter.h"
#include "ui/toolkit/QXVButton.h"
#include "ui/toolkit/QXVFileDialogs.h"

#include <string>

// The save button of the preset bar: a press asks for a file name in the sub-preset group's "User"
// folder and saves the node's sound there. The dialog asks before a taken name is replaced. A file is
// never lost: the new text goes to a temporary file that replaces the old one only once it is
// complete and on the disk. The file picked is the file written, whatever bytes its name holds.
// Refusals and failures become notifications that name their cause. Message thread only.
class QXVTopBarSaveButton : public QXVButton
{
public:
    explicit QXVTopBarSaveButton (QXVProcessorInterface* processorInterface);
    ~QXVTopBarSaveButton() override;

    void mouseDown (const juce::MouseEvent& e) override;

    // How one answer of the save dialog ended.
    enum class SaveOutcome
    {
        Saved,
        Cancelled,
        InvalidLocation,
        NoAccess,
        EmptyName,
        ForbiddenCharacters,
        NameTooLong,          // longer than the file system takes for a file name
        LinkInTheWay,         // a link stands at the file's name or at a folder above it
        ReadOnly,             // the folder is on a read-only disk
        WriteFailed
    };

    // Opens the save dialog; its answer goes to _saveChosenFile while this button exists.
    void _launchSaveDialog();
    // Checks the chosen file and saves into it (".xml" is added when missing).
    SaveOutcome _saveChosenFile (const QXVFileDialogs::Answer& chosen);
    // Writes the node's sound into the file named by its bytes in the folder, and makes the node
    // take the file's name.
    SaveOutcome _writeSubPreset (const juce::File& folder, const std::string& fileName);

    // The name the file gets: ".xml" added unless the name ends with it (in any case).
    static std::string completeFileName (const std::string& chosenName);
    // The characters of the name that no preset name may contain, in the order of the forbidden list.
    static juce::String findForbiddenCharactersIn (const juce::String& name);
    // The longest preset name, in bytes of UTF-8, whose file the folder takes.
    static size_t getLongestPresetName (const juce::File& folder);

    int mNodeID = -1;
    juce::String mSubPresetGroupName;
    bool mSubPresetMode = false;

private:
    void _queueNotification (const juce::String& title, const juce::String& message);
    // A refusal of the chosen name or folder: logged, and told in a notification.
    void _refuse (const juce::File& file, const juce::String& title, const juce::String& message);
    void _reportWriteFailure (const juce::File& file, const juce::String& displayName, QXVSafeFileWriter::Result result);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXVTopBarSaveButton)
};
