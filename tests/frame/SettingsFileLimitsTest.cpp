// The settings file is never written past what its reader takes: a file at one of the reader's
// limits, or a value that would take it past one, leaves the user's settings readable on the next
// load instead of having them set aside and replaced by the defaults.
#include "DiskTestHelpers.h"

#include "frame/QXVGlobalInfo.h"
#include "frame/QXVGlobalInfoDefines.h"
#include "frame/QXVVersionHelpers.h"

#include <gtest/gtest.h>

#include <functional>

using namespace orbitone::test::disk;

namespace
{
// The settings reader's limits.
constexpr int MAX_ATTRIBUTES = 4096;
constexpr int MAX_ATTRIBUTES_PER_ELEMENT = 1024;
constexpr int MAX_ELEMENTS = 1024;
constexpr int MAX_VALUE_BYTES = 64 * 1024;
constexpr int MAX_BYTES = 1024 * 1024;

juce::File settingsFile() { return QXVFolderManager::getAppFolder().getChildFile ("global.settings"); }

// The user's own setting, then fillers: attributes on the root, and children with attributes of their own.
juce::String settingsText (const juce::String& extraRootAttributes, int rootFillers, int children, int fillersPerChild,
                           int fillerValueBytes = 0)
{
    juce::String text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GLOBAL_INFO FRAME_RATE_INDEX=\"0\"" + extraRootAttributes;
    const auto value = juce::String::repeatedString ("x", fillerValueBytes);
    for (int i = 0; i < rootFillers; ++i)
        text << " F" << i << "=\"" << value << "\"";
    text << ">\n";
    for (int c = 0; c < children; ++c)
    {
        text << "<EXTRA";
        for (int i = 0; i < fillersPerChild; ++i)
            text << " F" << i << "=\"\"";
        text << "/>\n";
    }
    return text + "</GLOBAL_INFO>\n";
}
} // namespace

TEST (SettingsFileLimits, AFileAtALimitOfTheReaderKeepsTheUsersSettings)
{
    const struct
    {
        const char* name;
        juce::String text;
        std::function<void (QXVGlobalInfo&)> change; // what the session does beyond adding the defaults
    } cases[] = {
        { "attributes at the limit, the four defaults missing", settingsText ({}, MAX_ATTRIBUTES_PER_ELEMENT - 5, 4, (MAX_ATTRIBUTES - MAX_ATTRIBUTES_PER_ELEMENT + 4) / 4), {} },
        { "the root's attributes at the limit", settingsText ({}, MAX_ATTRIBUTES_PER_ELEMENT - 1, 0, 0), {} },
        { "elements at the limit, developer mode adding its own",
          settingsText (" TOOLTIP_STATE=\"1\" CRASH_LOG=\"0\" ENABLE_OPEN_GL=\"0\" DEV_FEATURES_MODE=\"1\"", 0, MAX_ELEMENTS - 1, 0),
          [] (QXVGlobalInfo& info) { info.setSetting (QXVGlobalInfoDefines::TOOLTIP_STATE, false); } },
        { "values that take the file past its size",
          settingsText (" TOOLTIP_STATE=\"1\" CRASH_LOG=\"0\" ENABLE_OPEN_GL=\"0\"", 0, 0, 0),
          [] (QXVGlobalInfo& info) {
              for (int i = 0; i <= MAX_BYTES / MAX_VALUE_BYTES; ++i)
                  info.setSetting ("VALUE_" + juce::String (i), juce::String::repeatedString ("v", MAX_VALUE_BYTES - 100));
          } },
        { "a value past the limit", settingsText (" TOOLTIP_STATE=\"1\" CRASH_LOG=\"0\" ENABLE_OPEN_GL=\"0\"", 0, 0, 0),
          [] (QXVGlobalInfo& info) { info.setSetting (QXVVersionHelpers::LAST_KNOWN_VERSION, juce::String::repeatedString ("9", MAX_VALUE_BYTES + 1)); } },
    };

    removeSupportFolder();
    QXVFolderManager::getAppFolder().createDirectory();
    QXVLogger::getLogFile().create();
    const auto damaged = settingsFile().getSiblingFile ("global.settings.damaged");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        damaged.deleteFile();
        ASSERT_TRUE (settingsFile().replaceWithText (c.text));
        ASSERT_LE (settingsFile().getSize(), MAX_BYTES);

        {
            QXVGlobalInfo info (nullptr);
            ASSERT_EQ ((int) info.getSetting (QXVGlobalInfoDefines::FRAME_RATE_INDEX, 2), 0) << "the file is within the limits";
            if (c.change)
                c.change (info);
        }

        QXVGlobalInfo next (nullptr);
        EXPECT_EQ ((int) next.getSetting (QXVGlobalInfoDefines::FRAME_RATE_INDEX, 2), 0) << "the user's setting is kept";
        EXPECT_FALSE (damaged.exists()) << "nothing was set aside";
    }
    EXPECT_GT (readLogLines().joinIntoString ("\n").indexOf ("global.settings not saved"), 0) << "a refused save is logged";
    removeSupportFolder();
}
