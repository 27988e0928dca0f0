// Shape kinds shared by the scene, the tools, the shapes and the shaper layer, and search-line directions.
#pragma once

// 0 to 12 index the tool table; 13 to 15 are kinds that only records create.
enum DrawMode {
    DRAW_SELECT = 0,
    DRAW_POINT,
    DRAW_LINE,
    DRAW_RECT,
    DRAW_RECT2,
    DRAW_ELLIPSE,
    DRAW_CIRCLE,
    DRAW_POLYGON,
    DRAW_ANYLINE,
    DRAW_TORUS,
    DRAW_ARC,
    DRAW_ARROWLINE,
    DRAW_CLOSED_ANYLINE,
    DRAW_MASK,
    DRAW_RAKE_RECT,
    DRAW_RAKE_RECT2
};

inline constexpr int kToolCount = 13;

enum SEARCHLINEDIRECTION {
    SEARCH_TOP_DOWN = 0,
    SEARCH_BOTTOM_UP = 1,
    SEARCH_LEFT_RIGHT = 2,
    SEARCH_RIGHT_LEFT = 3,
    SEARCH_OUTWARD = 4,
    SEARCH_INWARD = 5
};
