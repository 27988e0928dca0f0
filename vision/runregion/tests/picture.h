// Test images drawn as text: '#' is an object pixel (255), anything else background.
#pragma once

#include <initializer_list>
#include <opencv2/core.hpp>
#include <string>

namespace rlctest {

inline cv::Mat Picture(std::initializer_list<const char*> rows)
{
    const int h = static_cast<int>(rows.size());
    const int w = h ? static_cast<int>(std::string(*rows.begin()).size()) : 0;
    cv::Mat m = cv::Mat::zeros(h, w, CV_8UC1);
    int y = 0;
    for (const char* row : rows) {
        for (int x = 0; x < w; ++x)
            m.at<uint8_t>(y, x) = row[x] == '#' ? 255 : 0;
        ++y;
    }
    return m;
}

} // namespace rlctest
