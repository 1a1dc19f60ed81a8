/*
 * On construction, writes a user-dirs file and XDG_DESKTOP_DIR, both naming a fresh folder in the
 * test home; on destruction, removes both along with the folder.
 */
#include "TemporaryDesktop.h"
#include "TestEnvironment.h"

#include <cstdlib>

namespace orbitone::test
{
TemporaryDesktop::TemporaryDesktop (bool createFolder)
    : mFolder (getTemporaryHome().getNonexistentChildFile ("Desktop-", {}, false)),
      mUserDirs (getTemporaryHome().getChildFile (".config/user-dirs.dirs"))
{
    if (createFolder)
        mFolder.createDirectory();
    mUserDirs.getParentDirectory().createDirectory();
    mUserDirs.replaceWithText ("XDG_DESKTOP_DIR=\"" + mFolder.getFullPathName() + "\"\n");
    ::setenv ("XDG_DESKTOP_DIR", mFolder.getFullPathName().toRawUTF8(), 1);
}

TemporaryDesktop::~TemporaryDesktop()
{
    ::unsetenv ("XDG_DESKTOP_DIR");
    mUserDirs.deleteFile();
    mFolder.deleteRecursively();
    // Also removes ~/Desktop, the fallback the program may have created while the named folder was
    // missing.
    getTemporaryHome().getChildFile ("Desktop").deleteRecursively();
}

juce::File TemporaryDesktop::getResolvedFolder() { return juce::File::getSpecialLocation (juce::File::userDesktopDirectory); }
} // namespace orbitone::test
