// The operation tip: rotation steps, the folder link and closing from worker threads.
#include "dialogkit/coperationtipwidget.h"

#include "ui_coperationtipwidget.h"

#include <QDesktopServices>
#include <QDir>
#include <QKeyEvent>
#include <QTransform>
#include <QUrl>

namespace {

// Shows a frameless tip whose picture can turn in timed steps and whose link opens a folder
// through one replaceable function shared by all tips. Other threads close a tip through its
// Closer, a shared object that can outlive the tip: it keeps a pointer under a mutex, and the
// tip's destructor clears that pointer. Closing is always posted to the tip's own event loop,
// because widgets may only be touched from their own thread.
COperationTipWidget::FolderOpener& folderOpener()
{
    static COperationTipWidget::FolderOpener opener
        = [](const QString& folder) { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); };
    return opener;
}

} // namespace

void COperationTipWidget::Closer::close()
{
    std::lock_guard lock(mutex_);
    // Posting under the lock keeps the tip from being destroyed until the call is queued. If the
    // tip dies before the call runs, Qt drops it along with its receiver.
    if (tip_)
        QMetaObject::invokeMethod(tip_, "close", Qt::QueuedConnection);
}

void COperationTipWidget::setFolderOpener(FolderOpener opener)
{
    // The opener is looked up at click time, so tips already on screen use the new one too.
    folderOpener() = std::move(opener);
}

COperationTipWidget::COperationTipWidget(QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint)
    , rotateTimer_(this)
    , basePixmap_(":/Resources/icons/tools/load.png")
    , ui_(std::make_unique<Ui::COperationTipWidget>())
    , closer_(std::make_shared<Closer>())
{
    ui_->setupUi(this);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    closer_->tip_ = this;
    ui_->lbPixmap->setPixmap(basePixmap_);
    rotateTimer_.setInterval(100);
    connect(&rotateTimer_, &QTimer::timeout, this, &COperationTipWidget::rotatePixmap);
    // The slot ignores the link's own target; the folder comes from linkPath_.
    connect(ui_->lbLink, &QLabel::linkActivated, this, &COperationTipWidget::openLinkFolder);
    // Queued whatever thread emits, so the close always runs in the tip's own event loop.
    connect(this, &COperationTipWidget::closeTip, this, &QWidget::close, Qt::QueuedConnection);
    ui_->lbLink->hide();
}

COperationTipWidget::~COperationTipWidget()
{
    rotateTimer_.stop();
    // Waits for a close() in progress on another thread. Later calls find null and do nothing,
    // however long the Closer is still held.
    std::lock_guard lock(closer_->mutex_);
    closer_->tip_ = nullptr;
}

void COperationTipWidget::setPixmap(QPixmap& pixmap)
{
    basePixmap_ = pixmap;
    ui_->lbPixmap->setPixmap(basePixmap_);
}

void COperationTipWidget::setText(const QString& text)
{
    ui_->lbText->setText(text);
}

void COperationTipWidget::setLinkInfo(QString linkText, QString filePath)
{
    // The link text goes into markup, so it is escaped: a "<" or "&" in it would otherwise be read
    // as HTML.
    ui_->lbLink->setText(QString("<html><head/><body><p><a href=\"file:\">"
                                 "<span style=\" text - decoration: underline; color:#4BD295; \">%1</span></a>"
                                 "</p></body></html>")
                             .arg(linkText.toHtmlEscaped()));
    ui_->lbLink->show();
    linkPath_ = QDir::toNativeSeparators(filePath);
}

void COperationTipWidget::setRotatePixEnable(bool enable)
{
    if (enable) {
        rotateTimer_.start();
    } else {
        rotateTimer_.stop();
    }
}

void COperationTipWidget::rotatePixmap()
{
    // Eighteen steps of 20 degrees make one turn, 340 going back to 0, which takes 1.8 seconds at
    // the 100 ms interval.
    angle_ = (angle_ + 20) % 360;
    if (basePixmap_.isNull())
        return;
    // Always turns the untouched base picture. Turning the last result again would blur it and
    // enlarge its bounding box at each step.
    ui_->lbPixmap->setPixmap(basePixmap_.transformed(QTransform().rotate(angle_), Qt::SmoothTransformation));
}

QString COperationTipWidget::linkFolder(const QString& path)
{
    const int slash = path.lastIndexOf('/');
    return slash < 0 ? path : path.left(slash);
}

void COperationTipWidget::openLinkFolder()
{
    folderOpener()(linkFolder(linkPath_));
}

void COperationTipWidget::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}
