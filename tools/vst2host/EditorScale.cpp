#include "EditorScale.h"
#include "EditorOpen.h"
#include "HostDisplay.h"
#include "OptionText.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <sstream>
#include <tuple>

namespace
{
// The editor's size at scale 1 and the window sizes its settings menu offers, in the menu's order.
constexpr int baseWidth = 746, baseHeight = 431;
constexpr std::array<double, 11> menuFactors { 0.5, 0.6, 0.7, 0.8, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75, 2.0 };
// Host scales a storm sends: what hosts send for common display scales, and 1.
constexpr std::array<double, 5> hostFactors { 1.0, 1.0, 1.25, 1.5, 2.0 };
// The settings button (the gear) at scale 1: its centre, and the area around it the check compares.
constexpr int gearX = 560, gearY = 14;
constexpr int gearLeft = 546, gearTop = 2, gearRight = 575, gearBottom = 27;
// A picture drawn at the window's scale comes out this alike or more to the one at 1.0 (resampling,
// text laid out at another size and the animated displays keep it near 0.7 at small scales); one at
// another scale, or clipped, near 0.
constexpr double pictureMatch = 0.5;

std::string number (double value)
{
    char buffer[64];
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), value);
    return std::string (buffer, result.ptr);
}

std::string size (int width, int height) { return std::to_string (width) + "x" + std::to_string (height); }

int32_t fourCharacters (const char* text)
{
    return (int32_t) (((uint32_t) (unsigned char) text[0] << 24) | ((uint32_t) (unsigned char) text[1] << 16)
                      | ((uint32_t) (unsigned char) text[2] << 8) | (uint32_t) (unsigned char) text[3]);
}

