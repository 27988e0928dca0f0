// The message box: level icons, button captions and answers, title-bar drag and the frame shadow.
#include "dialogkit/cmessagebox.h"

#include "dialogkit/frame_edges.h"
#include "ui_cmessagebox.h"

#include <QKeyEvent>
#include <QPainter>
#include <algorithm>

namespace {
// The form's own size, the least a box takes.
constexpr int kFormWidth = 336;
constexpr int kFormHeight = 194;
// A longer message wraps at this width rather than widening the box further.
constexpr int kWidestLine = 460;
} // namespace

CMessageBox::CMessageBox(const QString& title, const QString& text, CMessageBox::MessageLevel level, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint)
    , titleDrag_(*this)
    , ui_(std::make_unique<Ui::CMessageBox>())
{
    ui_->setupUi(this);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    setTitle(title);
    setText(text);
    setMessageLevel(level);
    ui_->lbMessage->setWordWrap(true);
    connect(ui_->btnConfirm, &QPushButton::clicked, this, [this] { finish(ConfirmButton); });
    connect(ui_->btnCancle, &QPushButton::clicked, this, [this] { finish(CancleButton); });
    connect(ui_->btnClose, &QPushButton::clicked, this, [this] { finish(CloseButton); });
    ui_->wdgTitle->installEventFilter(this);
    installEventFilter(this);
}

CMessageBox::~CMessageBox() = default;

void CMessageBox::finish(ButtonType type)
{
    accept();
    emit buttonPress(type);
}

void CMessageBox::setTitle(const QString& title)
{
    title_ = title;
    ui_->lbTitle->setText(title);
}

void CMessageBox::setText(const QString& text)
{
    text_ = text;
    ui_->lbMessage->setText(text);
    fitToText();
}

// The box grows with its message: wide enough for its longest line up to a readable length, and tall enough
// for every wrapped line, so that no text is cut.
void CMessageBox::fitToText()
{
    const QFontMetrics metrics(ui_->lbMessage->font());
    int widest = 0;
    for (const QString& line : text_.split('\n'))
        widest = std::max(widest, metrics.horizontalAdvance(line) + 2);
    ui_->lbMessage->setMinimumWidth(std::min(widest, kWidestLine));
    const int m = lyx::frame::kShadowWidth;
    layout()->setContentsMargins(m, m, m, m);
    layout()->invalidate();
    layout()->activate();
    const int width = std::max(kFormWidth, layout()->minimumSize().width());
    const int height = std::max(
        kFormHeight, layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : sizeHint().height());
    setMinimumSize(width, height);
    resize(width, height);
}

void CMessageBox::setMessageLevel(CMessageBox::MessageLevel level)
{
    level_ = level;
    if (level >= Question && level <= Warning) {
        ui_->lbIcon->setStyleSheet("image: url(:/Resources/icons/status/tip.png);");
    } else if (level == Error) {
        ui_->lbIcon->setStyleSheet("image: url(:/Resources/icons/status/error.png);");
    }
}

void CMessageBox::setButtonText(CMessageBox::ButtonType type, const QString& text)
{
    if (type == ConfirmButton)
        ui_->btnConfirm->setText(text);
    if (type == CancleButton)
        ui_->btnCancle->setText(text);
}

void CMessageBox::setButtonHidden(CMessageBox::ButtonType type, bool hidden)
{
    if (type == ConfirmButton)
        ui_->btnConfirm->setHidden(hidden);
    if (type == CancleButton)
        ui_->btnCancle->setHidden(hidden);
}

bool CMessageBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui_->wdgTitle) {
        titleDrag_.filter(event);
    } else if (watched == this && event->type() == QEvent::Paint) {
        const int m = lyx::frame::kShadowWidth;
        layout()->setContentsMargins(m, m, m, m);
        QPainter painter(this);
        lyx::frame::paintShadow(painter, size());
    }
    return QDialog::eventFilter(watched, event);
}

void CMessageBox::showEvent(QShowEvent* event)
{
    // Captions and fonts may have changed since the text was set.
    fitToText();
    QDialog::showEvent(event);
}

void CMessageBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}
