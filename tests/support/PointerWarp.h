#pragma once

namespace orbitone::test
{
// Moves the display's real pointer to a screen position. Popup menus follow the real pointer
// (they poll it), not the events a test sends through a window's peer. False without a display.
bool warpPointerTo (int screenX, int screenY);
} // namespace orbitone::test
