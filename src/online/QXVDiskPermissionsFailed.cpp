/*
 * Builds the card for a file or folder that cannot be written. At construction, a path that does
 * not exist is replaced once by its parent path, and the card then calls it a "folder" or a
 * "file". The reveal button climbs further, up to MAX_REVEAL_STEPS parents, until it finds an
 * existing path to show. checkAccess is the shortcut that tests access and queues the card on
 * failure.
 */
#include "QXVDiskPermissionsFailed.h"

#include "QXVActionableIssueManagerInterface.h"
#include "frame/QXVFolderManager.h"
#include "frame/QXVProcessorInterface.h"
#include "platform/QXVDesktopActions.h"

namespace QXVIssues
{
namespace
{
// How many folders the reveal button climbs at most in search of something that exists.
constexpr int MAX_REVEAL_STEPS = 8;

// An empty path becomes a default File rather than a File built from empty text.
juce::File fileForPath (const juce::String& path) { return path.isEmpty() ? juce::File() : juce::File (path); }
} // namespace

juce::String DiskPermissionsFailed::getParentPath (const juce::String& path)
{
    // Examples: "/a/b" gives "/a", "/a" gives "/", and "a" stays "a".
    const auto lastSlash = path.lastIndexOfChar ('/');
    if (lastSlash < 0)
        return path;
    if (lastSlash == 0)
        return "/";
    return path.substring (0, lastSlash);
}

bool DiskPermissionsFailed::_exists (const juce::String& path) { return path.isNotEmpty() && juce::File (path).exists(); }

DiskPermissionsFailed::DiskPermissionsFailed (QXVProcessorInterface* processorInterface, juce::File file)
    : IssueBase (processorInterface), mFile (std::move (file))
{
    const auto path = mFile.getFullPathName();
    // Only one step up here; a deeper missing path keeps its parent path for the message even if
    // that is missing too.
    if (! _exists (path))
        mFile = fileForPath (getParentPath (path));

    // The word is "folder" only when the kept path is an existing directory; a path that does not
    // exist is called "file".
    mKindWord = mFile.getFullPathName().isNotEmpty() && mFile.isDirectory() ? "folder" : "file";
}

bool DiskPermissionsFailed::checkAccess (QXVProcessorInterface* processor, juce::File file)
{
    if (processor == nullptr)
        return false;

    if (QXVFolderManager::verifyReadWriteAccess (file))
        return true;

    if (auto* queue = processor->getActionableIssueManager())
        queue->addActionableIssue (std::make_shared<DiskPermissionsFailed> (processor, std::move (file)), true, true);
    return false;
}

std::vector<IssueBase::ButtonDescription> DiskPermissionsFailed::getButtonDescriptions() const
{
    return { dismissButton(),
             { "Reveal " + mKindWord, [file = mFile] {
                  auto path = file.getFullPathName();
                  // Example: with /a/b/c and /a/b missing but /a present, two steps reach /a. At
                  // "/" the parent stays "/", so the loop only spends its steps.
                  for (int step = 0; ! _exists (path) && step < MAX_REVEAL_STEPS; ++step)
                      path = getParentPath (path);
                  QXVDesktopActions::get().revealToUser (fileForPath (path));
                  // Always reports the button as handled, whether or not a path was found.
                  return true;
              } } };
}

juce::String DiskPermissionsFailed::getMessageToUser() const { return "Incorrect " + mKindWord + " permissions"; }

juce::String DiskPermissionsFailed::getSubMessageToUser() const
{
    return "Please create or add write access permissions to:\n" + mFile.getFullPathName();
}
} // namespace QXVIssues
