#pragma once

#include "Vst2Plugin.h"

#include <string>
#include <utility>
#include <vector>

// The editor's size changed by a host's content scale (effVendorSpecific 'PreS'/'AeCs', as hosts
// send for a display's scale) and by the user's picks in the editor's settings menu, with the
// editor open in a window of the host's on DISPLAY that follows the editor's sizeWindow requests.
struct ScaleRequest
{
    enum class Kind
    {
        host,  // the host's content scale
        menu,  // a pick of "Window size" in the settings menu
        pause  // the host waits that many seconds (JUCE lets an idle window's picture go after 3)
    };
    Kind kind = Kind::host;
    double value = 1.0;
};

// "1.25,menu:1.5,pause:4,1.0": host scales, menu picks and pauses, in order; false with a reason
// when malformed (a menu pick must be one of the menu's eleven window sizes).
bool parseScaleRequests (const std::string& text, std::vector<ScaleRequest>& requests, std::string& error);

// Random requests for a storm: count scale changes, host scales and menu picks mixed, now and then
// after a pause long enough for the editor to fall idle, from the seed.
std::vector<ScaleRequest> makeScaleStorm (int count, unsigned seed);

// Sends the requests in bursts of up to burstLength without waiting between them (1: one at a
// time), and after each burst waits until the editor is still, then looks at it: the rectangle
// effEditGetRect gives, the editor's window on the display, the host's window, the scale the
// plug-in stored, and whether the picture on the display is the editor's at the size of its
// window (compared with the picture at 1.0 taken first). Returns key=value pairs to print. With a
// snapshot path, the host's window as the display showed it at the last look goes there (binary PPM).
std::vector<std::pair<std::string, std::string>> scaleEditor (const Vst2Effect& fx, const std::vector<ScaleRequest>& requests,
                                                              int burstLength, unsigned seed, const std::string& snapshotPath);
