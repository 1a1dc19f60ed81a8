#pragma once

#include <juce_core/juce_core.h>

// Stand-in: the support-folder layout and its access check.
class QXVFolderManager
{
public:
    static juce::File getRootFolder();
    static juce::File getAppFolder();
    static bool verifyReadWriteAccess (const juce::File& file);
};
