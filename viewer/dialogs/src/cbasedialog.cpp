// The frameless base dialog: frame behaviour, title buttons and the first-show content hook.
#include "dialogkit/cbasedialog.h"

#include "dialogkit/frame_edges.h"
#include "ui_cbasedialog.h"

#include <QKeyEvent>
#include <QPainter>

// Builds a dialog without a system frame and supplies what that frame would do. The dialog filters
// its own events and those of its title strip, and hands both to frame_, which turns them into
// moves, edge resizes and cursors. The close button only emits onCloseButtonClicked, so closing is
// left to whoever listens. Each paint sets the layout margins that leave room for the shadow, and
// the first show hands the content area to centerWidget once.
CBaseDialog::CBaseDialog(QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint)
    , ui_(std::make_unique<Ui::CBaseDialog>())
    , frame_(*this, lyx::frame::kInside)
{
    ui_->setupUi(this);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_Hover);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(windowFlags() | Qt::Tool);
    installEventFilter(this);
    ui_->wdgTitle->installEventFilter(this);

    connect(ui_->btnMin, &QPushButton::clicked, this, &QWidget::showMinimized);
    connect(ui_->btnMax, &QPushButton::clicked, this, &CBaseDialog::toggleMaximised);
    connect(ui_->btnClose, &QPushButton::clicked, this, &CBaseDialog::onCloseButtonClicked);
}

// Defined here because unique_ptr must see the complete Ui type to delete it, and that type comes
// from ui_cbasedialog.h.
CBaseDialog::~CBaseDialog() = default;

void CBaseDialog::setIconHidden(bool hidden)
{
    ui_->lbAppIcon->setHidden(hidden);
}

void CBaseDialog::setText(QString& text)
{
    ui_->lbAppName->setText(text);
}

QString CBaseDialog::getText()
{
    return ui_->lbAppName->text();
}

void CBaseDialog::setButtonTypes(QFlags<CBaseDialog::ButtonType> types)
{
    ui_->btnMin->hide();
    ui_->btnMax->hide();
    // CloseButton wins over the other flags: with 0x1 | 0x4 | 0x8 both buttons stay hidden, and
    // btnClose is never touched.
    if (types.testFlag(CloseButton))
        return;
    ui_->btnMin->setVisible(types.testFlag(MinButton));
    ui_->btnMax->setVisible(types.testFlag(MaxButton));
}

void CBaseDialog::setAdjustDialogSizeEnable(bool enable)
{
    frame_.setResizeEnabled(enable);
}

void CBaseDialog::centerWidget(QWidget*) { }

void CBaseDialog::toggleMaximised()
{
    if (isMaximized()) {
        showNormal();
        ui_->btnMax->setStyleSheet(lyx::frame::maxButtonStyle(false));
    } else {
        showMaximized();
        ui_->btnMax->setStyleSheet(lyx::frame::maxButtonStyle(true));
    }
}

int CBaseDialog::updateCursor(QPoint pos)
{
    return frame_.updateCursor(pos);
}

void CBaseDialog::changeSize(int dx, int dy)
{
    frame_.changeSize(dx, dy);
}

bool CBaseDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this || watched == ui_->wdgTitle)
        frame_.filter(event, watched == ui_->wdgTitle);
    return QDialog::eventFilter(watched, event);
}

void CBaseDialog::keyPressEvent(QKeyEvent* event)
{
    // QDialog would reject, and so hide, the dialog on Escape.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

void CBaseDialog::paintEvent(QPaintEvent* event)
{
    // Checked on each paint, so the margins follow the maximised state without a separate hook.
    if (isMaximized()) {
        layout()->setContentsMargins(0, 0, 0, 0);
    } else {
        const int m = lyx::frame::kShadowWidth;
        layout()->setContentsMargins(m, m, m, m);
        QPainter painter(this);
        lyx::frame::paintShadow(painter, size());
    }
    QDialog::paintEvent(event);
}

void CBaseDialog::showEvent(QShowEvent* event)
{
    if (!firstShowDone_) {
        // Set before the hook runs, so a nested show cannot call it twice. The hook waits for the
        // first show because a virtual call from the constructor would not reach a derived class.
        firstShowDone_ = true;
        centerWidget(ui_->wdgContext);
    }
    QDialog::showEvent(event);
}
