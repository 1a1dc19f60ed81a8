#pragma once

#include <gtest/gtest.h>
#include <pthread.h>

#include <functional>

namespace orbitone::test
{
// Runs the call on a thread with a 256 KiB stack, as a host may give its loading thread: a parser
// that recursed once per level of hostile input would overflow it.
inline void onSmallStack (std::function<void()> call)
{
    pthread_attr_t attributes;
    pthread_attr_init (&attributes);
    ASSERT_EQ (pthread_attr_setstacksize (&attributes, 256 * 1024), 0);
    pthread_t thread;
    ASSERT_EQ (pthread_create (&thread, &attributes, [] (void* argument) -> void* {
        (*static_cast<std::function<void()>*> (argument))();
        return nullptr;
    }, &call), 0);
    pthread_join (thread, nullptr);
    pthread_attr_destroy (&attributes);
}
} // namespace orbitone::test
