#pragma once

#include <clocale>
#include <locale>
#include <string>

namespace orbitone::test
{
// Sets the whole process's locale for one scope, as hosts do for their users: the C++ global locale,
// which streams take up, and with it, since a named locale is given, the C library's.
class ScopedProcessLocale
{
public:
    explicit ScopedProcessLocale (const char* name) : mPreviousC (std::setlocale (LC_ALL, nullptr))
    {
        try
        {
            std::locale::global (std::locale (name));
            mSet = true;
        }
        catch (const std::runtime_error&)
        {
        }
    }

    ~ScopedProcessLocale()
    {
        std::locale::global (mPreviousCxx);
        std::setlocale (LC_ALL, mPreviousC.c_str());
    }

    bool isSet() const { return mSet; }

    ScopedProcessLocale (const ScopedProcessLocale&) = delete;
    ScopedProcessLocale& operator= (const ScopedProcessLocale&) = delete;

private:
    std::locale mPreviousCxx;
    std::string mPreviousC;
    bool mSet = false;
};

// The locale with a decimal comma the test machines have (tools/install-deps.sh makes it).
inline constexpr const char* DECIMAL_COMMA_LOCALE = "de_DE.UTF-8";
} // namespace orbitone::test
