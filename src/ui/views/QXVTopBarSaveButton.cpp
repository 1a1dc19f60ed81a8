#include "QXVTopBarSaveButton.h"

#include "frame/QXVFolderManager.h"
#include "frame/QXVLogger.h"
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
#include "frame/QXVPresetManagerInterface.h"
#include "presets/QXVSubPresetActions.h"


namespace
{
constexpr const char* PRESET_EXTENSION = ".xml";
constexpr const char* LINK_IN_THE_WAY = "A link stands where the preset would be saved. Presets are never saved through a link: choose another "
                                        "name or folder, and try again.";
} // namespace

QXVTopBarSaveButton::QXVTopBarSaveButton (QXVProcessorInterface* processorInterface) : QXVButton (processorInterface) {}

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
    request.owner = this;
    request.processorInterface = getProcessorInterface();
    // Only ".xml" files are listed, stepped through and drawn, so a name without it gets it, and
    // the question before replacing is asked of the completed name.
    request.defaultExtension = PRESET_EXTENSION;
    request.replaceQuestionTitle = "Replace preset?";

    // The dialog closes with this button; an answer never outlives it.
    juce::Component::SafePointer<QXVTopBarSaveButton> safeThis (this);
    QXVFileDialogs::get().launch (request, [safeThis] (const QXVFileDialogs::Answer& chosen) {
        if (auto* button = safeThis.getComponent())
            button->_saveChosenFile (chosen);
    });
}

std::string QXVTopBarSaveButton::completeFileName (const std::string& chosenName)
{
    return QXVFileDialogs::hasExtension (chosenName, PRESET_EXTENSION) ? chosenName : chosenName + PRESET_EXTENSION;
}

size_t QXVTopBarSaveButton::getLongestPresetName (const juce::File& folder)
{
    // The writer's temporary name always fits where the file's own name does.
    const auto extension = juce::String (PRESET_EXTENSION).getNumBytesAsUTF8();
    const auto limit = QXVSafeFileWriter::getNameLimit (folder);
    return limit > extension ? limit - extension : 0;
}

juce::String QXVTopBarSaveButton::findForbiddenCharactersIn (const juce::String& name)
{
    juce::String found;
    for (auto character : QXVFolderManager::findForbiddenCharacters)
        if (name.containsChar (character))
            found << juce::String::charToString (character);
    return found;
}

QXVTopBarSaveButton::SaveOutcome QXVTopBarSaveButton::_saveChosenFile (const QXVFileDialogs::Answer& chosen)
{
    if (chosen.isCancelled())
        return SaveOutcome::Cancelled;

    // The name keeps its bytes (a name listed from the disk need not be UTF-8); people read it as
    // the dialog showed it.
    const auto folder = chosen.folder;
    const auto fileName = completeFileName (chosen.fileName);
    const auto displayName = QXVFileDialogs::displayNameOf (fileName);
    const auto file = QXVFileDialogs::childFile (folder, displayName);
    const auto name = displayName.trim();
    const auto forbidden = findForbiddenCharactersIn (name);

    // The file's folder must lie two levels below the sub-presets root, as the group's "User" folder
    // does. Paths are compared exactly: on this system a difference in case is another folder.
    const auto root = QXVFolderManager::getSubPresetsRootFolder().getFullPathName();
    if (folder.getParentDirectory().getParentDirectory().getFullPathName() != root)
    {
        _refuse (file, "Invalid preset location", "Please select a valid location such as the \"User\" folder.");
        return SaveOutcome::InvalidLocation;
    }

    // A name holding "/" names no file of the folder, so nothing there can be checked for it: it is
    // refused at once, as the name's fault it is.
    if (fileName.find ('/') != std::string::npos)
    {
        _refuse (file, "Incompatible preset name", "Preset names cannot contain \"" + forbidden + "\"");
        return SaveOutcome::ForbiddenCharacters;
    }

    // A folder typed into the dialog is made here; a refused name leaves no empty folder behind.
    // Made level by level as real folders: a folder typed below a planted link is not made.
    const bool madeFolder = ! folder.isDirectory() && QXVSafeFileWriter::createFolder (folder) == QXVSafeFileWriter::Result::Ok;
    const auto refuse = [&folder, madeFolder] (SaveOutcome outcome) {
        if (madeFolder)
            QXVSafeFileWriter::removeEmptyFolder (folder);
        return outcome;
    };

    // A preset is never written through a link, and the user learns that rather than a wrong cause.
    if (QXVSafeFileWriter::isBehindLink (folder, fileName))
    {
        QXVLogger::writeToLogStatic ("Sub-preset not saved, a link is in the way: " + file.getFullPathName(), QXVLogLevel::WARN_LEVEL);
        _queueNotification ("Preset not saved", LINK_IN_THE_WAY);
        return refuse (SaveOutcome::LinkInTheWay);
    }

    // Nothing can be written on a read-only disk, whatever its permissions say: said as it is,
    // rather than as a permission to repair or a write to try again.
    if (QXVSafeFileWriter::isOnReadOnlyFileSystem (folder))
    {
        QXVLogger::writeToLogStatic ("Sub-preset not saved, the disk is read-only: " + file.getFullPathName(), QXVLogLevel::WARN_LEVEL);
        _reportWriteFailure (file, displayName, QXVSafeFileWriter::Result::ReadOnly);
        return refuse (SaveOutcome::ReadOnly);
    }

    if (! QXVIssues::DiskPermissionsFailed::checkAccess (getProcessorInterface(), file))
        return refuse (SaveOutcome::NoAccess);

    if (name == ".xml")
    {
        _refuse (file, "Empty preset name", "Enter a name for your preset, and try again.");
        return refuse (SaveOutcome::EmptyName);
    }

    if (forbidden.isNotEmpty())
    {
        _refuse (file, "Incompatible preset name", "Preset names cannot contain \"" + forbidden + "\"");
        return refuse (SaveOutcome::ForbiddenCharacters);
    }

    // The file system's limit counts bytes, so letters beyond ASCII take more of it.
    const auto longest = getLongestPresetName (folder);
    if (fileName.size() - juce::String (PRESET_EXTENSION).getNumBytesAsUTF8() > longest)
    {
        _refuse (file, "Preset name too long", "Preset names cannot be longer than " + juce::String ((juce::int64) longest)
                                                   + " characters (fewer with accented letters or other scripts). Shorten the name, "
                                                     "and try again.");
        return refuse (SaveOutcome::NameTooLong);
    }

    return _writeSubPreset (folder, fileName);
}

