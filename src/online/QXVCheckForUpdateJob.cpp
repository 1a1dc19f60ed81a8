#include "QXVCheckForUpdateJob.h"

const juce::StringArray QXVCheckForUpdateJob::NO_AUTO_UPDATE { "Quarnell", "Plenora", "Velmora", "Tessaline" };
