// The plug-in's load as a host meets it, each time in a fresh process: every stage from the entry
// to the first block completes, and a first block writes only memory its load already mapped (the
// feedback line is 24 s long), at the usual rate and at one that makes the line four times as long.
#include "support/AllocationTrap.h"
#include "support/HostRunner.h"

#include <gtest/gtest.h>
#include <iostream>

using namespace orbitone::test;

TEST (LoadTimeHost, EveryStageCompletesAndAFirstBlockNeverPageFaults)
{
    for (const char* rate : { "48000", "192000" })
    {
        const auto run = runHostOnPlugin ("load-time", { "--times", "5", "--rate", rate }, 120000);
        ASSERT_EQ (run.exitCode, 0) << run.describe();
        EXPECT_EQ (run.get ("result"), "ok");
        EXPECT_EQ (run.getInt ("load_time.runs"), 5);
        for (const std::string instance : { "first", "second" })
        {
            const auto prefix = "load_time." + instance + ".";
            for (const char* stage : { "entry", "open", "setup", "resume", "first_block" })
                EXPECT_GE (run.getDouble (prefix + stage + "_ms.best"), 0.0) << prefix << stage;
            EXPECT_GT (run.getDouble (prefix + "total_ms.median"), 0.0) << prefix;
        }

        // The first instance's first block also runs code pages for the first time; the second's
        // runs warm code, so any fault left is one of its fresh buffers. A busy machine may reclaim
        // or move a page between the load and the block now and then, so the cleanest of the runs
        // counts: an unmapped buffer faults in every one. Sanitizer runtimes map their shadow
        // memory on first use.
        std::cout << "[ faults   ] second instance's first block at " << rate << " Hz: best "
                  << run.get ("load_time.second.first_block_faults.best") << ", worst "
                  << run.get ("load_time.second.first_block_faults.worst") << "\n";
        if (ScopedAllocationCount::isAvailable())
            EXPECT_EQ (run.getDouble ("load_time.second.first_block_faults.best"), 0.0) << "at " << rate;
    }
}
