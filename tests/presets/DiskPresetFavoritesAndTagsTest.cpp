#include "frame/QXVFolderManager.h"
#include "presets/QXVDiskPresetFavorites.h"
#include "presets/QXVDiskPresetTags.h"
#include "presets/QXVPresetManager.h"

#include <gtest/gtest.h>

namespace
{
class PresetStartUp : public ::testing::Test
{
protected:
    void SetUp() override { QXVFolderManager::getRootFolder().deleteRecursively(); }
    void TearDown() override { QXVFolderManager::getRootFolder().deleteRecursively(); }

    static juce::File writePreset (const juce::String& pack, const juce::String& name, const juce::String& xml)
    {
        auto file = QXVFolderManager::getPresetsFolder().getChildFile (pack).getChildFile (name);
        file.getParentDirectory().createDirectory();
        file.replaceWithText (xml);
        return file;
    }
};

juce::StringArray pathsOf (const juce::Array<juce::File>& files)
{
    juce::StringArray paths;
    for (const auto& file : files)
        paths.add (file.getFullPathName());
    return paths;
}
} // namespace

TEST_F (PresetStartUp, FavouritesSplitAtSemicolonsOnly)
{
    struct Case
    {
        juce::String text;
        juce::StringArray paths;
    };
    const Case cases[] = {
        { "", {} },
        { "/p/A.xml;/p/B.xml", { "/p/A.xml", "/p/B.xml" } },
        { "/p/A.xml;", { "/p/A.xml", "" } },
        { "/p/A.xml;;/p/B.xml", { "/p/A.xml", "", "/p/B.xml" } },
        { "/p/with space.xml", { "/p/with space.xml" } },
        { "/p/A.xml\n/p/B.xml", { "/p/A.xml\n/p/B.xml" } },
        { "/p/\"quoted;/x\".xml", { "/p/\"quoted", "/x\".xml" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text.toStdString());
        const auto parsed = QXVDiskPresetFavorites::parseFavorites (c.text);
        ASSERT_EQ (parsed.size(), c.paths.size());
        for (int i = 0; i < parsed.size(); ++i)
            EXPECT_EQ (parsed[i], juce::File (c.paths[i]));
    }
}

TEST_F (PresetStartUp, FavouritesComeFromTheFileInTheProductFolder)
{
    EXPECT_TRUE (QXVDiskPresetFavorites (nullptr).getFavorites().isEmpty()) << "no file, no favourites";

    const auto favoritesFile = QXVFolderManager::getAppFolder().getChildFile ("Favorites");
    EXPECT_EQ (QXVDiskPresetFavorites::getFavoritesFile(), favoritesFile);
    favoritesFile.replaceWithText ("/presets/Pack 1/Warm.xml;/presets/Pack 2/Cold.xml");

    QXVPresetManager manager (nullptr);
    EXPECT_EQ (pathsOf (manager.getPresetFavorites()->getFavorites()).joinIntoString ("|"),
               "/presets/Pack 1/Warm.xml|/presets/Pack 2/Cold.xml");
}

TEST_F (PresetStartUp, TagTextsUpperCaseAndDropTheFavouritesMarker)
{
    struct Case
    {
        juce::String text;
        juce::String tags;
    };
    const Case cases[] = {
        { "Bass;favorites;Lead", "BASS|LEAD" }, { "favorites;Favorites", "" }, { "", "" },
        { " Pad ;dark", " PAD |DARK" },          { "FAVORITES;a;", "A|" },    { "ERROR", "ERROR" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (QXVDiskPresetTags::parseTags (c.text).joinIntoString ("|"), c.tags) << c.text;
}

TEST_F (PresetStartUp, EveryPresetFileGetsAnEntryFromItsMetaElement)
{
    const auto tagged = writePreset ("Pack 1", "Tagged.xml", "<Preset><Other/><Meta TAGS=\"Bass;favorites;Lead\"/><Meta TAGS=\"Ignored\"/></Preset>");
    const auto lowerMeta = writePreset ("Pack 1", "Sub/LowerMeta.xml", "<Preset><meta TAGS=\"Keys\"/></Preset>");
    const auto lowerAttribute = writePreset ("Pack 2", "LowerAttribute.xml", "<Preset><Meta tags=\"Keys\"/></Preset>");
    const auto emptyTags = writePreset ("Pack 2", "Empty.xml", "<Preset><Meta TAGS=\"\"/></Preset>");
    const auto noMeta = writePreset ("Pack 2", "NoMeta.xml", "<Preset><Parameters/></Preset>");
    const auto broken = writePreset ("Pack 2", "Broken.xml", "<Preset><Meta TAGS=\"X\">");
    const auto notXml = writePreset ("Pack 2", "NotPreset.txt", "<Preset><Meta TAGS=\"X\"/></Preset>");
    const auto upperExtension = writePreset ("Pack 2", "Upper.XML", "<Preset><Meta TAGS=\"Loud\"/></Preset>");
    QXVFolderManager::getPresetsFolder().getChildFile ("Loose.xml").replaceWithText ("<Preset><Meta TAGS=\"X\"/></Preset>");
    juce::StringArray manyTags;
    for (int i = 0; i < 2 * QXVDiskPresetTags::MAX_TAGS_PER_FILE; ++i)
        manyTags.add ("t" + juce::String (i));
    const auto tooManyTags = writePreset ("Pack 2", "Many.xml", "<Preset><Meta TAGS=\"" + manyTags.joinIntoString (";") + "\"/></Preset>");

    QXVPresetManager manager (nullptr);
    const auto& tags = manager.getPresetTags()->getTagMap();

    EXPECT_EQ (tags.size(), 8u) << "only .xml files inside pack folders, whatever the extension's case";
    manyTags.removeRange (QXVDiskPresetTags::MAX_TAGS_PER_FILE, manyTags.size());
    EXPECT_EQ (tags.at (tooManyTags).joinIntoString (";"), manyTags.joinIntoString (";").toUpperCase()) << "the first tags only";
    EXPECT_EQ (tags.at (upperExtension).joinIntoString ("|"), "LOUD");
    EXPECT_EQ (tags.at (tagged).joinIntoString ("|"), "BASS|LEAD");
    EXPECT_EQ (tags.at (lowerMeta).joinIntoString ("|"), "KEYS");
    EXPECT_EQ (tags.at (lowerAttribute).joinIntoString ("|"), "ERROR");
    EXPECT_TRUE (tags.at (emptyTags).isEmpty());
    EXPECT_TRUE (tags.at (noMeta).isEmpty());
    EXPECT_TRUE (tags.at (broken).isEmpty());
    EXPECT_EQ (tags.count (notXml), 0u);
    EXPECT_EQ (manager.getPresetTags()->getTags (tagged).joinIntoString ("|"), "BASS|LEAD");
}

TEST_F (PresetStartUp, TheCurrentPresetRecordStartsAtItsDefaults)
{
    QXVPresetManager manager (nullptr);
    const auto* info = manager.getCurrentPresetInfo();
    ASSERT_NE (info, nullptr);
    EXPECT_EQ (info->file, juce::File());
    EXPECT_EQ (info->name, "Default");
    EXPECT_EQ (info->identifier, "NA");
    EXPECT_TRUE (info->packName.isEmpty());
    EXPECT_EQ (info->version, "1.2.0");
}
