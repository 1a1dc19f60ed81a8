// Loads the built plug-in through its VST2 entry, as a host does, and checks what it leaves on disk.
#include "support/TestEnvironment.h"

#include <pluginterfaces/vst2.x/aeffect.h>
#include <pluginterfaces/vst2.x/aeffectx.h>

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
VstIntPtr VSTCALLBACK hostCallback (AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? kVstVersion : 0;
}

// Opens and closes one plug-in instance in a child process whose support root is `configHome`,
// so the plug-in's own JUCE and message thread never meet the test's.
int loadAndUnloadPlugin (const juce::File& configHome)
{
    const pid_t child = ::fork();
    if (child == 0)
    {
        ::setenv ("XDG_CONFIG_HOME", configHome.getFullPathName().toRawUTF8(), 1);
        void* library = ::dlopen (ORBITONE_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            ::_exit (10);

        using Entry = AEffect* (*) (audioMasterCallback);
        auto entry = reinterpret_cast<Entry> (::dlsym (library, "VSTPluginMain"));
        if (entry == nullptr)
            ::_exit (11);

        AEffect* effect = entry (hostCallback);
        if (effect == nullptr || effect->magic != kEffectMagic)
            ::_exit (12);

        effect->dispatcher (effect, effOpen, 0, 0, nullptr, 0.0f);
        effect->dispatcher (effect, effClose, 0, 0, nullptr, 0.0f);
        ::_exit (0);
    }

    int status = 0;
    ::waitpid (child, &status, 0);
    return status;
}
} // namespace

TEST (DiskServicesThroughTheVst2Entry, FirstLoadCreatesTheSupportFoldersSettingsAndLog)
{
    const auto configHome = orbitone::test::getTemporaryHome().getChildFile ("host-config");
    configHome.deleteRecursively();
    ASSERT_TRUE (configHome.createDirectory().wasOk());

    const auto status = loadAndUnloadPlugin (configHome);
    ASSERT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << "child status " << status;

    const auto app = configHome.getChildFile ("Corvexa").getChildFile ("Orbitone");
    EXPECT_TRUE (app.isDirectory());
    EXPECT_TRUE (app.getChildFile ("Presets").isDirectory());

    const auto settings = app.getChildFile ("global.settings").loadFileAsString();
    EXPECT_TRUE (settings.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
                                      "<GLOBAL_INFO TOOLTIP_STATE=\"1\" FRAME_RATE_INDEX=\"2\" CRASH_LOG=\"0\" ENABLE_OPEN_GL=\"0\"\r\n"
                                      "             LOG_LEVEL=\"2\""))
        << settings;

    const auto log = app.getChildFile ("Logs").getChildFile ("Orbitone.log").loadFileAsString();
    const auto begin = log.indexOf ("====================      BEGIN LOG      ====================");
    const auto product = log.indexOf ("] Orbitone 1.2.0r13 VST\n");
    const auto end = log.indexOf ("====================       END LOG       ====================");
    EXPECT_GE (begin, 0) << log;
    EXPECT_GT (product, begin);
    EXPECT_GT (end, product);

    // A second load finds everything in place and leaves the settings untouched.
    const auto before = app.getChildFile ("global.settings").getLastModificationTime();
    ASSERT_EQ (loadAndUnloadPlugin (configHome), 0);
    EXPECT_EQ (app.getChildFile ("global.settings").loadFileAsString(), settings);
    EXPECT_EQ (app.getChildFile ("global.settings").getLastModificationTime(), before);
    const auto secondLog = app.getChildFile ("Logs").getChildFile ("Orbitone.log").loadFileAsString();
    EXPECT_GT (secondLog.indexOf (end + 1, "BEGIN LOG"), end) << "the second instance appends its own header";

    configHome.deleteRecursively();
}
