#pragma once

// Paths of this build: the tests' source folder, the built host tool and plug-in, the snapshot
// folder and the host's starved-waits preload. They are compiled into one generated source, so every
// other test source compiles to the same object in any clone of the repository.
namespace orbitone::test::paths
{
const char* testsSourceDir();
const char* hostTool();
const char* plugin();
const char* snapshotDir();
const char* starvedWaitsPreload();
} // namespace orbitone::test::paths

#define ORBITONE_TESTS_SOURCE_DIR (::orbitone::test::paths::testsSourceDir())
#define ORBITONE_HOST_PATH (::orbitone::test::paths::hostTool())
#define ORBITONE_PLUGIN_PATH (::orbitone::test::paths::plugin())
#define ORBITONE_SNAPSHOT_DIR (::orbitone::test::paths::snapshotDir())
#define ORBITONE_STARVED_WAITS_PRELOAD (::orbitone::test::paths::starvedWaitsPreload())
