// What the plug-in leaves on disk when a host loads it through its VST2 entry (tools/vst2host).
#include "support/HostRunner.h"
#include "support/TestEnvironment.h"

#include "frame/QXVFolderManager.h"

#include <gtest/gtest.h>

using orbitone::test::runHostOnPlugin;

TEST (DiskServicesThroughTheVst2Entry, FirstLoadCreatesTheSupportFoldersSettingsAndLog)
{
    // Removing the whole support root makes the following load a true first load; the root is
    // removed again at the end so other tests start clean.
    const auto root = QXVFolderManager::getRootFolder();
    root.deleteRecursively();

    const auto run = runHostOnPlugin ("info");
    ASSERT_EQ (run.exitCode, 0) << run.describe();

    const auto app = root.getChildFile ("Orbitone");
    EXPECT_TRUE (app.isDirectory());
    EXPECT_TRUE (app.getChildFile ("Presets").isDirectory());

    const auto settingsFile = app.getChildFile ("global.settings");
    const auto settings = settingsFile.loadFileAsString();
    // Only the start of the file is checked, including its CRLF line endings and the indented
    // continuation line, so attributes after LOG_LEVEL may vary.
    EXPECT_TRUE (settings.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
                                      "<GLOBAL_INFO TOOLTIP_STATE=\"1\" FRAME_RATE_INDEX=\"2\" CRASH_LOG=\"0\" ENABLE_OPEN_GL=\"0\"\r\n"
                                      "             LOG_LEVEL=\"2\""))
        << settings;

    const auto logFile = app.getChildFile ("Logs").getChildFile ("Orbitone.log");
    const auto log = logFile.loadFileAsString();
    // indexOf returns -1 when a marker is absent, so the checks below fail on a missing header and
    // require begin, product line and end in that order.
    const auto begin = log.indexOf ("====================      BEGIN LOG      ====================");
    const auto product = log.indexOf ("] Orbitone 1.2.0r13 VST\n");
    const auto end = log.indexOf ("====================       END LOG       ====================");
    EXPECT_GE (begin, 0) << log;
    EXPECT_GT (product, begin) << log;
    EXPECT_GT (end, product) << log;

    // A second load finds everything in place, leaves the settings file alone and appends its own
    // header to the same log.
    const auto modified = settingsFile.getLastModificationTime();
    const auto second = runHostOnPlugin ("info");
    ASSERT_EQ (second.exitCode, 0) << second.describe();
    EXPECT_EQ (settingsFile.loadFileAsString(), settings);
    EXPECT_EQ (settingsFile.getLastModificationTime(), modified);
    // The search starts just after the first END marker, so it can only find a BEGIN written by
    // the second load.
    EXPECT_GT (logFile.loadFileAsString().indexOf (end + 1, "BEGIN LOG"), end);

    root.deleteRecursively();
}
