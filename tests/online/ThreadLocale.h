#pragma once

#include <clocale>
#include <locale.h>

namespace orbitone::test
{
// The calling thread runs under the named locale for the life of the object, as a host that set its
// user's locale would run the plug-in; other threads keep theirs. Unavailable (and nothing changed)
// when the system lacks the locale.
class ThreadLocale
{
public:
    explicit ThreadLocale (const char* name) : mLocale (newlocale (LC_ALL_MASK, name, nullptr))
    {
        if (mLocale != nullptr)
            mPrevious = uselocale (mLocale);
    }

    ~ThreadLocale()
    {
        if (mLocale != nullptr)
        {
            uselocale (mPrevious);
            freelocale (mLocale);
        }
    }

    bool isAvailable() const noexcept { return mLocale != nullptr; }

    ThreadLocale (const ThreadLocale&) = delete;
    ThreadLocale& operator= (const ThreadLocale&) = delete;

private:
    locale_t mLocale;
    locale_t mPrevious = nullptr;
};

inline constexpr const char* UTF8_LOCALE = "C.UTF-8";
inline constexpr const char* TURKISH_LOCALE = "tr_TR.UTF-8";
} // namespace orbitone::test
