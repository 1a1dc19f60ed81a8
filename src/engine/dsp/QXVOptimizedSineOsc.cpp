#include "QXVOptimizedSineOsc.h"

void QXVOptimizedSineOsc::prepareToPlay (float sampleRate, float maxBlockSize)
{
    // The phase is the owner's: a prepare keeps the oscillator where it was.
    QXVDSPBase<0>::prepareToPlay (sampleRate, maxBlockSize);
}
