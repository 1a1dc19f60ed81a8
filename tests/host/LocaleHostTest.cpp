// A host that runs in its user's locale (a decimal comma) restores what a host in the C locale
// saved, and the other way round: stored numbers never follow the locale.
#include "support/HostRunner.h"
#include "support/SanitizerBuild.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orbitone::test;

namespace
{
const std::string DECIMAL_COMMA_LOCALE = "de_DE.UTF-8";

std::string temporaryFile (const std::string& name) { return getTemporaryHome().getChildFile (name).getFullPathName().toStdString(); }

// Every parameter away from its default, each to a value of its own.
std::vector<std::string> settingEveryParameter (const std::string& locale)
{
    std::vector<std::string> options { "--params" };
    for (int i = 0; i < 19; ++i)
        options.insert (options.end(), { "--set", std::to_string (i) + "=" + std::to_string (0.03 + 0.05 * i).substr (0, 5) });
    if (! locale.empty())
        options.insert (options.end(), { "--locale", locale });
    return options;
}

std::vector<double> parametersOf (const HostRun& run)
{
    std::vector<double> values;
    for (int i = 0; i < 19; ++i)
        values.push_back (run.getDouble ("param." + std::to_string (i) + ".value"));
    return values;
}

// The host with the C++ global locale set before it starts, as hosts that run in their user's locale
// do: streams then write numbers with a decimal comma.
EnvironmentChanges globalLocale (const std::string& locale)
{
    if (locale.empty())
        return {};
    EnvironmentChanges changes { { "LD_PRELOAD", ORBITONE_PRELOAD_CXX_LOCALE }, { "ORBITONE_CXX_LOCALE", locale } };
    // The preloaded library comes before the sanitizer's runtime, which it does not use.
    if (ASAN_BUILD)
    {
        const auto* options = std::getenv ("ASAN_OPTIONS");
        changes.emplace_back ("ASAN_OPTIONS", std::string (options != nullptr ? options : "") + ":verify_asan_link_order=0");
    }
    return changes;
}

void expectSameParameters (const HostRun& restored, const std::vector<double>& saved)
{
    ASSERT_EQ (restored.exitCode, 0) << restored.describe();
    const auto values = parametersOf (restored);
    for (size_t i = 0; i < saved.size(); ++i)
        EXPECT_NEAR (values[i], saved[i], 1e-6) << "parameter " << i;
}
} // namespace

TEST (LocaleHost, ChunksSavedInOneLocaleRestoreEveryParameterInTheOther)
{
    const auto fresh = runHostOnPlugin ("param", { "--params" });
    ASSERT_EQ (fresh.exitCode, 0) << fresh.describe();
    const auto defaults = parametersOf (fresh);

    for (const auto& [saveLocale, loadLocale] : { std::pair<std::string, std::string> { "", DECIMAL_COMMA_LOCALE },
                                                 std::pair<std::string, std::string> { DECIMAL_COMMA_LOCALE, "" } })
    {
        SCOPED_TRACE ("saved in '" + saveLocale + "', restored in '" + loadLocale + "'");
        const auto chunk = temporaryFile ("locale-" + saveLocale + ".chunk");
        auto saveOptions = settingEveryParameter (saveLocale);
        saveOptions.insert (saveOptions.end(), { "--state-out", chunk });
        const auto save = runHostOnPlugin ("chunk-save", saveOptions);
        ASSERT_EQ (save.exitCode, 0) << save.describe();
        const auto saved = parametersOf (save);
        int moved = 0;
        for (size_t i = 0; i < saved.size(); ++i)
            moved += std::abs (saved[i] - defaults[i]) > 1e-3 ? 1 : 0;
        ASSERT_GE (moved, 17) << "the saved state must differ from the defaults";

        std::vector<std::string> loadOptions { "--state-in", chunk, "--settle-ms", "300", "--params" };
        if (! loadLocale.empty())
            loadOptions.insert (loadOptions.end(), { "--locale", loadLocale });
        const auto load = runHostOnPlugin ("chunk-load", loadOptions);
        EXPECT_EQ (load.get ("host.locale"), loadLocale.empty() ? "" : loadLocale);
        expectSameParameters (load, saved);
    }
}

// A host that sets the C++ global locale (not only the C library's) writes the state as any other.
TEST (LocaleHost, ChunksSavedUnderOneGlobalLocaleRestoreEveryParameterUnderTheOther)
{
    const auto fresh = runHostOnPlugin ("param", { "--params" });
    ASSERT_EQ (fresh.exitCode, 0) << fresh.describe();
    const auto defaults = parametersOf (fresh);

    for (const auto& [saveLocale, loadLocale] : { std::pair<std::string, std::string> { DECIMAL_COMMA_LOCALE, "" },
                                                 std::pair<std::string, std::string> { "", DECIMAL_COMMA_LOCALE } })
    {
        SCOPED_TRACE ("saved under '" + saveLocale + "', restored under '" + loadLocale + "'");
        const auto chunk = temporaryFile ("global-locale-" + saveLocale + ".chunk");
        std::vector<std::string> saveOptions { "--params", "--state-out", chunk };
        for (int i = 0; i < 19; ++i)
        {
            // The host reads its own arguments in its locale too.
            auto value = std::to_string (0.03 + 0.05 * i).substr (0, 5);
            if (! saveLocale.empty())
                value[1] = ',';
            saveOptions.insert (saveOptions.end(), { "--set", std::to_string (i) + "=" + value });
        }
        const auto save = runHostOnPlugin ("chunk-save", saveOptions, 60000, globalLocale (saveLocale));
        ASSERT_EQ (save.exitCode, 0) << save.describe();
        if (! saveLocale.empty())
            ASSERT_NE (save.errors.find ("std::locale::global (" + saveLocale + ")"), std::string::npos) << save.errors;
        const auto saved = parametersOf (save);
        int moved = 0;
        for (size_t i = 0; i < saved.size(); ++i)
            moved += std::abs (saved[i] - defaults[i]) > 1e-3 ? 1 : 0;
        ASSERT_GE (moved, 17) << "the saved state must differ from the defaults";

        const auto load = runHostOnPlugin ("chunk-load", { "--state-in", chunk, "--settle-ms", "300", "--params" }, 60000, globalLocale (loadLocale));
        if (! loadLocale.empty())
            ASSERT_NE (load.errors.find ("std::locale::global (" + loadLocale + ")"), std::string::npos) << load.errors;
        ASSERT_EQ (load.exitCode, 0) << load.describe();
        for (int i = 0; i < 19; ++i)
            EXPECT_EQ (load.get ("param." + std::to_string (i) + ".value"), save.get ("param." + std::to_string (i) + ".value")) << "parameter " << i;
    }
}
