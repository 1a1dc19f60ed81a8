/*
 * Tests how a preset manager reads favourites and tags from disk when it is constructed. Each test
 * starts and ends with the product's root folder deleted, writes preset XML under pack folders,
 * then builds a QXVPresetManager and reads the results from its favourites and tags objects. The
 * last tests set file times and keep inodes with POSIX calls. They show that a later instance
 * reuses what an earlier scan read for unchanged files, and that one scan reads a bounded number
 * of bytes and logs the skipped files once across two instances.
 */
#include "frame/QXVFolderManager.h"
#include "frame/QXVLogger.h"
#include "presets/QXVDiskPresetFavorites.h"
#include "presets/QXVDiskPresetTags.h"
#include "presets/QXVPresetManager.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
class PresetStartUp : public ::testing::Test
{
protected:
    // Clearing the root folder before and after each test means no test sees favourites, tags,
    // scan records or log lines from another.
    void SetUp() override { QXVFolderManager::getRootFolder().deleteRecursively(); }
    void TearDown() override { QXVFolderManager::getRootFolder().deleteRecursively(); }

    // Writes a preset at presets/<pack>/<name>, creating the folders. The name may include a
    // subfolder, as "Sub/LowerMeta.xml" does.
    static juce::File writePreset (const juce::String& pack, const juce::String& name, const juce::String& xml)
    {
        auto file = QXVFolderManager::getPresetsFolder().getChildFile (pack).getChildFile (name);
        file.getParentDirectory().createDirectory();
        file.replaceWithText (xml);
        return file;
    }
};

