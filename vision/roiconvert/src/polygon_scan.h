// Scan-line crossings of a closed polygon outline through the pixel-row centres.
#pragma once

#include <span>
#include <utility>
#include <vector>

namespace roiconv {

// Edge table over a closed outline; yields the sorted crossings of one row centre line at a time.
class PolygonScan {
public:
    // doubleRange: compare a crossing with its edge's column range in double (else single) precision.
    PolygonScan(std::span<const float> xs, std::span<const float> ys, bool doubleRange);

    // Crossings of the centre line of row r, ascending. Rows must be asked for in ascending order.
    void crossings(int r, std::vector<float>& out);

private:
    struct Edge {
        float xi, yi, xj, yj;
        double ylo, yhi;
        long long firstRow;
    };
    std::vector<Edge> edges_;
    // Active edges in the order of their last crossings, so the next row's sort is nearly linear.
    std::vector<const Edge*> active_;
    std::vector<std::pair<float, const Edge*>> hits_;
    std::vector<const Edge*> idle_;
    std::size_t next_ = 0;
    bool doubleRange_;
};

} // namespace roiconv
