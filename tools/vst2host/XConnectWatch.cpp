// The host's own connect() stands in front of the C library's: the executable exports it (see
// CMakeLists.txt), so the X libraries a plug-in loads call this one, which notes the address and passes the
// call on.
#include "XConnectWatch.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>

namespace
{
// Guards the list, because connect can be called from any thread.
std::mutex attemptsLock;
// A function-local static, so the list is created on first use however early connect is called.
std::vector<std::string>& attempts()
{
    static std::vector<std::string> list;
    return list;
}

std::string describeXAddress (const sockaddr* address, socklen_t length)
{
    static const std::string xSockets = "/tmp/.X11-unix/";
    if (address == nullptr)
        return {};

    // The path length comes from the address length, capped at sun_path. A leading zero byte marks
    // an abstract name, which is dropped before matching.
    if (address->sa_family == AF_UNIX && length > offsetof (sockaddr_un, sun_path))
    {
        const auto* local = reinterpret_cast<const sockaddr_un*> (address);
        const size_t size = std::min<size_t> ((size_t) length - offsetof (sockaddr_un, sun_path), sizeof (local->sun_path));
        const bool abstract = size > 0 && local->sun_path[0] == 0;
        std::string path (local->sun_path + (abstract ? 1 : 0), size - (abstract ? 1 : 0));
        // Cuts at the first NUL; only names under /tmp/.X11-unix/ count.
        path = path.substr (0, path.find ('\0'));
        if (path.rfind (xSockets, 0) != 0)
            return {};
        return (abstract ? "abstract:" : "unix:") + path;
    }

    int port = -1;
    if (address->sa_family == AF_INET && length >= (socklen_t) sizeof (sockaddr_in))
        port = ntohs (reinterpret_cast<const sockaddr_in*> (address)->sin_port);
    else if (address->sa_family == AF_INET6 && length >= (socklen_t) sizeof (sockaddr_in6))
        port = ntohs (reinterpret_cast<const sockaddr_in6*> (address)->sin6_port);
    // X display n listens on TCP port 6000 + n, so this range covers displays 0 to 63.
    if (port >= 6000 && port <= 6063)
        return "tcp:" + std::to_string (port);
    return {};
}
} // namespace

extern "C" int connect (int socket, const sockaddr* address, socklen_t length)
{
    using Connect = int (*) (int, const sockaddr*, socklen_t);
    // RTLD_NEXT finds the next connect in lookup order, which is looked up once and receives every
    // call unchanged.
    static const auto systemConnect = reinterpret_cast<Connect> (dlsym (RTLD_NEXT, "connect"));

    const auto x = describeXAddress (address, length);
    if (! x.empty())
    {
        const std::scoped_lock lock (attemptsLock);
        attempts().push_back (x);
    }
    return systemConnect (socket, address, length);
}

std::vector<std::string> getXConnectAttempts()
{
    const std::scoped_lock lock (attemptsLock);
    // Returns a copy, so callers can read it while other threads keep appending.
    return attempts();
}
