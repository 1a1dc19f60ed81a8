// Presets hold their numbers with a decimal point: a host running in its user's locale, where a
// comma separates decimals, must read them exactly as the C locale does.
#include "PresetTestHelpers.h"
#include "support/ScopedProcessLocale.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

using namespace orbitone::test;
using namespace orbitone::test::presets;

namespace
{

// The normalised value of every parameter, in the processor's order, for exact comparison.
std::vector<float> parameterValues (OrbitoneAudioProcessor& processor)
{
    std::vector<float> values;
    for (auto* parameter : processor.getParameters())
        values.push_back (parameter->getValue());
    return values;
}

// Loads the file as a sub-preset of the effect node through its standard load function.
void load (OrbitoneAudioProcessor& processor, juce::File file)
{
    auto& actions = subPresetActionsOf (processor);
    actions.loadSubPreset (file, actions.getStandardSubPresetLoadFunction (EFFECT_NODE), "Orbitone", false);
}
} // namespace

TEST (PresetsUnderADecimalCommaLocale, EveryFactorySubPresetLoadsAsInTheCLocale)
{
    // The factory sub-presets sit in resources/subpresets, beside the tests' source folder, and
    // are searched recursively.
    const auto bank = juce::File (orbitone::test::paths::testsSourceDir()).getSiblingFile ("resources").getChildFile ("subpresets");
    const auto files = bank.findChildFiles (juce::File::findFiles, true, "*.xml");
    // At least 20 files, so an empty or moved bank cannot pass.
    ASSERT_GE (files.size(), 20);

    // One processor loads each file in the default locale and the other in the decimal-comma
    // locale. The vectors are compared exactly, with no tolerance.
    auto inC = makeProcessor();
    auto inGerman = makeProcessor();
    const auto defaults = parameterValues (*inC);
    int differingFromDefaults = 0;
    for (const auto& file : files)
    {
        SCOPED_TRACE (file.getFileName());
        load (*inC, file);
        {
            // The locale is changed only for this scope, so the other processor's loads and the
            // comparison run in the default locale.
            const ScopedProcessLocale german (DECIMAL_COMMA_LOCALE);
            ASSERT_TRUE (german.isSet()) << "the de_DE.UTF-8 locale is missing (tools/install-deps.sh makes it)";
            // These checks prove that both the C library and juce::String formatting really
            // switched before the load. A pass therefore means the parsing did not depend on the
            // locale.
            ASSERT_EQ (std::string (std::localeconv()->decimal_point), ",");
            ASSERT_EQ (juce::String (0.5), "0,5") << "streams follow the process's locale too";
            load (*inGerman, file);
        }
        const auto expected = parameterValues (*inC);
        EXPECT_EQ (parameterValues (*inGerman), expected);
        // The installed default preset holds the defaults; every other preset moves something.
        if (file.getFileName() == "DEFAULT.xml")
            EXPECT_EQ (expected, defaults) << "the default preset holds the defaults";
        else
            differingFromDefaults += expected != defaults ? 1 : 0;
    }
    // All files but DEFAULT.xml must move some parameter, so a parse that silently fell back to
    // defaults in both locales would be caught.
    EXPECT_EQ (differingFromDefaults, files.size() - 1) << "every preset but the default one moves some parameter";
}
