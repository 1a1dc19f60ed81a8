#include "QXVFactorySubPresets.h"

#include "BinaryData.h"
#include "frame/QXVFolderManager.h"
#include "frame/QXVLogger.h"

#include <atomic>
#include <cerrno>
#include <unistd.h>

namespace
{
std::atomic<bool> installOnLoad { true };

const char* findResource (const juce::String& originalFileName, int& size)
{
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const auto* name = BinaryData::namedResourceList[i];
        if (originalFileName == BinaryData::getNamedResourceOriginalFilename (name))
            return BinaryData::getNamedResource (name, size);
    }
    size = 0;
    return nullptr;
}

juce::Array<QXVFactorySubPresets::Entry> readBank()
{
    juce::Array<QXVFactorySubPresets::Entry> bank;
    int manifestSize = 0;
    const auto* manifest = findResource (QXVFactorySubPresets::MANIFEST_FILE_NAME, manifestSize);
    if (manifest == nullptr)
        return bank;

    juce::StringArray lines;
    lines.addLines (juce::String::fromUTF8 (manifest, manifestSize));
    for (const auto& line : lines)
    {
        const auto path = line.trim();
        if (path.isEmpty())
            continue;
        QXVFactorySubPresets::Entry entry;
        entry.folder = path.upToLastOccurrenceOf ("/", false, false);
        entry.fileName = path.fromLastOccurrenceOf ("/", false, false);
        entry.data = findResource (entry.fileName, entry.size);
        // A line without a folder or without its file is a build fault; the rest of the bank still goes out.
        if (entry.folder.isEmpty() || entry.data == nullptr)
        {
            jassertfalse;
            continue;
        }
        bank.add (entry);
    }
    return bank;
}

enum class WriteResult
{
    Written,
    AlreadyThere,
    Failed
};

// The bytes go to a hidden file first and get the real name in one step that fails when the name is
// taken, so a file that appeared meanwhile (another instance, the user) is never replaced, and no
// listing ever sees half a preset.
WriteResult writeIfMissing (const juce::File& target, const QXVFactorySubPresets::Entry& entry)
{
    // Instances in other processes or threads may install at the same moment: each writes its own file.
    const auto temporary = target.getSiblingFile ("." + target.getFileName() + "." + juce::Uuid().toString() + ".installing");
    bool written = false;
    {
        juce::FileOutputStream stream (temporary);
        written = stream.openedOk() && stream.write (entry.data, (size_t) entry.size);
        stream.flush();
        written = written && stream.getStatus().wasOk();
    }

    auto result = WriteResult::Failed;
    if (written)
    {
        if (::link (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0)
            result = WriteResult::Written;
        else if (errno == EEXIST)
            result = WriteResult::AlreadyThere;
    }
    temporary.deleteFile();
    return result;
}
} // namespace

const juce::Array<QXVFactorySubPresets::Entry>& QXVFactorySubPresets::getBank()
{
    static const auto bank = readBank();
    return bank;
}

int QXVFactorySubPresets::installMissing (const juce::String& subPresetType)
{
    const auto typeFolder = QXVFolderManager::getSubPresetsFolder (subPresetType);
    int written = 0;
    juce::String skippedFolder;
    for (const auto& entry : getBank())
    {
        if (entry.folder == skippedFolder)
            continue;

        const auto folder = typeFolder.getChildFile (entry.folder);
        const auto target = folder.getChildFile (entry.fileName);
        if (target.exists())
            continue;

        // Another instance may make the folder between the check and the creation.
        const bool folderReady = folder.createDirectory().wasOk() || folder.isDirectory();
        const auto result = folderReady ? writeIfMissing (target, entry) : WriteResult::Failed;
        if (result == WriteResult::Failed)
        {
            QXVLogger::writeToLogStatic ("Factory presets not written: cannot write to " + folder.getFullPathName(), QXVLogLevel::WARN_LEVEL);
            skippedFolder = entry.folder;
            continue;
        }
        if (result == WriteResult::Written)
            ++written;
    }
    return written;
}

void QXVFactorySubPresets::setInstallOnLoad (bool shouldInstall) { installOnLoad = shouldInstall; }

bool QXVFactorySubPresets::isInstalledOnLoad() { return installOnLoad; }
