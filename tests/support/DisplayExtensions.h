#pragma once

namespace orbitone::test
{
// Whether the X display the tests run on offers the named extension (for example "GLX").
bool displayHasExtension (const char* name);
} // namespace orbitone::test
