// The tool-bar button: its two layouts, hover and press colours, and clicks that need press and release inside.
#include "tool_widget.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>

// Creates the child labels and the pull-down arrow once, then arranges them by style. The two
// styles share the icon and caption rows and differ only in the outer layout and the size limits.
CToolWidget::CToolWidget(ToolWidetStyle style, QWidget* parent)
    : QWidget(parent)
    , style_(style)
{
    setObjectName("CToolWidget");
    resize(87, 60);
    setMaximumSize(128, 60);
    // Starting with the parent's window colour lets the button blend in until the first mouse
    // event. Without a parent current_ keeps its default.
    if (parent)
        current_ = parent->palette().color(QPalette::Window);

    lbIcon_ = new QLabel(this);
    lbIcon_->setObjectName("lbIcon");
    lbIcon_->setFixedSize(25, 25);
    lbIcon_->setScaledContents(true);
    lbIcon_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lbText_ = new QLabel(this);
    lbText_->setObjectName("lbText");
    lbText_->setFrameShape(QFrame::NoFrame);
    lbText_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    wdgIcon_ = new QWidget(this);
    wdgIcon_->setObjectName("wdgIcon");
    auto* lbDownIcon = new QLabel(wdgIcon_);
    lbDownIcon->setObjectName("lbDownIcon");
    lbDownIcon->setFixedSize(8, 6);
    lbDownIcon->setPixmap(QPixmap(":/Resources/icons/tools/pullDownIcon/normal.png"));
    lbDownIcon->setScaledContents(true);
    lbDownIcon->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    // The casts give the braced list a single element type; labels and plain widgets mixed would
    // not compile. Translucent children let the colour painted by paintEvent show through.
    for (QWidget* w :
        { static_cast<QWidget*>(lbIcon_), static_cast<QWidget*>(lbText_), wdgIcon_, static_cast<QWidget*>(lbDownIcon) })
        w->setAttribute(Qt::WA_TranslucentBackground);

    auto* arrowColumn = new QVBoxLayout(wdgIcon_);
    arrowColumn->setContentsMargins(0, 4, 0, 2);
    // The stretch pushes the arrow down to the lower edge beside the caption.
    arrowColumn->addStretch();
    arrowColumn->addWidget(lbDownIcon);
    // The arrow stays hidden until setDownIconShowEnable(true).
    wdgIcon_->hide();

    // Created without a parent; addLayout below hands both rows to the outer layout, which then
    // owns them.
    auto* iconRow = new QHBoxLayout;
    iconRow->setContentsMargins(0, 0, 0, 0);
    iconRow->addWidget(lbIcon_);
    auto* captionRow = new QHBoxLayout;
    captionRow->setContentsMargins(0, 0, 0, 0);
    captionRow->addWidget(lbText_);
    captionRow->addWidget(wdgIcon_);

    if (style == IconAboveText) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(5, 4, 5, 4);
        column->addLayout(iconRow);
        column->addSpacing(3);
        column->addLayout(captionRow);
    } else {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->addLayout(iconRow);
        row->addLayout(captionRow);
        // Lifts the maximum width of 128 set above, so that longer captions fit on one line beside
        // the icon. The fixed height replaces the limit of 60.
        setMaximumWidth(1000);
        setFixedHeight(34);
    }
}

// The delegated constructor has to finish first, because the setters write to the labels it
// creates.
CToolWidget::CToolWidget(const QPixmap& icon, const QString& text, ToolWidetStyle style, QWidget* parent)
    : CToolWidget(style, parent)
{
    setIcon(icon);
    setText(text);
}

CToolWidget::~CToolWidget() = default;

void CToolWidget::setText(const QString& text)
{
    text_ = text;
    lbText_->setText(text);
}

void CToolWidget::setIcon(const QPixmap& icon)
{
    icon_ = icon;
    lbIcon_->setPixmap(icon);
}

void CToolWidget::setDownIconShowEnable(bool show)
{
    wdgIcon_->setVisible(show);
}

// update() only schedules a repaint; paintEvent then fills with the new colour. The mouse handlers
// change their colour through here.
void CToolWidget::setCurrentColor(const QColor& color)
{
    current_ = color;
    update();
}

void CToolWidget::enterEvent(QEvent* event)
{
    setCurrentColor(hover_);
    QWidget::enterEvent(event);
}

void CToolWidget::leaveEvent(QEvent* event)
{
    // Drops a pending press, so a release that arrives after the pointer has left doesn't count as
    // a click.
    pressedInside_ = false;
    setCurrentColor(normal_);
    QWidget::leaveEvent(event);
}

void CToolWidget::mousePressEvent(QMouseEvent* event)
{
    setCurrentColor(pressed_);
    // Only the mark is set here. The click is sent on release, which gives the user the chance to
    // move away first.
    pressedInside_ = true;
    QWidget::mousePressEvent(event);
}

void CToolWidget::mouseReleaseEvent(QMouseEvent* event)
{
    setCurrentColor(normal_);
    if (pressedInside_) {
        // Cleared before the signal, because a slot may run its own event loop, for example in a
        // menu, and must not find the old press still marked.
        pressedInside_ = false;
        emit clicked();
    }
    QWidget::mouseReleaseEvent(event);
}

void CToolWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setBrush(current_);
    painter.setPen(QPen(current_, 0));
    // Fills only the area that needs repainting. The pen has the same colour as the brush, so no
    // outline shows, and the child labels are drawn on top afterwards.
    painter.drawRect(event->rect());
    QWidget::paintEvent(event);
}