// The scale the plug-in keeps in its machine-wide settings file, as written there; empty when absent.
std::string readStoredScale()
{
    std::string folder;
    if (const char* xdg = std::getenv ("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/')
        folder = xdg;
    else if (const char* home = std::getenv ("HOME"); home != nullptr)
        folder = std::string (home) + "/.config";
    std::ifstream file (folder + "/Corvexa/Orbitone/global.settings");
    std::stringstream text;
    text << file.rdbuf();
    const std::string content = text.str();
    const std::string key = "EDITOR_SCALE_FACTOR=\"";
    const auto start = content.find (key);
    if (start == std::string::npos)
        return {};
    const auto end = content.find ('"', start + key.size());
    return end == std::string::npos ? std::string() : content.substr (start + key.size(), end - start - key.size());
}

struct Area
{
    int left, top, right, bottom;
};

// A grey picture.
struct Picture
{
    int width = 0, height = 0;
    std::vector<float> grey;

    Picture() = default;
    Picture (int w, int h) : width (w), height (h), grey ((size_t) (w * h), 0.0f) {}
    float& at (int x, int y) { return grey[(size_t) (y * width + x)]; }
    float at (int x, int y) const { return grey[(size_t) (y * width + x)]; }
};

// The picture at another size: each pixel the mean of the source pixels whose centres fall in its
// area (the nearest one where none does).
Picture resample (const Picture& source, int width, int height)
{
    Picture result (width, height);
    const double kx = source.width / (double) width, ky = source.height / (double) height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const int x0 = std::min (source.width - 1, (int) std::ceil (x * kx - 0.5));
            const int x1 = std::min (source.width, std::max (x0 + 1, (int) std::ceil ((x + 1) * kx - 0.5)));
            const int y0 = std::min (source.height - 1, (int) std::ceil (y * ky - 0.5));
            const int y1 = std::min (source.height, std::max (y0 + 1, (int) std::ceil ((y + 1) * ky - 0.5)));
            float sum = 0.0f;
            for (int v = y0; v < y1; ++v)
                for (int u = x0; u < x1; ++u)
                    sum += source.at (u, v);
            result.at (x, y) = sum / (float) ((x1 - x0) * (y1 - y0));
        }
    return result;
}

// How alike two pictures of one size are over an area: their normalised cross-correlation (1: the
// same picture, near 0: unrelated).
double likeness (const Picture& a, const Picture& b, Area area)
{
    double sumA = 0, sumB = 0, n = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
        {
            sumA += a.at (x, y);
            sumB += b.at (x, y);
            ++n;
        }
    if (n == 0)
        return 0.0;
    const double meanA = sumA / n, meanB = sumB / n;
    double ab = 0, aa = 0, bb = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
        {
            const double da = a.at (x, y) - meanA, db = b.at (x, y) - meanB;
            ab += da * db;
            aa += da * da;
            bb += db * db;
        }
    return aa > 0 && bb > 0 ? ab / std::sqrt (aa * bb) : 0.0;
}

// Whether the picture shows something drawn: a window not painted yet is one flat colour.
bool isDrawn (const Picture& picture)
{
    const auto [lowest, highest] = std::minmax_element (picture.grey.begin(), picture.grey.end());
    return lowest != picture.grey.end() && *highest - *lowest > 64.0f;
}

// How alike the editor's picture on the display is to the one at 1.0, over the whole and around the
// gear, compared at the smaller of the two sizes.
std::pair<double, double> compareWithReference (const Picture& shown, const Picture& reference)
{
    if (shown.width <= 0 || shown.height <= 0)
        return { 0.0, 0.0 };
    const bool larger = shown.width >= reference.width;
    const auto a = larger ? resample (shown, reference.width, reference.height) : shown;
    const auto b = larger ? reference : resample (reference, shown.width, shown.height);
    const double kx = a.width / (double) baseWidth, ky = a.height / (double) baseHeight;
    const Area gear { (int) std::floor (gearLeft * kx), (int) std::floor (gearTop * ky), (int) std::ceil (gearRight * kx),
                      (int) std::ceil (gearBottom * ky) };
    return { likeness (a, b, { 0, 0, a.width, a.height }), likeness (a, b, gear) };
}

class ScaleSession
{
public:
    ScaleSession (const Vst2Effect& effect, HostDisplay& hostDisplay)
        : fx (effect), host (hostDisplay), display (hostDisplay.get()), root (DefaultRootWindow (display))
    {
        screenWidth = DisplayWidth (display, DefaultScreen (display));
        screenHeight = DisplayHeight (display, DefaultScreen (display));
    }

    const Vst2Effect& fx;
    HostDisplay& host;
    Display* display;
    Window root;
    Window hostWindow = 0;
    int screenWidth = 0, screenHeight = 0;
    size_t sizeRequestsSeen = 0;
    Picture reference;
    // The last look at the display, as it showed the host's window (8-bit RGB).
    std::vector<unsigned char> shot;
    int shotWidth = 0, shotHeight = 0;

    struct State
    {
        int rectWidth = 0, rectHeight = 0;
        int windowWidth = 0, windowHeight = 0; // the editor's own window on the display
        int hostWidth = 0, hostHeight = 0;
        std::string stored;

        auto tied() const { return std::tie (rectWidth, rectHeight, windowWidth, windowHeight, hostWidth, hostHeight, stored); }
        bool operator== (const State& other) const { return tied() == other.tied(); }
        bool operator!= (const State& other) const { return ! (*this == other); }
    };

    std::pair<int, int> editorRect() const
    {
        ERect* rect = nullptr;
        fx.dispatch (effEditGetRect, 0, 0, &rect);
        if (rect == nullptr)
            return { 0, 0 };
        return { rect->right - rect->left, rect->bottom - rect->top };
    }

    // The editor's window: the one the plug-in put into the host's window (the topmost shown).
    Window editorWindow() const
    {
        const auto shown = host.viewableChildren (hostWindow);
        return shown.empty() ? 0 : shown.back();
    }

    std::pair<int, int> windowSize (Window window) const
    {
        XWindowAttributes attributes {};
        if (window == 0 || XGetWindowAttributes (display, window, &attributes) == 0)
            return { 0, 0 };
        return { attributes.width, attributes.height };
    }

    State state() const
    {
        State s;
        std::tie (s.rectWidth, s.rectHeight) = editorRect();
        std::tie (s.windowWidth, s.windowHeight) = windowSize (editorWindow());
        std::tie (s.hostWidth, s.hostHeight) = windowSize (hostWindow);
        s.stored = readStoredScale();
        return s;
    }

    // As hosts do, the host's window takes the size the editor asks for with audioMasterSizeWindow.
    void followSizeRequests()
    {
        const auto requests = HostCallback::get().peekSizeWindowRequests (sizeRequestsSeen);
        sizeRequestsSeen += requests.size();
        std::optional<std::pair<int, int>> requested;
        for (const auto& [width, height] : requests)
            if (width > 0 && height > 0)
                requested = std::make_pair (width, height);
        if (requested.has_value())
        {
            XResizeWindow (display, hostWindow, (unsigned) requested->first, (unsigned) requested->second);
            XSync (display, False);
        }
    }

    void idle (double seconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double> (seconds);
        do
        {
            idleEditorFor (fx, display, 0.01);
            followSizeRequests();
        } while (std::chrono::steady_clock::now() < end);
    }

    // Idles until nothing the host can see has changed for the given time (bounded generously, for a
    // busy machine).
    State settle (double quietSeconds, double boundSeconds)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double> (boundSeconds);
        auto last = state();
        auto quietSince = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() < deadline)
        {
            idle (0.02);
            const auto now = state();
            if (now != last)
            {
                last = now;
                quietSince = std::chrono::steady_clock::now();
            }
            else if (std::chrono::steady_clock::now() - quietSince > std::chrono::duration<double> (quietSeconds))
                break;
        }
        return last;
    }

    // What the display shows of the editor's window (as large as the window; what the host's
    // window or the screen cuts off is black), in grey.
    Picture look (const State& s)
    {
        const int width = std::min (s.hostWidth, screenWidth), height = std::min (s.hostHeight, screenHeight);
        if (width <= 0 || height <= 0 || s.windowWidth <= 0 || s.windowHeight <= 0)
            return {};
        XImage* image = XGetImage (display, root, 0, 0, (unsigned) width, (unsigned) height, AllPlanes, ZPixmap);
        if (image == nullptr)
            return {};
        shot.assign ((size_t) (width * height * 3), 0);
        shotWidth = width;
        shotHeight = height;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const auto pixel = XGetPixel (image, x, y);
                auto* rgb = &shot[(size_t) ((y * width + x) * 3)];
                rgb[0] = (unsigned char) (pixel >> 16);
                rgb[1] = (unsigned char) (pixel >> 8);
                rgb[2] = (unsigned char) pixel;
            }
        XDestroyImage (image);

        Picture picture (s.windowWidth, s.windowHeight);
        for (int y = 0; y < std::min (height, s.windowHeight); ++y)
            for (int x = 0; x < std::min (width, s.windowWidth); ++x)
            {
                const auto* rgb = &shot[(size_t) ((y * width + x) * 3)];
                picture.at (x, y) = (float) (0.299 * rgb[0] + 0.587 * rgb[1] + 0.114 * rgb[2]);
            }
        return picture;
    }

    void sendKey (KeySym symbol)
    {
        host.key (symbol);
        idle (0.03);
    }

    // The top-level windows on screen besides the host's: a menu the editor opened, say.
    int mappedTopLevelWindows() const
    {
        const auto shown = host.viewableChildren (root);
        return (int) std::count_if (shown.begin(), shown.end(), [&] (Window window) { return window != hostWindow; });
    }

    bool waitFor (const std::function<bool()>& condition, double boundSeconds)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double> (boundSeconds);
        while (! condition())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            idle (0.02);
        }
        return true;
    }

    // A user's pick in the settings menu: a click on the gear where the editor's window shows it, then
    // the keyboard: up to "Window size" (the third item from the bottom), into it, down to the size.
    bool pickFromMenu (double factor)
    {
        const auto index = (int) (std::find_if (menuFactors.begin(), menuFactors.end(), [&] (double f) { return std::abs (f - factor) < 1.0e-9; })
                                  - menuFactors.begin());
        // Where the gear is depends on the window's size: let a size in flight land first.
        const auto now = settle (0.1, 5.0);
        const Window editor = editorWindow();
        if (editor == 0 || now.windowWidth <= 0)
            return false;
        const auto gear = host.toScreen (editor, (int) std::lround (gearX * now.windowWidth / (double) baseWidth),
                                         (int) std::lround (gearY * now.windowHeight / (double) baseHeight));

        const int before = mappedTopLevelWindows();
        host.moveTo (gear);
        idle (0.05);
        host.button (true);
        host.button (false);
        // Away from the editor, so that no tooltip opens; the keys go to the editor's window.
        host.moveTo ({ screenWidth - 1, screenHeight - 1 });
        if (! waitFor ([&] { return mappedTopLevelWindows() > before; }, 60.0))
            return false;
        XSetInputFocus (display, editor, RevertToParent, CurrentTime);
        for (auto key : { XK_Up, XK_Up, XK_Up, XK_Right })
            sendKey (key);
        for (int i = 0; i < index; ++i)
            sendKey (XK_Down);
        sendKey (XK_Return);
        return waitFor ([&] { return mappedTopLevelWindows() <= before; }, 60.0);
    }

    void request (const ScaleRequest& r, std::vector<std::pair<std::string, std::string>>& out)
    {
        switch (r.kind)
        {
            case ScaleRequest::Kind::host:
                fx.dispatch (effVendorSpecific, fourCharacters ("PreS"), fourCharacters ("AeCs"), nullptr, (float) r.value);
                break;
            case ScaleRequest::Kind::menu:
                if (! pickFromMenu (r.value))
                    out.emplace_back ("editor.scale.menu_failed", number (r.value));
                break;
            case ScaleRequest::Kind::pause:
                idle (r.value);
                break;
        }
    }

    // After the editor is still: its sizes, the stored scale and how alike the picture is to the one
    // at 1.0, over the whole window and around the gear. A picture still being drawn gets time to
    // catch up, bounded only for a broken build (a sanitizer build on a machine busy on every core
    // took more than 10 s to draw one): only a picture that stays unlike counts.
    void check (const std::string& what, std::vector<std::pair<std::string, std::string>>& out)
    {
        auto s = settle (0.4, 20.0);
        double whole = 0.0, gear = 0.0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (60);
        for (;;)
        {
            std::tie (whole, gear) = compareWithReference (look (s), reference);
            if ((whole > pictureMatch && gear > pictureMatch) || std::chrono::steady_clock::now() > deadline)
                break;
            idle (0.1);
            s = state();
        }
        out.emplace_back ("editor.scale.request", what);
        out.emplace_back ("editor.scale.rect", size (s.rectWidth, s.rectHeight));
        out.emplace_back ("editor.scale.window", size (s.windowWidth, s.windowHeight));
        out.emplace_back ("editor.scale.host_window", size (s.hostWidth, s.hostHeight));
        out.emplace_back ("editor.scale.stored", s.stored);
        out.emplace_back ("editor.scale.picture", number (std::round (whole * 1000.0) / 1000.0));
        out.emplace_back ("editor.scale.gear", number (std::round (gear * 1000.0) / 1000.0));
    }
};

