#pragma once

#include <string>

// Times a plug-in's load the way a host meets it, each run in a fresh process: the library's load,
// then for a first and a second instance the entry, effOpen, sample rate and block size,
// effMainsChanged(1) with effStartProcess, and the first processReplacing. Prints the best, the median
// and the worst of each stage over `runs` processes, and the minor page faults of the first block.
int runLoadTime (const std::string& pluginPath, const std::string& entry, double sampleRate, int blockSize, int runs);
