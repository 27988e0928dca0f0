// The five extraction modes: chains for the region pass, then the contour list and hierarchy to output.
#include "rlc.h"

namespace {

// Callers run MapSelectCS first, and selectedCount must be final by then, since it sizes the
// reserve.
void TraceSelected(RLC& e)
{
    e.out.contourStarts.reserve(static_cast<size_t>(e.chosen.selectedCount) + 1);
    e.GetContoursPar();
}

} // namespace

// Modes 0, 1, 3 and 4 share their output step; mode 1 puts every component at the top level.
void RLC::ModeOutputs(std::vector<int>& holeChain, bool outMost)
{
    out.resultCount = chosen.selectedCount;
    // Output numbers serve the hierarchy and the traced contours only.
    if (out.resultCount == 0 || (opt.outputFlags & (kFlagContours | kFlagHierarchy)) == 0)
        return;
    // Kept apart because selectedCount is read again after BuildOIRelation: nc stays the number of
    // components, as does resultCount set above, while the list may go on to take their holes.
    const int nc = chosen.selectedCount;
    std::vector<int>& outputIndex = chosen.outputIndex;
    // Inverse of the selected list, with -1 for contours not in it: with five contours and
    // components 0 and 3 selected it becomes 0, -1, -1, 1, -1.
    rlc::AssignBulk(outputIndex, static_cast<size_t>(links.contourCount), -1);
    for (int i = 0; i < nc; ++i)
        outputIndex[chosen.selected[i]] = i;
    if (opt.outputFlags & kFlagHierarchy) {
        // Sized for every contour, the most the list can hold, then cut to the final count once
        // the holes are in.
        out.hierarchy.assign(static_cast<size_t>(links.contourCount), cv::Vec4i(-1, -1, -1, -1));
        BuildOIRelation(chosen.selected.data(), holeChain, outputIndex);
        out.hierarchy.resize(static_cast<size_t>(chosen.selectedCount));
        if (outMost) {
            BuildIORelation_OutMost(nc);
        } else {
            BuildIORelation(links.contourParent.data(), outputIndex, chosen.selected.data(), nc);
        }
    } else if (opt.outputFlags & kFlagContours) {
        GetSelectCi(chosen.selected.data(), holeChain, outputIndex);
    }
    if (opt.outputFlags & (kFlagContours | kFlagHierarchy))
        MapSelectCS(chosen.selected.data());
    if (opt.outputFlags & kFlagContours)
        TraceSelected(*this);
}

void RLC::Contours_Tree()
{
    std::vector<int>& holes = chosen.holeChain;
    std::vector<int>& children = chosen.children;
    GetCoSons(links.contourParent.data(), holes);
    GetCiSons(links.contourParent.data(), children);
    // The last argument is not opt.mode: modes 0, 1 and 2 pass 2, 0 and 1 here, and only 3 and 4
    // pass their own number.
    GetRegionPar(&children, holes, chosen.selected.data(), 2);
    ModeOutputs(holes, false);
}

void RLC::Contours_CC()
{
    // The region pass lists each component's contours itself; the chain of holes serves the outputs.
    std::vector<int>& holes = chosen.holeChain;
    // Otherwise the chain holds whatever an earlier call left, and ModeOutputs returns before
    // reading it on the same flags. These flags also rule out compact holes, so a chain is built
    // only when every hole has a number.
    if (opt.outputFlags & (kFlagContours | kFlagHierarchy))
        GetCoSons(links.contourParent.data(), holes);
    GetRegionPar(nullptr, holes, chosen.selected.data(), 0);
    ModeOutputs(holes, true);
}

void RLC::Contours_SmallFill()
{
    std::vector<int>& holes = chosen.holeChain;
    std::vector<int>& children = chosen.children;
    GetCoSons(links.contourParent.data(), holes);
    GetCiSons(links.contourParent.data(), children);
    GetRegionPar(&children, holes, chosen.selected.data(), 3);
    ModeOutputs(holes, false);
}

void RLC::Contours_HollowFill()
{
    // The same chain goes to the region pass and to ModeOutputs, so regions and listed contours
    // work from the same holes.
    std::vector<int>& hollow = chosen.holeChain;
    std::vector<int>& children = chosen.children;
    GetCoSons_Hollow(links.contourParent.data(), hollow);
    GetCiSons(links.contourParent.data(), children);
    GetRegionPar(&children, hollow, chosen.selected.data(), 4);
    ModeOutputs(hollow, false);
}

void RLC::Contours_FloodFill()
{
    if ((opt.outputFlags & (kFlagRegions | kFlagAreas)) == 0) {
        // Without region output the top-level outer contours in order are the answer; no area limit
        // applies here. Contour 0 is always one of them.
        chosen.selectedCount = 0;
        chosen.selected[chosen.selectedCount++] = 0;
        for (int k = 1; k < links.outerCount; ++k) {
            if (links.contourParent[k] == -2)
                chosen.selected[chosen.selectedCount++] = k;
        }
    } else {
        std::vector<int>& firstHole = chosen.holeChain;
        std::vector<int>& topChain = chosen.children;
        rlc::AssignBulk(firstHole, static_cast<size_t>(links.contourCount), -1);
        rlc::AssignBulk(topChain, static_cast<size_t>(links.contourCount), -1);
        // Going down leaves the lowest hole of each parent: if holes 3 and 4 belong to contour 1,
        // 4 is written first and 3 replaces it.
        for (int k = links.contourCount - 1; k >= links.outerCount; --k)
            firstHole[links.contourParent[k]] = k;
        // Each find is pushed in right behind contour 0, so going down yields an ascending chain:
        // with 2 and 5 at the top level, 5 and then 2 go in, and the walk reads 0, 2, 5, -1.
        for (int k = links.outerCount - 1; k >= 1; --k) {
            if (links.contourParent[k] < 0) {
                topChain[k] = topChain[0];
                topChain[0] = k;
            }
        }
        GetRegionPar(&topChain, firstHole, chosen.selected.data(), 1);
    }
    out.resultCount = chosen.selectedCount;
    if (out.resultCount == 0)
        return;
    if (opt.outputFlags & kFlagHierarchy) {
        out.hierarchy.assign(static_cast<size_t>(chosen.selectedCount), cv::Vec4i(-1, -1, -1, -1));
        BuildIORelation_OutMost(chosen.selectedCount);
        // No holes join the list in this mode, so no entry may keep a first child, which is slot 2
        // in OpenCV's layout.
        for (auto& h : out.hierarchy)
            h[2] = -1;
    }
    MapSelectCS(chosen.selected.data());
    if (opt.outputFlags & kFlagContours)
        TraceSelected(*this);
}
