// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunPlan.h"

#include "EntryFor.h"
#include "TestSupport.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

TEST(RunPlan, NamesAreReservedInRunOrderAndNothingIsCreated)
{
    ScratchFolder root;
    const auto out = root / "Out";
    std::filesystem::create_directories(out);
    std::ofstream(out / "x.jpg") << "taken";
    const std::vector<ImageListEntry> snapshot
        = { entryFor("/a/x.jpg"), entryFor("/b/x.jpg"), entryFor("/Photos/2019/x.jpg", "/Photos") };
    // The source at /Photos/2019/x.jpg is given /Photos as its second argument, and per the last
    // expectation it keeps its 2019 sub-folder below Out.
    const auto plan = PlanRun(snapshot, out, RenameSettings {}, 0, true, false);
    ASSERT_EQ(plan.size(), 3u);
    // Out/x.jpg already exists, so the first source gets the first free numbered name, "x 1.jpg".
    EXPECT_EQ(plan[0].destination, out / "x 1.jpg");
    // The plan reserves "x 1.jpg" for the first source before any file exists, so the second
    // source moves on to "x 2.jpg".
    EXPECT_EQ(plan[1].destination, out / "x 2.jpg"); // not written yet, still not given twice
    EXPECT_EQ(plan[2].destination, out / "2019" / "x.jpg");
    for (const auto& p : plan) {
        EXPECT_FALSE(p.sameFileAs);
        EXPECT_FALSE(p.replacesSource);
    }
    // PlanRun only computes destinations; the 2019 folder is made later, if at all.
    EXPECT_FALSE(std::filesystem::exists(out / "2019"));
}

TEST(RunPlan, OverwritingFlagsSharedOutputsAndReplacedSources)
{
    ScratchFolder folder;
    std::ofstream(folder / "photo.jpg") << "source";
    const std::vector<ImageListEntry> snapshot = { entryFor(folder / "photo.jpg"),
        entryFor("/elsewhere/photo.jpg"), entryFor("/elsewhere/other.png") };
    // Destinations are planned in folder.path() itself, so photo.jpg is planned onto its own
    // source.
    const auto plan = PlanRun(snapshot, folder.path(), RenameSettings {}, 0, false, true);
    ASSERT_EQ(plan.size(), 3u);
    // The first source's destination is its own file, so it is flagged as replacing its source.
    EXPECT_TRUE(plan[0].replacesSource);
    EXPECT_EQ(plan[1].destination, folder / "photo.jpg");
    // The second source plans the same path as the first, so it refers back to plan index 0
    // instead of getting a numbered name.
    ASSERT_TRUE(plan[1].sameFileAs);
    EXPECT_EQ(*plan[1].sameFileAs, 0u);
    EXPECT_FALSE(plan[2].sameFileAs);
    EXPECT_FALSE(plan[2].replacesSource);
}

} // namespace
