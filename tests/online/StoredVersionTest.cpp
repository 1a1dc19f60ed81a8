// A latest-version reply stores its version in the machine's settings as the service sent it; a
// version holding a character XML forbids must not make the next load refuse the settings file and
// reset the user's settings.
#include "UpdateTestFixture.h"
#include "online/QXVCheckForUpdateJob.h"
#include "frame/QXVGlobalInfo.h"
#include "frame/QXVGlobalInfoDefines.h"
#include "support/XmlConformance.h"

#include <gtest/gtest.h>

using namespace orbitone::test;

TEST (StoredVersion, AVersionHoldingAForbiddenCharacterKeepsTheUsersSettings)
{
    const auto replacement = juce::String::charToString (0xFFFD);
    const struct
    {
        const char* version; // as UTF-8 in the reply
        juce::String stored;
    } cases[] = {
        { "1.3.\x01", "1.3." + replacement },
        { "\x1b[31m1.3.0", replacement + "[31m1.3.0" },
        { "1.3.0\xEF\xBF\xBF", "1.3.0" + replacement },
    };

    UpdateFixture f;
    auto* settings = f.interface()->getGlobalInfo();
    const auto file = settings->getGlobalSettingsFile();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String::fromUTF8 (c.version).replace ("\x1b", "ESC").toStdString());
        settings->setSetting (QXVGlobalInfoDefines::FRAME_RATE_INDEX, 0);
        settings->setSetting (QXVGlobalInfoDefines::EDITOR_SCALE_FACTOR, 1.25);
        f.replyLatest (200, nlohmann::json { { "version", c.version }, { "changelog", "x" } }.dump());

        QXVCheckForUpdateJob (f.interface()).runJob();
        ASSERT_EQ (f.setting (QXVVersionHelpers::LAST_KNOWN_VERSION), juce::String::fromUTF8 (c.version)) << "stored as sent";
        EXPECT_EQ (forbiddenCharactersIn (file.loadFileAsString()), juce::StringArray()) << "older builds read the file too";

        // The next load, as the next instance or the next editor makes it.
        QXVGlobalInfo next (nullptr);
        EXPECT_EQ ((int) next.getSetting (QXVGlobalInfoDefines::FRAME_RATE_INDEX, 2), 0);
        EXPECT_EQ ((double) next.getSetting (QXVGlobalInfoDefines::EDITOR_SCALE_FACTOR, 1.0), 1.25);
        EXPECT_EQ (next.getSetting (QXVVersionHelpers::LAST_KNOWN_VERSION, {}).toString(), c.stored);
        EXPECT_FALSE (file.getSiblingFile (file.getFileName() + ".damaged").exists());
    }
}
