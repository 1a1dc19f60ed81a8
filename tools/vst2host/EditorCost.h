#pragma once

#include <string>

// Loads the plug-in, runs audio through it in real time and prints the process's CPU seconds over
// `seconds` with the editor closed and then open, and the X errors raised while it was open.
int runEditorCost (const std::string& pluginPath, double seconds);
