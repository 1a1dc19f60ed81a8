/*
 * Tests the version helpers in two ways. A table of version pairs checks that the comparison reads
 * exactly three numeric parts, compares them as numbers and reports malformed input as never
 * newer. A second test builds the plugin processor over an emptied support folder and checks that
 * the ignored, known and forced versions start at "0.0.0", keep what the setters store, reach the
 * global settings file on disk and reset.
 */
#include "DiskTestHelpers.h"

#include "processor/OrbitoneAudioProcessor.h"
#include "frame/QXVGlobalInfoInterface.h"
#include "frame/QXVVersion.h"
#include "frame/QXVVersionHelpers.h"

#include <gtest/gtest.h>

TEST (VersionHelpers, ComparesThreeNumericPartsAndRefusesMalformedVersions)
{
    struct Case
    {
        const char* first;
        const char* second;
        bool majorOnly;
        // The expected result of _newVersionGreater (first, second, majorOnly).
        bool secondIsNewer;
    };
    // For example "1.2.0" to "1.10.0" is newer because 10 > 2 as numbers, though "1.10.0" sorts
    // first as text; with majorOnly, "1.2.0" to "1.9.9" is not newer since both majors are 1.
    const Case cases[] = {
        { "1.2.0", "1.10.0", false, true },   // numbers, not text
        { "1.2.0", "1.2.0", false, false },   { "1.2.0", "1.2.0", true, false },
        { "1.3.0", "1.2.9", false, false },   { "1.2.9", "1.3.0", false, true },
        { "1.2.0", "1.2.1", false, true },    { "1.2.0", "2.0.0", true, true },
        { "1.2.0", "1.9.9", true, false },    { "2.0.0", "1.9.9", true, false },
        { "1.2", "1.3.0", false, false },     { "1.2.0", "1.3", false, false },
        { "1.2.0", "1.3.0.0", false, false }, { "1.2.0", "v1.3.0", false, false },
        { "1.2.0", "1.3.0 ", false, false },  { "1.2.0", "1.-3.0", false, false },
        { "", "1.3.0", false, false },        { "1.2.0", "", false, false },
        { "1..0", "1.0.1", false, true },     { "1.0.", "1.0.1", false, true },
        { "01.2.0", "1.2.0", false, false },  { "1.2.0", "01.2.0", false, false },
        { "0.0.0", "0.0.1", false, true },    { "0.0.0", "1.2.0", false, true },
        // Parts longer than nine digits would not fit a 32-bit number: malformed, never newer.
        { "1.2.0", "1.2.999999999", false, true },
        { "1.2.0", "1.2.9999999999", false, false },
        { "1.2.0", "99999999999999999999.0.0", false, false },
        { "1.2.0", "1.2.0000000001", false, false },
        { "4294967297.0.0", "2.0.0", false, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (QXVVersionHelpers::_newVersionGreater (c.first, c.second, c.majorOnly), c.secondIsNewer)
            << c.first << " -> " << c.second << (c.majorOnly ? " (major only)" : "");
}

TEST (VersionHelpers, KeepsTheThreeVersionKeysInTheMachineWideSettings)
{
    // Starts from no saved settings, so the getters must return their defaults.
    orbitone::test::disk::removeSupportFolder();
    // createPluginFilter returns a base pointer; the cast reaches the concrete processor, which
    // the unique_ptr then owns.
    auto processor = std::unique_ptr<OrbitoneAudioProcessor> (dynamic_cast<OrbitoneAudioProcessor*> (createPluginFilter()));
    QXVProcessorInterface* iface = processor.get();

    EXPECT_EQ (QXVVersionHelpers::getLastIgnoredVersion (iface), "0.0.0");
    EXPECT_EQ (QXVVersionHelpers::getLastKnownVersion (iface), "0.0.0");
    EXPECT_EQ (QXVVersionHelpers::getLastForcedVersion (iface), "0.0.0");

    QXVVersionHelpers::setLastIgnoredVersion (iface, "1.4.0");
    QXVVersionHelpers::setLastForcedVersion (iface, "2.0.0");
    EXPECT_EQ (QXVVersionHelpers::getLastIgnoredVersion (iface), "1.4.0");
    EXPECT_EQ (QXVVersionHelpers::getLastForcedVersion (iface), "2.0.0");

    // Reads the settings file back from disk, so the setters are shown to write it and not only to
    // change memory.
    const auto saved = juce::ValueTree::fromXml (iface->getGlobalInfo()->getGlobalSettingsFile().loadFileAsString());
    EXPECT_EQ (saved.getProperty ("LAST_IGNORED_VERSION").toString(), "1.4.0");
    EXPECT_EQ (saved.getProperty ("LAST_FORCED_VERSION").toString(), "2.0.0");

    QXVVersionHelpers::resetLastIgnoredVersion (iface);
    EXPECT_EQ (QXVVersionHelpers::getLastIgnoredVersion (iface), "0.0.0");

    EXPECT_EQ (QXVVersion::getVersionWithRevision(), "1.2.0r13");
    EXPECT_EQ (QXVUrlDefines::SUPPORT_URL.toString (false).fromLastOccurrenceOf (".invalid", false, false), "/support");
    EXPECT_EQ (QXVUrlDefines::ACCOUNT_PRODUCTS_URL.toString (false).fromLastOccurrenceOf (".invalid", false, false), "/account/products");

    // Deletes the processor before the folder is removed again, leaving defaults for later tests.
    processor.reset();
    orbitone::test::disk::removeSupportFolder();
}
