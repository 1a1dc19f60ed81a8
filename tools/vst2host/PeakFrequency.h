#pragma once

#include <vector>

// The frequency of the strongest sine component of a signal, in Hz: a Hann-windowed DFT over the
// last (up to) 16384 samples, scanned in 1/96-octave steps from 20 Hz to 0.45 times the rate and
// refined to 0.05 Hz around the best step. 0 for a silent or too short signal.
double peakFrequency (const std::vector<float>& samples, double sampleRate);
