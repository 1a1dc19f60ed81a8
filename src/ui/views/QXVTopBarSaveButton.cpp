#include "QXVTopBarSaveButton.h"

#include "frame/QXVFolderManager.h"
#include "frame/QXVLogger.h"
#include "frame/QXVSafeFileWriter.h"
#include "frame/QXVStoredXmlWriter.h"
#include "frame/QXVMessageManagerInterface.h"
#include "frame/QXVProcessorInterface.h"
#include "graph/QXVAudioGraphManagerInterface.h"
#include "graph/QXVProcessorNodeBase.h"
#include "online/QXVActionableIssueManagerInterface.h"
#include "online/QXVAnalyticsManagerInterface.h"
#include "online/QXVDiskPermissionsFailed.h"
#include "online/QXVIssueIcons.h"
#include "online/QXVNotification.h"
#include "online/QXVYesNo.h"
#include "platform/QXVFileDialogs.h"
#include "presets/QXVPresetManagerInterface.h"
#include "presets/QXVSubPresetActions.h"

#include <cstdio>

namespace
{
constexpr int STREAM_BUFFER_SIZE = 16384;

std::unique_ptr<juce::OutputStream> openFileStream (const juce::File& file)
{
    auto stream = std::make_unique<juce::FileOutputStream> (file, STREAM_BUFFER_SIZE);
    if (! stream->openedOk())
        return nullptr;
    return stream;
}

// Writes the whole text and makes sure it reached the disk.
bool writeAll (juce::OutputStream& stream, const juce::String& text)
{
    if (! stream.writeText (text, false, false, "\r\n"))
        return false;
    stream.flush();
    if (auto* fileStream = dynamic_cast<juce::FileOutputStream*> (&stream))
        return fileStream->getStatus().wasOk();
    return true;
}
} // namespace

QXVTopBarSaveButton::QXVTopBarSaveButton (QXVProcessorInterface* processorInterface)
    : QXVButton (processorInterface), mOpenStream (openFileStream)
{
}

QXVTopBarSaveButton::~QXVTopBarSaveButton() = default;

void QXVTopBarSaveButton::mouseDown (const juce::MouseEvent& e)
{
    QXVButton::mouseDown (e);
    if (! mSubPresetMode)
    {
        auto* bus = getProcessorInterface()->getMessageManagerInterface();
        bus->postMessage ("CLOSE_MOD_MATRIX");
        bus->postMessage ("SHOW_SAVE_PRESET_VIEW");
        return;
    }
    _launchSaveDialog();
}

void QXVTopBarSaveButton::_launchSaveDialog()
{
    QXVFileDialogs::Request request;
    request.title = "Save preset";
    request.initialLocation = QXVFolderManager::getUserSubPresetsFolder (mSubPresetGroupName);
    request.filePatterns = "*.xml";
    request.flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                    | juce::FileBrowserComponent::warnAboutOverwriting;

    // The dialog may answer after the bar has gone; then the answer does nothing.
    juce::Component::SafePointer<QXVTopBarSaveButton> safeThis (this);
    QXVFileDialogs::get().launch (request, [safeThis] (const juce::File& chosen) {
        if (auto* button = safeThis.getComponent())
            button->_saveChosenFile (chosen);
    });
}

juce::File QXVTopBarSaveButton::completeFileName (const juce::File& chosen)
{
    if (chosen.getFileName().endsWithIgnoreCase (".xml"))
        return chosen;
    return chosen.getSiblingFile (chosen.getFileName() + ".xml");
}

juce::String QXVTopBarSaveButton::findForbiddenCharactersIn (const juce::String& name)
{
    juce::String found;
    for (auto character : QXVFolderManager::findForbiddenCharacters)
        if (name.containsChar (character))
            found << juce::String::charToString (character);
    return found;
}

