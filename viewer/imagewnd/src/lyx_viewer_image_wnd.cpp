// The exported facade: every operation forwards to the pane manager.
#include "imagewnd/lyx_viewer_image_wnd.h"

#include "image_wnd_manager.h"
#include "visiondata/image.h"

using imagewnd::ImageWnd;

// Offers the image window to the outside as a thin layer over ImageWndManager, using the real
// viewer service unless the caller supplies another. Layout, mode and current-window calls go
// straight to the manager, while title and image calls first look up the pane by its id. A missing
// pane gives -1 from the title calls, is ignored by the show calls and gives 0 from get2DImage.
LyxViewerImageWnd::LyxViewerImageWnd(QWidget* parent)
    : LyxViewerImageWnd(parent, facadeImageWndService())
{
}

LyxViewerImageWnd::LyxViewerImageWnd(QWidget* parent, ImageWndService& service)
    : wndManager(new imagewnd::ImageWndManager(this, service, parent))
{
    // Lets queued connections carry the enum of wndButtonclick, which they look up by this name.
    qRegisterMetaType<LyxViewerImageWnd::ButtonType>("LyxViewerImageWnd::ButtonType");
    // The manager reports the button as an int; it becomes a ButtonType here, so users of the
    // facade see only the enum.
    connect(wndManager, &imagewnd::ImageWndManager::buttonClicked, this,
        [this](int wndId, QString camId, int type) { emit wndButtonclick(wndId, camId, ButtonType(type)); });
}

LyxViewerImageWnd::~LyxViewerImageWnd()
{
    // The manager was given a pointer to this object, so it is deleted here and not left to its
    // parent widget, which may live longer.
    delete wndManager.data();
}

imagewnd::ImageWndManager* LyxViewerImageWnd::manager() const
{
    return wndManager.data();
}

void LyxViewerImageWnd::setImageWndParent(QWidget* parent)
{
    wndManager->setParent(parent);
}

long LyxViewerImageWnd::setImageWndMode(int wndId, ImageWndMode mode)
{
    return wndManager->setImageWndMode(wndId, mode);
}

void LyxViewerImageWnd::setWndLayout(WndLayout layout, QVector<int> wndList)
{
    wndManager->setWndLayout(layout, wndList);
}

int LyxViewerImageWnd::getWndLayout() const
{
    return wndManager->getWndLayout();
}

void LyxViewerImageWnd::setCurrentWnd(int wndId)
{
    wndManager->updateCurImageWnd(wndId);
}

int LyxViewerImageWnd::getCurrentWnd() const
{
    return wndManager->getCurrentWnd();
}

long LyxViewerImageWnd::setImageWndTitle(int wndId, QString title)
{
    ImageWnd* w = wndManager->pane(wndId);
    return w ? w->setTitle(title) : -1;
}

long LyxViewerImageWnd::getImageWndTitle(int wndId, QString* title)
{
    ImageWnd* w = wndManager->pane(wndId);
    return w ? w->getTitle(title) : -1;
}

void LyxViewerImageWnd::show2DImage(int wndId, QImage& image)
{
    if (ImageWnd* w = wndManager->pane(wndId))
        w->showImage(image, false);
}

void LyxViewerImageWnd::show2DImage(int wndId, LyxImage& image)
{
    // The QImage overload shows its picture in whatever mode the pane is; this one drops the image
    // unless the pane is in 2D mode.
    if (ImageWnd* w = wndManager->pane(wndId); w && w->mode() == ImageWnd::Image2DMode)
        w->showImage(image);
}

// 0 without the pane (output untouched), -1 while the pane shows no 2D view.
template <class Image> long get2DImageOf(imagewnd::ImageWndManager* manager, int wndId, Image* image)
{
    ImageWnd* w = manager->pane(wndId);
    // As 0 also stands for success, a caller that must tell a missing pane from a delivered image
    // has to check the image itself.
    if (!w)
        return 0;
    if (w->mode() != ImageWnd::Image2DMode)
        return -1;
    w->getImage(image);
    return 0;
}

long LyxViewerImageWnd::get2DImage(int wndId, QImage* image)
{
    return get2DImageOf(wndManager.data(), wndId, image);
}

long LyxViewerImageWnd::get2DImage(int wndId, LyxImage* image)
{
    return get2DImageOf(wndManager.data(), wndId, image);
}