// Full path names, so file lists can be compared as joined strings.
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
    // Only ';' separates entries. A trailing or doubled separator yields an empty entry, while
    // spaces, newlines and quotes stay inside a path. Empty text gives no entries at all.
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
    // With no favourites file on disk, a fresh favourites object holds none.
    EXPECT_TRUE (QXVDiskPresetFavorites (nullptr).getFavorites().isEmpty()) << "no file, no favourites";

    // The favourites live in a file named Favorites directly in the app folder.
    const auto favoritesFile = QXVFolderManager::getAppFolder().getChildFile ("Favorites");
    EXPECT_EQ (QXVDiskPresetFavorites::getFavoritesFile(), favoritesFile);
    favoritesFile.replaceWithText ("/presets/Pack 1/Warm.xml;/presets/Pack 2/Cold.xml");

    // A manager built after the file exists exposes the favourites in file order.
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
    // Each tag is upper-cased with its spaces kept, and "favorites" in any case is dropped. Empty
    // text gives no tags, but a trailing ';' leaves an empty tag, as in "A|". "ERROR" passes
    // through unchanged, which is also what the scan gives a Meta element whose attribute is
    // spelled in lower case.
    const Case cases[] = {
        { "Bass;favorites;Lead", "BASS|LEAD" }, { "favorites;Favorites", "" }, { "", "" },
        { " Pad ;dark", " PAD |DARK" },          { "FAVORITES;a;", "A|" },    { "ERROR", "ERROR" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (QXVDiskPresetTags::parseTags (c.text).joinIntoString ("|"), c.tags) << c.text;
}

TEST_F (PresetStartUp, EveryPresetFileGetsAnEntryFromItsMetaElement)
{
    // Only the first Meta element counts. The second one and the other children are ignored.
    const auto tagged = writePreset ("Pack 1", "Tagged.xml", "<Preset><Other/><Meta TAGS=\"Bass;favorites;Lead\"/><Meta TAGS=\"Ignored\"/></Preset>");
    // The Meta element name matches in any case, and files in subfolders of a pack are scanned.
    // The attribute name, though, must be upper-case TAGS.
    const auto lowerMeta = writePreset ("Pack 1", "Sub/LowerMeta.xml", "<Preset><meta TAGS=\"Keys\"/></Preset>");
    const auto lowerAttribute = writePreset ("Pack 2", "LowerAttribute.xml", "<Preset><Meta tags=\"Keys\"/></Preset>");
    const auto emptyTags = writePreset ("Pack 2", "Empty.xml", "<Preset><Meta TAGS=\"\"/></Preset>");
    const auto noMeta = writePreset ("Pack 2", "NoMeta.xml", "<Preset><Parameters/></Preset>");
    // Unclosed XML still gets an entry, with no tags.
    const auto broken = writePreset ("Pack 2", "Broken.xml", "<Preset><Meta TAGS=\"X\">");
    const auto notXml = writePreset ("Pack 2", "NotPreset.txt", "<Preset><Meta TAGS=\"X\"/></Preset>");
    const auto upperExtension = writePreset ("Pack 2", "Upper.XML", "<Preset><Meta TAGS=\"Loud\"/></Preset>");
    // A file directly in the presets folder, outside any pack, is not scanned.
    QXVFolderManager::getPresetsFolder().getChildFile ("Loose.xml").replaceWithText ("<Preset><Meta TAGS=\"X\"/></Preset>");
    juce::StringArray manyTags;
    // Twice the per-file limit, so that anything past the limit visibly gets cut off.
    for (int i = 0; i < 2 * QXVDiskPresetTags::MAX_TAGS_PER_FILE; ++i)
        manyTags.add ("t" + juce::String (i));
    const auto tooManyTags = writePreset ("Pack 2", "Many.xml", "<Preset><Meta TAGS=\"" + manyTags.joinIntoString (";") + "\"/></Preset>");

    QXVPresetManager manager (nullptr);
    const auto& tags = manager.getPresetTags()->getTagMap();

    // There are nine writePreset calls. Dropping the .txt file leaves 8, and the loose file is not
    // among them.
    EXPECT_EQ (tags.size(), 8u) << "only .xml files inside pack folders, whatever the extension's case";
    // Trims the expected list to its first MAX_TAGS_PER_FILE names, which are upper-cased in the
    // comparison.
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
    // The record starts at version 1.2.0, the same value the load test finds after loading a 1.1.0
    // preset.
    EXPECT_EQ (info->version, "1.2.0");
}

namespace
{
// Dates a file an hour back, as a preset left alone since it was installed.
void settle (const juce::File& file, time_t secondsAgo = 3600)
{
    // Sets both the access and modification times to secondsAgo before now. Flag 0 follows
    // symlinks. An ASSERT failure here returns only from this helper, but still fails the test.
    const struct timespec times[2] { { std::time (nullptr) - secondsAgo, 0 }, { std::time (nullptr) - secondsAgo, 0 } };
    ASSERT_EQ (::utimensat (AT_FDCWD, file.getFullPathName().toRawUTF8(), times, 0), 0);
}

// Changes a file's bytes in place, its inode, size and time kept.
void rewriteInPlace (const juce::File& file, const juce::String& text)
{
    // The times are read before writing and put back afterwards, so only the content changes.
    struct stat before {};
    ASSERT_EQ (::stat (file.getFullPathName().toRawUTF8(), &before), 0);
    // Truncating and writing the same file keeps its inode. The texts used have equal byte
    // lengths, so the size is kept too.
    const int descriptor = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_TRUNC);
    ASSERT_GE (descriptor, 0);
    ASSERT_EQ (::write (descriptor, text.toRawUTF8(), text.getNumBytesAsUTF8()), (ssize_t) text.getNumBytesAsUTF8());
    ::close (descriptor);
    // Restores the access time, then the modification time, the order utimensat takes them in.
    const struct timespec times[2] { before.st_atim, before.st_mtim };
    ASSERT_EQ (::utimensat (AT_FDCWD, file.getFullPathName().toRawUTF8(), times, 0), 0);
}

juce::String tagsOf (QXVPresetManager& manager, const juce::File& file)
{
    return manager.getPresetTags()->getTags (file).joinIntoString ("|");
}
} // namespace