std::string describe (const ScaleRequest& r)
{
    const char* kind = r.kind == ScaleRequest::Kind::host ? "host:" : r.kind == ScaleRequest::Kind::menu ? "menu:" : "pause:";
    return kind + number (r.value);
}
} // namespace

bool parseScaleRequests (const std::string& text, std::vector<ScaleRequest>& requests, std::string& error)
{
    requests.clear();
    for (const auto& whole : splitFields (text, ','))
    {
        std::string item = whole;
        ScaleRequest r;
        for (const auto& [prefix, kind] : { std::make_pair (std::string ("menu:"), ScaleRequest::Kind::menu),
                                            std::make_pair (std::string ("pause:"), ScaleRequest::Kind::pause) })
            if (item.rfind (prefix, 0) == 0)
            {
                r.kind = kind;
                item = item.substr (prefix.size());
            }
        const bool isPause = r.kind == ScaleRequest::Kind::pause;
        if (! toDouble (item, r.value) || (isPause ? r.value < 0.0 || r.value > 60.0 : r.value < 0.25 || r.value > 4.0))
        {
            error = "bad item " + whole + " (a host scale 0.25..4, menu:FACTOR or pause:SECONDS up to 60)";
            return false;
        }
        if (r.kind == ScaleRequest::Kind::menu && std::none_of (menuFactors.begin(), menuFactors.end(), [&] (double f) { return std::abs (f - r.value) < 1.0e-9; }))
        {
            error = "bad menu pick " + whole + " (one of the menu's window sizes, 0.5 to 2)";
            return false;
        }
        requests.push_back (r);
    }
    return true;
}

