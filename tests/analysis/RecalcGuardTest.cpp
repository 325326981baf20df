// The guard that keeps recalculation cascades finite: one recomputation of
// a dataset at a time, others untouched, released at the end of its scope.
#include "analysis/RecalcGuard.h"
#include "datasets/memotab/MemoTab.h"

#include <gtest/gtest.h>

TEST(RecalcGuardTest, ASecondVisitOfTheSameDatasetIsRefusedUntilTheFirstEnds)
{
    TMemoTable first;
    TMemoTable second;
    {
        TRecalcGuard outer(first);
        EXPECT_TRUE(outer.Entered());
        EXPECT_TRUE(TRecalcGuard::Active(first));
        {
            TRecalcGuard again(first);
            EXPECT_FALSE(again.Entered());
            TRecalcGuard other(second);
            EXPECT_TRUE(other.Entered());
        }
        // The refused guard leaves the first one in force.
        EXPECT_TRUE(TRecalcGuard::Active(first));
        EXPECT_FALSE(TRecalcGuard::Active(second));
    }
    EXPECT_FALSE(TRecalcGuard::Active(first));
    EXPECT_TRUE(TRecalcGuard(first).Entered());
}
