#pragma once

namespace orbitone::test
{
// Creates the window-manager atoms JUCE needs on the test display, before JUCE starts.
void internWindowManagerAtoms();
} // namespace orbitone::test
