#pragma once

#include <juce_core/juce_core.h>

namespace orbitone::test
{
// Points the user's desktop folder (XDG_DESKTOP_DIR of ~/.config/user-dirs.dirs, which JUCE reads
// for userDesktopDirectory, and the environment variable of the same name) at a fresh folder
// inside the test home, for the instance's lifetime. The folder is made only when asked, so a
// test can check that the program creates it; JUCE resolves a missing desktop to ~/Desktop,
// which lies in the test home as well.
class TemporaryDesktop
{
public:
    explicit TemporaryDesktop (bool createFolder = true);
    ~TemporaryDesktop();

    // The folder the settings name.
    const juce::File& getFolder() const noexcept { return mFolder; }
    // The folder the program will use: the named one when it exists, else ~/Desktop.
    static juce::File getResolvedFolder();

    TemporaryDesktop (const TemporaryDesktop&) = delete;
    TemporaryDesktop& operator= (const TemporaryDesktop&) = delete;

private:
    juce::File mFolder;
    juce::File mUserDirs;
};
} // namespace orbitone::test
