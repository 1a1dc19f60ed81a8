// What the test sources include nearly everywhere, compiled once per build folder. Beside JUCE,
// the headers that the most test sources parse: the processor, the window suites' harness, the
// host runner, and the JUCE modules and libraries they bring along.
#pragma once

#include "../../cmake/precompiled/OrbitoneJuceHeaders.h"
#include "TestPaths.h"

#include <juce_gui_extra/juce_gui_extra.h>
#include <juce_opengl/juce_opengl.h>
#include <nlohmann/json.hpp>

#include <random>

#include "processor/OrbitoneAudioProcessor.h"
#include "support/HostRunner.h"
#include "support/TestEnvironment.h"
#include "support/UiHarness.h"

#include <gtest/gtest.h>
