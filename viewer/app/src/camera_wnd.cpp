// The camera window: its form and the image background; the image window is placed on the background.
#include "camera_wnd.h"

#include "wnd_background_widget.h"

#include <QGridLayout>

CameraWnd::CameraWnd(QWidget* parent)
    : QWidget(parent)
{
    setObjectName("CameraWnd");
    resize(969, 657);
    setMinimumSize(300, 600);
    setWindowTitle(tr("Form"));
    setAcceptDrops(true);
    auto* grid = new QGridLayout(this);
    grid->setObjectName("gridLayout");
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    background_ = new WndBackgroundWidget(this);
    background_->setObjectName("wdgImageWnd");
    background_->setStyleSheet("#wdgImageWnd{background-color:#2B2B2B;}");
    background_->setAttribute(Qt::WA_StyledBackground);
    grid->addWidget(background_, 0, 0);
}
