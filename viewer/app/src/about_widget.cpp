// The about dialog.
#include "about_widget.h"

#include "dialogkit/frame_edges.h"
#include "ui_about_widget.h"

#include <QPainter>

// Sets up a frameless, translucent dialog that draws its own shadow and is moved by its title
// area. Mouse events on the title reach the drag helper through the event filter installed here.
// The close button accepts the dialog, which also deletes it.
AboutWidget::AboutWidget(QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint)
    , ui_(std::make_unique<Ui::AboutWidget>())
    , titleDrag_(*this)
{
    ui_->setupUi(this);
    setAttribute(Qt::WA_TranslucentBackground);
    // The dialog must be created with new, and no pointer to it may be used after it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    ui_->wdgTitle->installEventFilter(this);
    connect(ui_->btnClose, &QPushButton::clicked, this, &QDialog::accept);
    ui_->lbTitleIcon->setPixmap(QPixmap(":/Resources/icons/ZUB2DLogo.ico").scaled(24, 24));
    ui_->lbContextIcon->setPixmap(QPixmap(":/Resources/icons/ZUB2DLogo.ico"));
    ui_->lbCameraViewer->setText("ZUB Camera Viewer");
}

// Defined here because unique_ptr needs the complete Ui::AboutWidget to delete it, and the header
// only declares that class.
AboutWidget::~AboutWidget() = default;

void AboutWidget::setVersion(const QString& version)
{
    ui_->lbVersion->setText(version + " (Qt5.9.3)");
}

bool AboutWidget::eventFilter(QObject* watched, QEvent* event)
{
    // The helper only sees the event; the base class still decides whether it goes on to the title
    // widget.
    if (watched == ui_->wdgTitle)
        titleDrag_.filter(event);
    return QDialog::eventFilter(watched, event);
}

void AboutWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    lyx::frame::paintShadow(painter, size());
    QDialog::paintEvent(event);
}