std::vector<ScaleRequest> makeScaleStorm (int count, unsigned seed)
{
    std::mt19937 random (seed);
    std::vector<ScaleRequest> requests;
    for (int i = 0; i < count; ++i)
    {
        if (random() % 24 == 0)
            requests.push_back ({ ScaleRequest::Kind::pause, 3.5 });
        // One in four a pick in the menu, of a size that keeps host scale times size on the display.
        if (random() % 4 == 0)
            requests.push_back ({ ScaleRequest::Kind::menu, menuFactors[random() % 8] }); // 0.5 .. 1.25
        else
            requests.push_back ({ ScaleRequest::Kind::host, hostFactors[random() % hostFactors.size()] });
    }
    return requests;
}

std::vector<std::pair<std::string, std::string>> scaleEditor (const Vst2Effect& fx, const std::vector<ScaleRequest>& requests,
                                                              int burstLength, unsigned seed, const std::string& snapshotPath)
{
    std::vector<std::pair<std::string, std::string>> out;
    HostDisplay host;
    if (! host.open (true))
    {
        out.emplace_back ("editor.scale.display", "0");
        return out;
    }
    out.emplace_back ("editor.scale.display", "1");

    ScaleSession session (fx, host);
    const auto [width, height] = session.editorRect();
    out.emplace_back ("editor.scale.opened_rect", size (width, height));
    session.hostWindow = host.makeWindow (width, height).id;
    session.sizeRequestsSeen = HostCallback::get().peekLog().sizeWindowRequests.size();
    out.emplace_back ("editor.scale.open_result", std::to_string (fx.dispatch (effEditOpen, 0, 0, reinterpret_cast<void*> (session.hostWindow))));
    session.waitFor ([&] { return session.editorWindow() != 0; }, 20.0);

    // The picture at scale 1 that every later one is compared with, once it is drawn: the window
    // shows more than one flat colour, and two looks a tenth of a second apart agree.
    const auto start = session.settle (0.4, 20.0);
    Picture first;
    session.waitFor ([&] {
        const auto earlier = session.look (session.state());
        session.idle (0.1);
        first = session.look (session.state());
        return isDrawn (first) && first.width == earlier.width && first.height == earlier.height
               && likeness (first, earlier, { 0, 0, first.width, first.height }) > 0.95;
    }, 20.0);
    session.reference = first.width > 0 ? resample (first, baseWidth, baseHeight) : Picture (baseWidth, baseHeight);
    out.emplace_back ("editor.scale.start_window", size (start.windowWidth, start.windowHeight));

    std::mt19937 random (seed);
    for (size_t i = 0; i < requests.size();)
    {
        const auto length = burstLength <= 1 ? 1 : 1 + (size_t) (random() % (unsigned) burstLength);
        std::string what;
        for (size_t j = 0; j < length && i < requests.size(); ++j, ++i)
        {
            session.request (requests[i], out);
            what += (what.empty() ? "" : " ") + describe (requests[i]);
            // A storm gives the editor no time to draw between requests, only to hear each.
            session.idle (0.0);
        }
        session.check (what, out);
    }

    if (! snapshotPath.empty())
    {
        std::ofstream file (snapshotPath, std::ios::binary);
        file << "P6\n" << session.shotWidth << " " << session.shotHeight << "\n255\n";
        file.write (reinterpret_cast<const char*> (session.shot.data()), (std::streamsize) session.shot.size());
        out.emplace_back ("editor.scale.snapshot", file.good() ? snapshotPath : std::string());
    }

    host.closeEditor (fx, session.hostWindow);
    host.close();
    out.emplace_back ("editor.scale.x_errors", std::to_string (host.errors()));
    return out;
}
