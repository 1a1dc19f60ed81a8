/*
 * Picks and loads a random preset on each press. In sub-preset mode it draws from the group's
 * master file list for mNodeID. Otherwise it draws from every preset of every pack that
 * _getPresetPacks accepts. Both paths first filter out the preset now loaded and "Default", then
 * take one candidate with a randomly seeded juce::Random. Pack metadata is read again on every
 * press, and refusals are remembered in mLoggedMetadataRefusals so that each file version is
 * logged only once.
 */
#include "QXVTopBarRandomPresetButton.h"

#include "frame/QXVFolderManager.h"
#include "frame/QXVGuardedJsonReader.h"
#include "frame/QXVLoggerStream.h"
#include "frame/QXVProcessorInterface.h"
#include "graph/QXVAudioGraphManagerInterface.h"
#include "graph/QXVProcessorNodeBase.h"
#include "frame/QXVCurrentPresetInfo.h"
#include "presets/QXVPresetActions.h"
#include "frame/QXVPresetManagerInterface.h"
#include "presets/QXVSubPresetActions.h"

namespace
{
// A pack's "type" string maps to its index here, matched case-sensitively: "artist" gives 3, while
// "Artist" matches nothing and falls back to 0.
const juce::StringArray packTypeNames { "user", "list", "factory", "artist", "expansion" };
// A pack's metadata is a small flat object; these leave room for far more than any carries.
constexpr QXVGuardedJsonReader::Limits METADATA_LIMITS { 64 * 1024, 32 };
} // namespace

QXVTopBarRandomPresetButton::QXVTopBarRandomPresetButton (QXVProcessorInterface* processorInterface) : QXVButton (processorInterface) {}

QXVTopBarRandomPresetButton::~QXVTopBarRandomPresetButton() = default;

void QXVTopBarRandomPresetButton::mouseDown (const juce::MouseEvent& e)
{
    QXVButton::mouseDown (e);
    if (mSubPresetMode)
        _loadRandomSubPreset();
    else
        _loadRandomFullPreset();
}

juce::String QXVTopBarRandomPresetButton::_getCurrentSubPresetName()
{
    if (mNodeID < 0)
        return {};
    // The node is looked up afresh each time, so a removed node simply yields an empty name.
    auto* node = getProcessorInterface()->getAudioGraphManagerInterface()->getNodeProcessor (mNodeID);
    if (node == nullptr)
        return {};
    return node->getNodeState()[QXVSubPresetActions::SUB_PRESET_NAME].toString();
}

juce::Array<juce::File> QXVTopBarRandomPresetButton::_getSubPresetCandidates()
{
    auto* actions = getProcessorInterface()->getPresetManagerInterface()->getSubPresetActions();
    const auto files = actions->_getMasterFileList (mSubPresetGroupName);
    const auto userFolder = QXVFolderManager::getUserSubPresetsFolder (mSubPresetGroupName).getFullPathName();
    const auto currentName = _getCurrentSubPresetName();

    juce::Array<juce::File> candidates;
    for (const auto& file : files)
    {
        const auto name = file.getFileNameWithoutExtension();
        // "Default" is skipped only inside the user folder, compared ignoring case; a "Default" in
        // any other folder can still be drawn.
        const bool isUserDefault = file.getParentDirectory().getFullPathName().equalsIgnoreCase (userFolder) && name.equalsIgnoreCase ("Default");
        // An empty current name excludes nothing, so every file stays a candidate.
        const bool isCurrent = currentName.isNotEmpty() && name.equalsIgnoreCase (currentName);
        if (! isUserDefault && ! isCurrent)
            candidates.add (file);
    }
    return candidates;
}

void QXVTopBarRandomPresetButton::_loadRandomSubPreset()
{
    auto* actions = getProcessorInterface()->getPresetManagerInterface()->getSubPresetActions();
    // The load function is fetched even when there turns out to be nothing to draw.
    auto load = actions->getStandardSubPresetLoadFunction (mNodeID);

    juce::Random random;
    random.setSeedRandomly();

    const auto candidates = _getSubPresetCandidates();
    if (candidates.isEmpty())
        return;
    // nextInt(n) returns 0 to n - 1: with three candidates the index is 0, 1 or 2.
    auto file = candidates[random.nextInt (candidates.size())];
    actions->loadSubPreset (file, load, mSubPresetGroupName, true);
}

