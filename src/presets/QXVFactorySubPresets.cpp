#include "QXVFactorySubPresets.h"

#include "BinaryData.h"
#include "frame/QXVFolderManager.h"
#include "frame/QXVLogger.h"
#include "frame/QXVSafeFileWriter.h"

#include <atomic>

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

} // namespace

const juce::Array<QXVFactorySubPresets::Entry>& QXVFactorySubPresets::getBank()
{
    static const auto bank = readBank();
    return bank;
}

int QXVFactorySubPresets::installMissing (const juce::String& subPresetType)
{
    const auto typeFolder = QXVFolderManager::getSubPresetsFolder (subPresetType);
    if (QXVSafeFileWriter::isBehindLink (typeFolder))
    {
        QXVLogger::writeToLogStaticOnce ("Factory presets not written, a link is in the way: " + typeFolder.getFullPathName(),
                                         QXVLogLevel::WARN_LEVEL);
        return 0;
    }

    int written = 0;
    juce::String skippedFolder;
    for (const auto& entry : getBank())
    {
        if (entry.folder == skippedFolder)
            continue;

        // Every level is made as a real folder and the file is made new, never through a link: a
        // link planted at a folder's or the file's name is left alone and the file is not written.
        // Instances in other processes or threads may install at the same moment; the one whose
        // file arrives second finds the name taken.
        const auto folder = typeFolder.getChildFile (entry.folder);
        const auto target = folder.getChildFile (entry.fileName);
        const auto result = QXVSafeFileWriter::writeNewFile (target, entry.data, (size_t) entry.size);
        if (result == QXVSafeFileWriter::Result::Ok)
        {
            ++written;
        }
        else if (result == QXVSafeFileWriter::Result::LinkRefused)
        {
            const bool folderRefused = QXVSafeFileWriter::isBehindLink (folder);
            QXVLogger::writeToLogStaticOnce ("Factory presets not written, a link is in the way: "
                                                 + (folderRefused ? folder : target).getFullPathName(),
                                             QXVLogLevel::WARN_LEVEL);
            if (folderRefused)
                skippedFolder = entry.folder;
        }
        else if (result != QXVSafeFileWriter::Result::AlreadyExists)
        {
            QXVLogger::writeToLogStatic ("Factory presets not written: cannot write to " + folder.getFullPathName() + " ("
                                             + QXVSafeFileWriter::describe (result) + ")",
                                         QXVLogLevel::WARN_LEVEL);
            skippedFolder = entry.folder;
        }
    }
    return written;
}

void QXVFactorySubPresets::setInstallOnLoad (bool shouldInstall) { installOnLoad = shouldInstall; }

bool QXVFactorySubPresets::isInstalledOnLoad() { return installOnLoad; }
