#pragma once

// Files a hostile or unlucky user can leave in the support folder, each made by one call: the
// cases that once crashed, hung or stalled a host loading the plug-in.

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

namespace orbitone::test
{
// Everything below a folder, links not followed: each entry's kind, size, time and bytes.
inline std::map<std::string, std::string> snapshot (const juce::File& folder)
{
    std::map<std::string, std::string> entries;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
    {
        const auto& file = entry.getFile();
        struct stat info {};
        if (::lstat (file.getFullPathName().toRawUTF8(), &info) != 0)
            continue;
        std::string description = std::to_string (info.st_mode) + " " + std::to_string (info.st_size) + " "
                                  + std::to_string (info.st_mtim.tv_sec) + "." + std::to_string (info.st_mtim.tv_nsec);
        if (S_ISREG (info.st_mode))
            description += " " + file.loadFileAsString().toStdString();
        entries[file.getRelativePathFrom (folder).toStdString()] = description;
    }
    return entries;
}

// Adds a failure, named after where, for every entry of the earlier snapshot that went or changed
// and every entry that appeared.
inline void expectSameEntries (const std::map<std::string, std::string>& before, const std::map<std::string, std::string>& after,
                               const std::string& where)
{
    for (const auto& [path, description] : before)
    {
        const auto found = after.find (path);
        if (found == after.end())
            ADD_FAILURE() << where << ": " << path << " went";
        else
            EXPECT_EQ (found->second, description) << where << ": " << path << " changed";
    }
    for (const auto& [path, description] : after)
        if (before.count (path) == 0)
            ADD_FAILURE() << where << ": " << path << " appeared";
}

// Writes the bytes to the file at path, whose name is taken as raw bytes (juce::File would read a
// name that is not UTF-8 otherwise). Fails the test when the file cannot be written.
inline void writeFileNamedInRawBytes (const std::string& path, const std::string& bytes)
{
    const int descriptor = ::open (path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE (descriptor, 0) << path;
    const auto written = ::write (descriptor, bytes.data(), bytes.size());
    ::close (descriptor);
    ASSERT_EQ (written, (ssize_t) bytes.size()) << path;
}

enum class HostileKind
{
    Nested,         // 100,000 levels of elements
    DoctypeToZero,  // a document type whose SYSTEM file is /dev/zero, and an entity that needs it
    DoctypeToFifo,  // the same with a named pipe nobody writes to
    Fifo,           // a named pipe under the file's name
    LinkToZero,     // a symbolic link to /dev/zero
    DirectoryLinks, // two links to the folder itself beside the file
    Huge,           // 200 MB (sparse: a preset's start, then zeros)
    Garbage,        // random bytes
};

inline const char* nameOf (HostileKind kind)
{
    switch (kind)
    {
        case HostileKind::Nested:         return "nested 100,000 levels";
        case HostileKind::DoctypeToZero:  return "DOCTYPE SYSTEM /dev/zero";
        case HostileKind::DoctypeToFifo:  return "DOCTYPE SYSTEM to a FIFO";
        case HostileKind::Fifo:           return "FIFO";
        case HostileKind::LinkToZero:     return "link to /dev/zero";
        case HostileKind::DirectoryLinks: return "two directory links to .";
        case HostileKind::Huge:           return "200 MB";
        case HostileKind::Garbage:        return "binary garbage";
    }
    return "?";
}

inline const std::vector<HostileKind>& allHostileKinds()
{
    static const std::vector<HostileKind> kinds { HostileKind::Nested, HostileKind::DoctypeToZero, HostileKind::DoctypeToFifo,
                                                  HostileKind::Fifo,   HostileKind::LinkToZero,    HostileKind::DirectoryLinks,
                                                  HostileKind::Huge,   HostileKind::Garbage };
    return kinds;
}

// Makes the hostile entry at file (its folder is created) and returns the entries the plug-in must
// skip: the file itself, or for DirectoryLinks the two links (file's name then only names them).
inline juce::Array<juce::File> makeHostileFile (HostileKind kind, const juce::File& file)
{
    const auto folder = file.getParentDirectory();
    folder.createDirectory();
    const auto path = file.getFullPathName();

    switch (kind)
    {
        case HostileKind::Nested:
        {
            constexpr int levels = 100000;
            juce::MemoryOutputStream text;
            text << "<Preset>";
            for (int i = 0; i < levels; ++i)
                text << "<a>";
            for (int i = 0; i < levels; ++i)
                text << "</a>";
            text << "</Preset>";
            file.replaceWithData (text.getData(), text.getDataSize());
            break;
        }
        case HostileKind::DoctypeToZero:
        case HostileKind::DoctypeToFifo:
        {
            auto target = juce::String ("/dev/zero");
            if (kind == HostileKind::DoctypeToFifo)
            {
                // Not an .xml name, so only the document type leads to it.
                target = folder.getChildFile (file.getFileNameWithoutExtension() + ".pipe").getFullPathName();
                ::mkfifo (target.toRawUTF8(), 0600);
            }
            file.replaceWithText ("<?xml version=\"1.0\"?>\n<!DOCTYPE Preset SYSTEM \"" + target
                                  + "\">\n<Preset><Meta TAGS=\"&outside;\"/></Preset>\n");
            break;
        }
        case HostileKind::Fifo:       ::mkfifo (path.toRawUTF8(), 0600); break;
        case HostileKind::LinkToZero: ::symlink ("/dev/zero", path.toRawUTF8()); break;
        case HostileKind::DirectoryLinks:
        {
            juce::Array<juce::File> links { folder.getChildFile ("loop a"), folder.getChildFile ("loop b") };
            for (const auto& link : links)
                ::symlink (".", link.getFullPathName().toRawUTF8());
            file.replaceWithText ("<Preset><Meta TAGS=\"Looped\"/></Preset>");
            return links;
        }
        case HostileKind::Huge:
        {
            file.replaceWithText ("<Preset><Meta TAGS=\"Huge\" NOTE=\"");
            [[maybe_unused]] const auto truncated = ::truncate (path.toRawUTF8(), 200 * 1000 * 1000);
            break;
        }
        case HostileKind::Garbage:
        {
            juce::Random random (35);
            juce::MemoryBlock bytes (64 * 1024);
            random.fillBitsRandomly (bytes.getData(), bytes.getSize());
            file.replaceWithData (bytes.getData(), bytes.getSize());
            break;
        }
    }
    return { file };
}

// Texts that spell markup in ways a parser may read otherwise than a scan of its bytes, or that
// strain its limits; each a preset file, a state or the settings could hold. refused: no reader may
// take a document from it.
struct HostileText
{
    const char* name;
    std::string bytes;
    bool refused;
};

inline std::string repeatedText (const std::string& piece, int times)
{
    std::string text;
    text.reserve (piece.size() * (size_t) times);
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

inline std::vector<HostileText> hostileXmlTexts()
{
    std::string manyAttributes = "<Preset><Meta TAGS=\"A\"";
    for (int i = 0; i < 300000; ++i)
        manyAttributes += " a" + std::to_string (i) + "=\"\"";
    manyAttributes += "/></Preset>";
    const std::string utf16Le ("<\0P\0/\0>\0", 8);

    return {
        { "overlong C0 BC hiding an instruction", "<r><a>\xC0\xBC?p?>x</a></r>", true },
        { "overlong E0 80 BC hiding an instruction", "<r><a>\xE0\x80\xBC?p?>x</a></r>", true },
        { "overlong F0 80 80 BC hiding an instruction", "<r><a>\xF0\x80\x80\xBC?p?>x</a></r>", true },
        { "65,000 levels opened by overlong C0 BC", "<r>" + repeatedText ("\xC0\xBC" "a>", 65000), true },
        { "a character reference cut at the end", "<Preset><Meta TAGS=\"&#x", true },
        { "300,000 attributes", manyAttributes, true },
        { "a million siblings", "<Preset>" + repeatedText ("<a/>", 1000000) + "</Preset>", true },
        { "UTF-16 with its mark", "\xFF\xFE" + utf16Le, true },
        { "UTF-16 without a mark", utf16Le, true },
        { "a zero byte", std::string ("<Preset>\0<?p?></Preset>", 23), true },
        { "an encoded surrogate", "<Preset><Meta TAGS=\"\xED\xA0\x80\"/></Preset>", true },
        { "references to 0 and to D800", "<Preset><Meta TAGS=\"&#0;&#xD800;\"/></Preset>", true },
        { "a 200 KB attribute value", "<Preset><Meta TAGS=\"" + std::string (200 * 1000, 'x') + "\"/></Preset>", true },
        { "cut short", "<?xml version=\"1.0\"?><Preset><Meta TAGS=\"A\"/><App_State><Param", true },
        { "a UTF-8 mark", "\xEF\xBB\xBF<Preset><Meta TAGS=\"Marked\"/></Preset>", false },
        { "CDATA and a comment holding markup",
          "<Preset><!-- <?p?> <!DOCTYPE r> --><![CDATA[<?p?><!DOCTYPE r [<!ENTITY e \"e\">]>]]><Meta TAGS=\"Quoted\"/></Preset>", false },
    };
}
} // namespace orbitone::test
