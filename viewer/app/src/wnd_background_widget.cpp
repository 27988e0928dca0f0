// Full-screen requests of the image area.
#include "wnd_background_widget.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

// Turns right click, double click and Escape into fullScreenChanged requests and leaves the switch
// to the receiver. Having no parent counts as being full screen, so the receiver must detach and
// re-attach this widget to match.
WndBackgroundWidget::WndBackgroundWidget(QWidget* parent)
    : QWidget(parent)
    , panes_([] { return 1; })
{
}

QString WndBackgroundWidget::menuActionText() const
{
    return parentWidget() ? tr("Full Screen  F11") : tr("Exit Full Screen  ESC");
}

void WndBackgroundWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::RightButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    QMenu menu(this);
    menu.setObjectName("WndMenu");
    const bool full = parentWidget() == nullptr;
    QAction* action = menu.addAction(menuActionText());
    connect(action, &QAction::triggered, this, [this, full] { emit fullScreenChanged(!full); });
    menu.exec(QCursor::pos());
}

void WndBackgroundWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    // With one pane a parented widget asks for true and a detached one for false; with 4 panes
    // nothing is asked.
    if (panes_() == 1)
        emit fullScreenChanged(parentWidget() != nullptr);
    QWidget::mouseDoubleClickEvent(event);
}

void WndBackgroundWidget::keyPressEvent(QKeyEvent* event)
{
    // Sent even when not full screen, so the receiver must accept a repeated false.
    if (event->key() == Qt::Key_Escape)
        emit fullScreenChanged(false);
    QWidget::keyPressEvent(event);
}
