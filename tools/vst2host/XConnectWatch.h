#pragma once

#include <string>
#include <vector>

// Every attempt of this process to reach an X server (a Unix socket under /tmp/.X11-unix, by path or abstract
// name, or TCP ports 6000-6063), whether it succeeded or not, in order: "unix:PATH", "abstract:PATH" or
// "tcp:PORT". A plug-in that reaches for a display by itself shows here even when no server answers.
std::vector<std::string> getXConnectAttempts();
