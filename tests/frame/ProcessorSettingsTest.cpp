/*
 * Tests the processor settings object on its own, built with a null processor. It checks the
 * default value tree, how a loaded settings section is clamped into range, which change flags
 * loading raises, and how an unknown host is named. The section helper builds a Global_Properties
 * tree that leaves out any property given as a void var, which is how rows model an absent value.
 */
#include "frame/QXVProcessorSettings.h"

#include <gtest/gtest.h>

namespace
{
using Settings = QXVProcessorSettings;

// Adds each property only when its var is not void.
juce::ValueTree section (juce::var oversampling, juce::var blockSize)
{
    juce::ValueTree tree ("Global_Properties");
    if (! oversampling.isVoid())
        tree.setProperty (Settings::OVERSAMPLE_FACTOR_PROPERTY, oversampling, nullptr);
    if (! blockSize.isVoid())
        tree.setProperty (Settings::INTERNAL_BLOCK_SIZE, blockSize, nullptr);
    return tree;
}
} // namespace

TEST (ProcessorSettings, StartsWithOrderZeroIndexFiveAndNoFlags)
{
    Settings settings (nullptr);
    auto& tree = settings.getValueTree();

    EXPECT_EQ (tree.getType().toString(), "Global_Properties");
    // The fresh tree holds exactly two properties, in this order.
    ASSERT_EQ (tree.getNumProperties(), 2);
    EXPECT_EQ (tree.getPropertyName (0).toString(), "OversamplingFactor");
    EXPECT_EQ (tree.getPropertyName (1).toString(), "InternalBlockSize");
    EXPECT_EQ ((int) tree["OversamplingFactor"], 0);
    EXPECT_EQ ((int) tree["InternalBlockSize"], 5);
    EXPECT_EQ (settings.getOversamplingOrder(), 0);
    EXPECT_EQ (settings.getInternalBlockSizeIndex(), 5);
    // No change flag starts raised, and the cached BPM scalar starts at -1.
    EXPECT_FALSE (settings.mPrepareToPlayPending);
    EXPECT_FALSE (settings.mInternalBlockSizeChanged);
    EXPECT_EQ (settings.mCachedBPMScalar, -1.0f);
}

TEST (ProcessorSettings, LoadedSectionsAreClampedAndRaiseFlagsOnlyOnChange)
{
    struct Case
    {
        const char* name;
        juce::var oversampling, blockSize;
        int expectedOrder, expectedIndex;
        bool prepareFlag, blockSizeFlag;
    };
    // The oversampling order is clamped to 0..2, so 7 becomes 2 and -3 becomes 0, and the text "1"
    // is read as 1. A block-size index outside the table leaves the current index 5 in place. A
    // flag is raised only when its value changes, so -3, which clamps to the current 0, raises
    // nothing.
    const Case cases[] = {
        { "same values", 0, 5, 0, 5, false, false },
        { "order 7 clamps to 2", 7, 5, 2, 5, true, false },
        { "order -3 clamps to 0", -3, 5, 0, 5, false, false },
        { "order as text", "1", 5, 1, 5, true, false },
        { "index 9 outside the table keeps the current one", 0, 9, 0, 5, false, false },
        { "index -1 outside the table keeps the current one", 0, -1, 0, 5, false, false },
        { "index 2", 0, 2, 0, 2, false, true },
        { "both absent means defaults", {}, {}, 0, 5, false, false },
    };

    for (const auto& c : cases)
    {
        // A fresh object for each row, so flags from one row cannot carry into the next.
        Settings settings (nullptr);
        settings.applySettingsSection (section (c.oversampling, c.blockSize));

        EXPECT_EQ ((int) settings.getValueTree()["OversamplingFactor"], c.expectedOrder) << c.name;
        EXPECT_EQ ((int) settings.getValueTree()["InternalBlockSize"], c.expectedIndex) << c.name;
        EXPECT_EQ (settings.getOversamplingOrder(), c.expectedOrder) << c.name;
        EXPECT_EQ (settings.getInternalBlockSizeIndex(), c.expectedIndex) << c.name;
        EXPECT_EQ (settings.mPrepareToPlayPending.load(), c.prepareFlag) << c.name;
        EXPECT_EQ (settings.mInternalBlockSizeChanged.load(), c.blockSizeFlag) << c.name;
    }
}

TEST (ProcessorSettings, AMissingSectionResetsChangedValuesToTheirDefaults)
{
    Settings settings (nullptr);
    settings.applySettingsSection (section (2, 1));
    // The flags are cleared by hand so the assertions below see only what the empty section
    // raised.
    settings.mPrepareToPlayPending = false;
    settings.mInternalBlockSizeChanged = false;

    // An empty tree resets to the defaults, so order 2 goes back to 0 and index 1 goes back to 5,
    // and both flags are raised because both values changed.
    settings.applySettingsSection (juce::ValueTree());

    EXPECT_EQ (settings.getOversamplingOrder(), 0);
    EXPECT_EQ (settings.getInternalBlockSizeIndex(), 5);
    EXPECT_TRUE (settings.mPrepareToPlayPending);
    EXPECT_TRUE (settings.mInternalBlockSizeChanged);
}

TEST (ProcessorSettings, HostDescriptionForAnUnknownHostNamesItsApplication)
{
    // The host name is the file name without its extension, trimmed of surrounding spaces, after
    // the "Unknown - " prefix.
    EXPECT_EQ (Settings::describeUnknownHost (juce::File ("/Applications/MyHost.app")), "Unknown - MyHost");
    EXPECT_EQ (Settings::describeUnknownHost (juce::File ("/usr/bin/ my host .bin")), "Unknown - my host");

    // The test runner is no host JUCE knows.
    Settings settings (nullptr);
    // The runner's host string is that same description, built from the running executable's name.
    EXPECT_EQ (settings.getHostTypeString(),
               "Unknown - " + juce::File::getSpecialLocation (juce::File::hostApplicationPath).getFileNameWithoutExtension());
}
