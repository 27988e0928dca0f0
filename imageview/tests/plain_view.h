// A view without frame or scroll bars, showing its scene from the top-left, for tests that read pixels.
#pragma once

#include "image_ctrl_view.h"

inline void showPlainView(ImageCtrlView& view, QSize size)
{
    view.CreateScene();
    view.setFrameShape(QFrame::NoFrame);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    view.resize(size);
    view.show();
}