std::optional<int> QXVTopBarRandomPresetButton::_readPackType (const juce::String& packFolderPath)
{
    auto log = getProcessorInterface()->getLogStream();
    const juce::File folder (packFolderPath);
    // An empty path counts as a missing folder and is logged as an error, yet the pack is still
    // kept as type 0.
    if (packFolderPath.isEmpty() || ! folder.isDirectory())
    {
        log << QXVLogLevel::ERROR_LEVEL << "Pack directory does not exist. path=" << packFolderPath;
        return 0;
    }

    const auto metadata = folder.getChildFile ("metadata.json");
    if (! metadata.existsAsFile())
    {
        log << QXVLogLevel::DEBUG_LEVEL << "Did not get metadata.json from pack directory: " << packFolderPath;
        return 0;
    }

    // Pack folders come from anywhere: metadata no writer would make leaves the pack out.
    const auto read = QXVGuardedJsonReader::readFile (metadata, METADATA_LIMITS);
    // Only a hostile refusal drops the pack; any other failure to read keeps it as type 0.
    if (QXVGuardedJsonReader::isHostile (read.refusal))
    {
        _logRefusedMetadataOnce (metadata, packFolderPath, QXVGuardedJsonReader::describe (read.refusal));
        return std::nullopt;
    }
    if (! read.isAccepted())
    {
        log << QXVLogLevel::ERROR_LEVEL << "Pack metadata json parse failure";
        return 0;
    }

    const auto& json = read.value;
    // find is called only on an object, and end() stands in for "no type" otherwise.
    const auto type = json.is_object() ? json.find ("type") : json.end();
    if (! json.is_object() || type == json.end() || ! type->is_string())
    {
        log << QXVLogLevel::ERROR_LEVEL << "Pack metadata json structure error";
        return 0;
    }

    const auto typeName = juce::String::fromUTF8 (type->get_ref<const std::string&>().c_str());
    const int index = packTypeNames.indexOf (typeName, false);
    if (index < 0)
    {
        log << QXVLogLevel::WARN_LEVEL << "Got unexpected pack type name: " << typeName;
        return 0;
    }
    return index;
}

void QXVTopBarRandomPresetButton::_logRefusedMetadataOnce (const juce::File& metadata, const juce::String& packFolderPath,
                                                            const juce::String& reason)
{
    // Once per version of the file: every press reads every pack again.
    const auto key = metadata.getFullPathName() + "|" + juce::String (metadata.getSize()) + "|"
                     + juce::String (metadata.getLastModificationTime().toMilliseconds());
    // A file rewritten with a new size or modification time makes a new key and is logged again;
    // the keys persist for the button's lifetime.
    if (mLoggedMetadataRefusals.contains (key))
        return;
    mLoggedMetadataRefusals.add (key);
    getProcessorInterface()->getLogStream() << QXVLogLevel::ERROR_LEVEL << "Pack metadata refused, pack left out. path=" << packFolderPath
                                            << " (" << reason << ")";
}

std::vector<QXVPresetPackData> QXVTopBarRandomPresetButton::_getPresetPacks()
{
    std::vector<QXVPresetPackData> packs;
    for (const auto& folder : QXVFolderManager::getPresetFolders())
    {
        QXVPresetPackData pack;
        pack.packName = folder.getFileNameWithoutExtension();
        pack.folderPath = folder.getFullPathName();
        pack.presets = QXVFolderManager::getPresetsForFolder (folder);
        const auto packType = _readPackType (pack.folderPath);
        // The folder's presets are listed before the type is read, and that work is discarded for
        // a refused pack.
        if (! packType.has_value())
            continue;
        pack.packType = *packType;

        // The name is compared exactly, so a folder named "user" keeps its place in folder order.
        if (folder.getFileName() == "User")
            packs.insert (packs.begin(), std::move (pack));
        else
            packs.push_back (std::move (pack));
    }
    return packs;
}

std::vector<QXVPreviousNextDetail> QXVTopBarRandomPresetButton::_getFullPresetCandidates()
{
    const auto currentName = getProcessorInterface()->getPresetManagerInterface()->getCurrentPresetInfo()->name;

    std::vector<QXVPreviousNextDetail> candidates;
    for (const auto& pack : _getPresetPacks())
    {
        for (const auto& file : pack.presets)
        {
            const auto name = file.getFileNameWithoutExtension();
            // Both tests ignore case and apply in every pack, so a preset sharing the current name
            // in another pack is never drawn either.
            if (! name.equalsIgnoreCase (currentName) && ! name.equalsIgnoreCase ("Default"))
                candidates.push_back ({ pack.packName, name, file.getFullPathName() });
        }
    }
    return candidates;
}

void QXVTopBarRandomPresetButton::_loadRandomFullPreset()
{
    const auto candidates = _getFullPresetCandidates();
    if (candidates.empty())
        return;

    juce::Random random;
    random.setSeedRandomly();
    // The cast keeps nextInt's int range, and a non-empty list guarantees the bound is at least 1.
    const auto& chosen = candidates[(size_t) random.nextInt ((int) candidates.size())];

    // The preset actions report a missing or unreadable file after this press has returned.
    const auto file = chosen.filePath.isEmpty() ? juce::File() : juce::File (chosen.filePath);
    getProcessorInterface()->getPresetManagerInterface()->getPresetActions()->loadDiskBasedPresetFile (file, chosen.packName);
}
