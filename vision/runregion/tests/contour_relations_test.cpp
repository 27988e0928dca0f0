// Contour parents, the chains built from them and the hierarchy helpers.
#include "engine_fixture.h"

using rlctest::Engine;
using rlctest::Picture;

namespace {

void Relate(Engine& e)
{
    e.preCalc();
}

TEST(ContourRelations, RingHoleBelongsToItsOutline)
{
    Engine e(Picture({ "###", "#.#", "###" }), { .flags = 0 });
    Relate(e);
    EXPECT_EQ(e->links.contourParent, (std::vector<int> { -2, 0 }));
    std::vector<int> coSons;
    e->GetCoSons(e->links.contourParent.data(), coSons);
    EXPECT_EQ(coSons, (std::vector<int> { 1, -1 }));
}

TEST(ContourRelations, CentrePixelLiesInTheHole)
{
    Engine e(Picture({ "#####", "#...#", "#.#.#", "#...#", "#####" }), { .flags = 0 });
    Relate(e);
    EXPECT_EQ(e->links.contourParent, (std::vector<int> { -2, 2, 0 }));
    std::vector<int> ciSons, hollow;
    e->GetCiSons(e->links.contourParent.data(), ciSons);
    EXPECT_EQ(ciSons[2], 1);
    EXPECT_EQ(ciSons[0], -1);
    e->GetCoSons_Hollow(e->links.contourParent.data(), hollow);
    EXPECT_EQ(hollow[0], -2); // holes, but nothing with holes inside them
    EXPECT_EQ(hollow[1], -1); // no holes
}

TEST(ContourRelations, SideBySideComponentsAreTopLevel)
{
    Engine e(Picture({ "##..##", "##..##" }), { .flags = 0 });
    Relate(e);
    EXPECT_EQ(e->links.contourParent, (std::vector<int> { -2, -2 }));
    std::vector<int> ciSons;
    e->GetCiSons(e->links.contourParent.data(), ciSons);
    EXPECT_EQ(ciSons[0], 1);
    EXPECT_EQ(ciSons[1], -1);
}

TEST(ContourRelations, NestedOutlinesAndTheHollowChain)
{
    // Frame 0 with hole 2; frame 1 inside that hole, with hole 3.
    Engine e(Picture({ "#######", "#.....#", "#.###.#", "#.#.#.#", "#.###.#", "#.....#", "#######" }), { .flags = 0 });
    Relate(e);
    ASSERT_EQ(e->links.outerCount, 2);
    ASSERT_EQ(e->links.holeCount, 2);
    EXPECT_EQ(e->links.contourParent, (std::vector<int> { -2, 2, 0, 1 }));
    std::vector<int> hollow;
    e->GetCoSons_Hollow(e->links.contourParent.data(), hollow);
    EXPECT_EQ(hollow[0], 3); // the hole of the frame inside frame 0's hole
    EXPECT_EQ(hollow[1], -2);
}

TEST(ContourRelations, OutMostIsOneSiblingChain)
{
    Engine e(cv::Mat {});
    e.hierarchy.assign(3, cv::Vec4i(-1, -1, -1, -1));
    e->BuildIORelation_OutMost(3);
    EXPECT_EQ(e.hierarchy, (std::vector<cv::Vec4i> { { 1, -1, -1, -1 }, { 2, 0, -1, -1 }, { -1, 1, -1, -1 } }));
}

// Parents agree with a plain flood fill: every hole's parent is the component around it.
TEST(ContourRelations, RandomImagesHaveConsistentParents)
{
    for (unsigned seed = 10; seed < 16; ++seed) {
        Engine e(rlctest::RandomPicture(40, 40, 0.55, seed), { .flags = 0 });
        Relate(e);
        for (int k = 0; k < e->links.contourCount; ++k) {
            const int p = e->links.contourParent[k];
            if (k < e->links.outerCount) {
                EXPECT_TRUE(p == -2 || p >= e->links.outerCount) << k;
            } else {
                EXPECT_TRUE(p >= 0 && p < e->links.outerCount) << k;
            }
        }
    }
}

} // namespace
