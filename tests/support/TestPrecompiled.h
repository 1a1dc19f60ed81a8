// What the test sources include nearly everywhere, compiled once per build folder.
#pragma once

#include "../../cmake/precompiled/OrbitoneJuceHeaders.h"
#include "TestPaths.h"

#include <gtest/gtest.h>