QXVTopBarSaveButton::SaveOutcome QXVTopBarSaveButton::_saveChosenFile (const juce::File& chosen)
{
    if (chosen.getFullPathName().isEmpty())
        return SaveOutcome::Cancelled;

    // Only ".xml" files are listed, stepped through and drawn, so a name without it gets it.
    const auto file = completeFileName (chosen);
    const auto name = file.getFileName().trim();

    // The file's folder must lie two levels below the sub-presets root, as the group's "User" folder
    // does. Paths are compared exactly: on this system a difference in case is another folder.
    const auto root = QXVFolderManager::getSubPresetsRootFolder().getFullPathName();
    if (file.getParentDirectory().getParentDirectory().getParentDirectory().getFullPathName() != root)
    {
        _queueNotification ("Invalid preset location", "Please select a valid location such as the \"User\" folder.");
        return SaveOutcome::InvalidLocation;
    }

    // A folder typed into the dialog is made here; a refused name leaves no empty folder behind.
    const auto folder = file.getParentDirectory();
    // Made level by level as real folders: a folder typed below a planted link is not made.
    const bool madeFolder = ! folder.isDirectory() && QXVSafeFileWriter::createFolder (folder) == QXVSafeFileWriter::Result::Ok;
    const auto refuse = [&folder, madeFolder] (SaveOutcome outcome) {
        if (madeFolder)
            folder.deleteFile();
        return outcome;
    };

    if (! QXVIssues::DiskPermissionsFailed::checkAccess (getProcessorInterface(), file))
        return refuse (SaveOutcome::NoAccess);

    if (name == ".xml")
    {
        _queueNotification ("Empty preset name", "Enter a name for your preset, and try again.");
        return refuse (SaveOutcome::EmptyName);
    }

    const auto forbidden = findForbiddenCharactersIn (name);
    if (forbidden.isNotEmpty())
    {
        _queueNotification ("Incompatible preset name", "Preset names cannot contain \"" + forbidden + "\"");
        return refuse (SaveOutcome::ForbiddenCharacters);
    }

    // The dialog warned about the name the user typed, not about the one completed here.
    if (file != chosen && file.exists())
    {
        juce::Component::SafePointer<QXVTopBarSaveButton> safeThis (this);
        auto* processor = getProcessorInterface();
        auto question = std::make_shared<QXVIssues::YesNo> (
            processor, "Replace preset?", "\"" + file.getFileName() + "\" already exists. Do you want to replace it?", "",
            [safeThis, file] {
                if (auto* button = safeThis.getComponent())
                    button->_writeSubPreset (file);
            },
            nullptr, "Yes", "No", QXVIssueIcons::getUrgentIcon());
        processor->getActionableIssueManager()->addActionableIssue (question, true, true);
        return SaveOutcome::AwaitingConfirmation;
    }

    return _writeSubPreset (file);
}

QXVTopBarSaveButton::SaveOutcome QXVTopBarSaveButton::_writeSubPreset (const juce::File& file)
{
    auto* processor = getProcessorInterface();
    auto* node = processor->getAudioGraphManagerInterface()->getNodeProcessor (mNodeID);
    if (node == nullptr)
        return SaveOutcome::WriteFailed;

    // Building the sub-preset names the node's sound after the file; until the file exists the
    // node keeps the name it had, so a failed save leaves the bar showing a preset that exists.
    auto& state = node->getNodeState();
    const auto previousName = state[QXVSubPresetActions::SUB_PRESET_NAME];
    const auto newName = file.getFileNameWithoutExtension();
    auto tree = processor->getPresetManagerInterface()->getSubPresetActions()->getStandardSubPreset (mNodeID, newName);
    state.setProperty (QXVSubPresetActions::SUB_PRESET_NAME, previousName, nullptr);

    QXVSubPresetActions::stampFileMeta (tree);
    const auto xmlText = QXVStoredXmlWriter::toText (tree);

    // Written beside the target under a name no listing picks up, then moved over it in one step:
    // until the move the old file stays as it was.
    const auto temporary = file.getParentDirectory().getNonexistentChildFile ("." + file.getFileName(), ".saving", false);
    bool written = false;
    if (auto stream = mOpenStream ? mOpenStream (temporary) : nullptr)
        written = writeAll (*stream, xmlText);
    const bool moved = written && QXVSafeFileWriter::renameInFolder (temporary, file) == QXVSafeFileWriter::Result::Ok;
    if (! moved)
    {
        temporary.deleteFile();
        QXVLogger::writeToLogStatic ("Sub-preset could not be saved: " + file.getFullPathName(), QXVLogLevel::ERROR_LEVEL);
        processor->getActionableIssueManager()->addActionableIssue (std::make_shared<QXVIssues::DiskPermissionsFailed> (processor, file),
                                                                    true, true);
        return SaveOutcome::WriteFailed;
    }

    state.setProperty (QXVSubPresetActions::SUB_PRESET_NAME, newName, nullptr);
    processor->getMessageManagerInterface()->postMessage ("SUB_PRESET_SAVED", mSubPresetGroupName);
    if (auto* analytics = processor->getAnalyticsManagerInterface())
        analytics->pushSessionEvent (QXVEventType::SubPresetSaved);
    return SaveOutcome::Saved;
}

void QXVTopBarSaveButton::_queueNotification (const juce::String& title, const juce::String& message)
{
    auto* processor = getProcessorInterface();
    processor->getActionableIssueManager()->addActionableIssue (
        std::make_shared<QXVIssues::Notification> (processor, title, message, "", QXVIssueIcons::getUrgentIcon()), true, true);
}