QXVTopBarSaveButton::SaveOutcome QXVTopBarSaveButton::_writeSubPreset (const juce::File& folder, const std::string& fileName)
{
    auto* processor = getProcessorInterface();
    auto* node = processor->getAudioGraphManagerInterface()->getNodeProcessor (mNodeID);
    if (node == nullptr)
        return SaveOutcome::WriteFailed;

    // Building the sub-preset names the node's sound after the file; until the file exists the
    // node keeps the name it had, so a failed save leaves the bar showing a preset that exists.
    const auto displayName = QXVFileDialogs::displayNameOf (fileName);
    const auto file = QXVFileDialogs::childFile (folder, displayName);
    auto& state = node->getNodeState();
    const auto previousName = state[QXVSubPresetActions::SUB_PRESET_NAME];
    const auto newName = file.getFileNameWithoutExtension();
    auto tree = processor->getPresetManagerInterface()->getSubPresetActions()->getStandardSubPreset (mNodeID, newName);
    state.setProperty (QXVSubPresetActions::SUB_PRESET_NAME, previousName, nullptr);

    QXVSubPresetActions::stampFileMeta (tree);
    const auto xmlText = QXVStoredXmlWriter::toText (tree);

    // UTF-8 without a byte-order mark, CR LF line ends.
    juce::MemoryOutputStream bytes;
    bytes.writeText (xmlText, false, false, "\r\n");

    // Written beside the target under a name no listing picks up, flushed to the disk, then moved
    // over it in one step: until the move the old file stays as it was.
    const auto written = QXVSafeFileWriter::replaceFile (folder, fileName, bytes.getData(), bytes.getDataSize());
    if (written != QXVSafeFileWriter::Result::Ok)
    {
        QXVLogger::writeToLogStatic ("Sub-preset could not be saved (" + QXVSafeFileWriter::describe (written) + "): " + file.getFullPathName(),
                                     QXVLogLevel::ERROR_LEVEL);
        _reportWriteFailure (file, displayName, written);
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

void QXVTopBarSaveButton::_refuse (const juce::File& file, const juce::String& title, const juce::String& message)
{
    // The log tells support which refusal a user met, in the notification's own words.
    QXVLogger::writeToLogStatic ("Sub-preset not saved, " + title + " (" + message + "): " + file.getFullPathName(), QXVLogLevel::INFO_LEVEL);
    _queueNotification (title, message);
}

void QXVTopBarSaveButton::_reportWriteFailure (const juce::File& file, const juce::String& displayName, QXVSafeFileWriter::Result result)
{
    auto* processor = getProcessorInterface();
    switch (result)
    {
        case QXVSafeFileWriter::Result::PermissionDenied:
            processor->getActionableIssueManager()->addActionableIssue (std::make_shared<QXVIssues::DiskPermissionsFailed> (processor, file),
                                                                        true, true);
            return;
        case QXVSafeFileWriter::Result::NoSpace:
            _queueNotification ("Disk full", "Free some space on the disk, and try again.");
            return;
        case QXVSafeFileWriter::Result::NameTooLong:
            _queueNotification ("Preset name too long", "The name is too long for this disk. Shorten the name, and try again.");
            return;
        case QXVSafeFileWriter::Result::LinkRefused:
            _queueNotification ("Preset not saved", LINK_IN_THE_WAY);
            return;
        case QXVSafeFileWriter::Result::ReadOnly:
            _queueNotification ("Preset not saved", "The preset folder is on a read-only disk. Make the disk writable, and try again.");
            return;
        case QXVSafeFileWriter::Result::Ok:
        case QXVSafeFileWriter::Result::AlreadyExists:
        case QXVSafeFileWriter::Result::Failed:
            break;
    }
    _queueNotification ("Preset not saved", "\"" + displayName + "\" could not be written to the disk. Please try again.");
}
