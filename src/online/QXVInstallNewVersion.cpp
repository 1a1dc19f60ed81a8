/*
 * Offers to install a downloaded installer. Install opens a confirmation card carrying the file,
 * version, forced flag and hash. Ignore appears only for an unforced update. A forced card clears
 * any waiting download cards as soon as it is built.
 */
#include "QXVInstallNewVersion.h"

#include "QXVActionableIssueManagerInterface.h"
#include "QXVForcedVersionDownloadNotification.h"
#include "QXVInstallNewVersionConfirm.h"
#include "QXVUpdateCardHelpers.h"
#include "frame/QXVProcessorInterface.h"
#include "frame/QXVVersionHelpers.h"

namespace QXVIssues
{
InstallNewVersion::InstallNewVersion (QXVProcessorInterface* processorInterface, const juce::File& installerFile, const juce::String& version,
                                      bool forced, const juce::String& expectedSha256)
    : IssueBase (processorInterface), mInstallerFile (installerFile), mVersion (version), mForced (forced), mExpectedSha256 (expectedSha256)
{
    // Only a forced card replaces the buttonless waiting card; an unforced download never showed
    // one.
    if (! mForced || processorInterface == nullptr)
        return;
    // Every waiting card of that type is popped, so duplicates from repeated downloads go too.
    if (auto* issues = processorInterface->getActionableIssueManager())
        for (const auto& waiting : issues->getIssuesOfType<ForcedVersionDownloadNotification>())
            issues->popActionableIssue (waiting);
}

std::vector<IssueBase::ButtonDescription> InstallNewVersion::getButtonDescriptions() const
{
    std::vector<ButtonDescription> buttons;
    auto* processor = getProcessorInterface();
    if (! mForced)
        buttons.push_back ({ "Ignore", [processor] { return QXVUpdateCardHelpers::ignoreLastKnownVersion (processor); } });
    // Everything is captured by value, so the button still works if this card has been destroyed
    // before it is pressed.
    buttons.push_back ({ "Install", [processor, installer = mInstallerFile, version = mVersion, forced = mForced, sha256 = mExpectedSha256]
                         {
                             // Pressing Install clears any earlier ignore, so the update is
                             // offered again if the user backs out of the confirmation.
                             QXVVersionHelpers::resetLastIgnoredVersion (processor);
                             if (auto* issues = processor->getActionableIssueManager())
                                 issues->addActionableIssue (std::make_shared<InstallNewVersionConfirm> (processor, installer, version, forced, sha256),
                                                             false, false);
                             // True is returned whether or not an issue manager exists to show the
                             // confirmation.
                             return true;
                         } });
    return buttons;
}

juce::String InstallNewVersion::getMessageToUser() const { return mForced ? "Update required" : "New update available"; }

juce::String InstallNewVersion::getSubMessageToUser() const
{
    return mForced ? juce::String ("Please install the new version.") : "Version " + mVersion + " is ready to install.";
}

IconData InstallNewVersion::getPanelIconData() const { return QXVUpdateCardHelpers::getCardIcon (mForced); }

bool InstallNewVersion::isUnskippable() const { return mForced; }

// The card is shown on editor creation only while the last known version has not been ignored,
// whether forced or not.
bool InstallNewVersion::shouldShowOnEditorConstruction() const
{
    return QXVUpdateCardHelpers::isLastKnownVersionUnignored (getProcessorInterface());
}

bool InstallNewVersion::hasChangelog() const { return true; }
} // namespace QXVIssues
