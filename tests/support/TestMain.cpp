// Test main: gives every test process a fresh temporary home, so no test touches the real support
// folder, and owns JUCE's message manager on the main thread.
#include "MouseDriver.h"
#include "PointerWarp.h"
#include "TestEnvironment.h"
#include "WindowManagerAtoms.h"
#include "presets/QXVFactorySubPresets.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <unistd.h>

namespace juce
{
// JUCE's own one-message dispatch; the public dispatch loops need modal loops, which are off.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace orbitone::test
{
namespace
{
juce::File& temporaryHome()
{
    static juce::File home;
    return home;
}

void makeTemporaryHome()
{
    char pattern[] = "/tmp/orbitone-test-XXXXXX";
    const char* folder = ::mkdtemp (pattern);
    if (folder == nullptr)
        std::abort();
    const juce::File home { juce::String (folder) };
    home.getChildFile (".config").createDirectory();
    ::setenv ("HOME", folder, 1);
    ::setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    temporaryHome() = home;
}
} // namespace

juce::File getTemporaryHome() { return temporaryHome(); }

void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance();
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, milliseconds);
    // What is already posted runs even when a busy machine lets the time pass before the first
    // dispatch: a pump never returns with messages it was called for still waiting.
    for (int round = 0; round < 100 && juce::dispatchNextMessageOnSystemQueue (true); ++round)
    {
    }
    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

bool waitUntil (const std::function<bool()>& predicate, int timeoutMilliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, timeoutMilliseconds);
    while (! predicate())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return predicate();
        pumpMessages (5);
    }
    return true;
}

namespace
{
// A suite's tests share one process. Each window test starts with the display's pointer parked
// where no window opens, and with the events the last test left pending handled, so no hover,
// crossing or press of one test reaches the next.
class PointerParking final : public ::testing::EmptyTestEventListener
{
public:
    void OnTestStart (const ::testing::TestInfo&) override
    {
        warpPointerTo (1919, 1079);
        // JUCE keeps the last position its mouse had in a window and replays it whenever a new
        // component shows; a move in a window out there puts that position off every test's windows.
        juce::Component spot;
        spot.setBounds (1916, 1076, 4, 4);
        spot.addToDesktop (0);
        if (auto* peer = spot.getPeer())
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, { 2.0f, 2.0f }, {}, juce::MouseInputSource::defaultPressure,
                                    juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
        spot.removeFromDesktop();
        pumpMessages (20);
    }
};
} // namespace
} // namespace orbitone::test

int main (int argc, char** argv)
{
    // Window suites run side by side, each on the display CTest gave it ("id:<number>,slots:1").
    if (const char* display = ::getenv ("CTEST_RESOURCE_GROUP_0_DISPLAYS"))
    {
        int number = -1;
        if (std::sscanf (display, "id:%d", &number) == 1 && number >= 0)
            ::setenv ("DISPLAY", (":" + std::to_string (number)).c_str(), 1);
    }
    orbitone::test::makeTemporaryHome();
    // Tests start from an empty sub-preset tree; those about the factory bank install it themselves.
    QXVFactorySubPresets::setInstallOnLoad (false);
    ::testing::InitGoogleTest (&argc, argv);
    const orbitone::test::WindowManagerAtoms windowManagerAtoms;

    // The last window test may have left the display's pointer over the spot where the next one's
    // window opens; the crossing event it would send races with the events a test drives.
    if (::getenv ("ORBITONE_PARK_POINTER") != nullptr)
    {
        orbitone::test::warpPointerTo (1919, 1079);
        ::testing::UnitTest::GetInstance()->listeners().Append (new orbitone::test::PointerParking);
    }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    // Tests press through the window's peer, not the display's pointer.
    QXVPointerButtons::setSource (orbitone::test::MouseDriver::windowSystemButtons);
    const int result = RUN_ALL_TESTS();

    // Leave the temporary home for inspection only when something failed.
    if (result == 0 && ! ::getenv ("ORBITONE_KEEP_TEST_HOME"))
        orbitone::test::getTemporaryHome().deleteRecursively();
    return result;
}