TEST_F (PresetStartUp, LaterInstancesReadOnlyPresetFilesThatChanged)
{
    const auto kept = writePreset ("Pack", "Kept.xml", "<Preset><Meta TAGS=\"Old\"/></Preset>");
    const auto changed = writePreset ("Pack", "Changed.xml", "<Preset><Meta TAGS=\"Old\"/></Preset>");
    const auto fresh = writePreset ("Pack", "Fresh.xml", "<Preset><Meta TAGS=\"Old\"/></Preset>");
    // Kept and Changed are dated an hour back, while Fresh keeps its just-written time.
    settle (kept);
    settle (changed);
    {
        // The first instance reads all three files and stores what it read.
        QXVPresetManager first (nullptr);
        EXPECT_EQ (tagsOf (first, kept), "OLD");
        EXPECT_EQ (tagsOf (first, fresh), "OLD");
    }

    // Same identity, size and time: the scan trusts what it read before, so the file is not read.
    rewriteInPlace (kept, "<Preset><Meta TAGS=\"New\"/></Preset>");
    // "Newer" changes the size, and the time is moved to half an hour back, so this file no longer
    // matches its record.
    changed.replaceWithText ("<Preset><Meta TAGS=\"Newer\"/></Preset>");
    settle (changed, 1800);
    // A file written within the last moments may change again in the same tick: always read.
    rewriteInPlace (fresh, "<Preset><Meta TAGS=\"New\"/></Preset>");

    QXVPresetManager later (nullptr);
    // Reading OLD proves the file was skipped, because its bytes now say NEW.
    EXPECT_EQ (tagsOf (later, kept), "OLD") << "an unchanged file was read again";
    EXPECT_EQ (tagsOf (later, changed), "NEWER");
    EXPECT_EQ (tagsOf (later, fresh), "NEW");
    // The map still holds all three files, whether each was re-read or reused.
    EXPECT_EQ (later.getPresetTags()->getTagMap().size(), 3u);
}

TEST_F (PresetStartUp, AScanReadsABoundedAmountAndNamesWhatItLeftOnce)
{
    // Full-size presets, more of them than one scan reads: the last in name order get no tags.
    constexpr auto fileBytes = QXVDiskPresetTags::MAX_SCANNED_FILE_BYTES;
    // readable is how many full-size files fit in the total byte budget. Writing three more leaves
    // exactly three unread.
    constexpr int readable = (int) (QXVDiskPresetTags::MAX_SCANNED_TOTAL_BYTES / fileBytes);
    const juce::String start ("<Preset><Meta TAGS=\"Big\"/>"), end ("</Preset>");
    // Pads with ASCII spaces so each file is exactly MAX_SCANNED_FILE_BYTES long, which the assert
    // below checks.
    const auto text = start + juce::String::repeatedString (" ", (int) fileBytes - start.length() - end.length()) + end;
    juce::Array<juce::File> files;
    for (int i = 0; i < readable + 3; ++i)
    {
        // Zero-padded four-digit names make name order match creation order, so the unread files
        // are the last three written.
        files.add (writePreset ("Pack", "p" + juce::String (i).paddedLeft ('0', 4) + ".xml", text));
        ASSERT_EQ (files.getLast().getSize(), fileBytes);
        // Dating each file back keeps it from counting as just written. Otherwise the second
        // instance would read it no matter what it stored.
        settle (files.getLast());
    }

    const auto logFile = QXVLogger::getLogFile();
    logFile.getParentDirectory().createDirectory();
    // Counts the log lines that say the tags of 3 of the total files were not read.
    const auto linesAbout = [&logFile] {
        juce::StringArray lines;
        lines.addLines (logFile.loadFileAsString());
        int count = 0;
        for (const auto& line : lines)
            count += line.contains ("Preset tags not read from 3 of " + juce::String (readable + 3)) ? 1 : 0;
        return count;
    };

    // The second instance must leave the same three files unread and add no second log line, since
    // the count must still be 1.
    for (int instance = 0; instance < 2; ++instance)
    {
        SCOPED_TRACE (instance);
        QXVPresetManager manager (nullptr);
        // Unread files still get an entry, just an empty one.
        EXPECT_EQ (manager.getPresetTags()->getTagMap().size(), (size_t) files.size());
        // The last file inside the budget is still read.
        EXPECT_EQ (tagsOf (manager, files[readable - 1]), "BIG");
        for (int i = readable; i < files.size(); ++i)
            EXPECT_EQ (tagsOf (manager, files[i]), "") << files[i].getFileName();
        EXPECT_EQ (linesAbout(), 1);
    }
}
