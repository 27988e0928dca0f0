// The firmware upgrade page, its worker, and the frame that asks before it ends a running upgrade.
#include "firmware_upgrade_dialog.h"

#include "dialog_pages.h"
#include "dialogkit/cmessagebox.h"
#include "dialogkit/coperationtipwidget.h"
#include "ui_firmware_upgrade_widget.h"
#include "viewer_service.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

// What the worker, the logic and the page share; the worker keeps it alive as long as it runs.
struct FirmwareUpgradeWidget::Run {
    // The logic writes the progress and reads the quit flag through plain addresses.
    alignas(std::atomic_ref<int>::required_alignment) int progress = 0;
    // A Run is never reset: this flag only goes from false to true, and the next upgrade gets a
    // new Run. The alignment is what std::atomic_ref demands of the object it wraps.
    alignas(std::atomic_ref<bool>::required_alignment) bool quit = false;
    // Guards running and pairs with ended; progress and quit are reached through atomic_ref
    // instead.
    std::mutex mutex;
    std::condition_variable ended;
    // True from just before the worker starts until the service call has returned; false in the
    // Run that a new page starts with.
    bool running = false;

    int progressNow() { return std::atomic_ref<int>(progress).load(); }
    bool quitNow() { return std::atomic_ref<bool>(quit).load(); }
    void setQuit() { std::atomic_ref<bool>(quit).store(true); }
};

// run_ is filled here, before any upgrade, so that isRunning(), quitUpdate() and the destructor
// can use it without a null check.
FirmwareUpgradeWidget::FirmwareUpgradeWidget(ViewerService& service, QWidget* parent)
    : QWidget(parent)
    , service_(service)
    , run_(std::make_shared<Run>())
    , ui_(std::make_unique<Ui::FirmwareUpgradeWidgetClass>())
    , chooseFile_([this] {
        return QFileDialog::getOpenFileName(
            this, tr("Please Select the file that you want to upgrade"), ".", tr("Bin Files(*.bin)"));
    })
{
    ui_->setupUi(this);
    setStyleSheet(dialog_pages::pageStyle("rgb(75,210,149)"));
    connect(ui_->btnSelect, &QPushButton::clicked, this, &FirmwareUpgradeWidget::btnSelect_clicked);
    connect(ui_->btnConfirm, &QPushButton::clicked, this, &FirmwareUpgradeWidget::btnConfirm_clicked);
    connect(ui_->btnCancel, &QPushButton::clicked, this, &FirmwareUpgradeWidget::btnCancel_clicked);
    connect(&timer_, &QTimer::timeout, this, &FirmwareUpgradeWidget::onTimeOut);
    connect(this, &FirmwareUpgradeWidget::updateFinish, this, &FirmwareUpgradeWidget::onUpdateFinish);
    timer_.setInterval(100);
    // Confirm needs a file: btnSelect_clicked() enables it once one is chosen.
    ui_->btnConfirm->setEnabled(false);
}

// Raises the quit flag but does not wait. The worker's own shared_ptr keeps the Run alive after
// run_ is released. The destructor is defined here because Run and the Ui class must be complete
// types to be destroyed.
FirmwareUpgradeWidget::~FirmwareUpgradeWidget()
{
    run_->setQuit();
}

void FirmwareUpgradeWidget::setCurrentCamera(QString camId)
{
    cameraId_ = camId;
    ui_->comboBox->addItem(camId);
}

// Only raises the flag; the upgrade ends when the service call returns. Use waitUntilEnded()
// afterwards to learn whether it has.
void FirmwareUpgradeWidget::quitUpdate()
{
    run_->setQuit();
}

bool FirmwareUpgradeWidget::isRunning() const
{
    std::lock_guard lock(run_->mutex);
    return run_->running;
}

// Returns at once when nothing runs. The condition is tested under the lock, so an end signalled
// before the wait starts is not missed. A GUI thread blocked here does not hold up the worker,
// which clears running before it queues its result.
bool FirmwareUpgradeWidget::waitUntilEnded(std::chrono::milliseconds limit)
{
    std::unique_lock lock(run_->mutex);
    return run_->ended.wait_for(lock, limit, [this] { return !run_->running; });
}

void FirmwareUpgradeWidget::btnSelect_clicked()
{
    const QString file = chooseFile_();
    // A cancelled choice comes back empty and leaves the earlier file and the button as they were.
    if (file.isEmpty())
        return;
    ui_->textEdit->clear();
    ui_->textEdit->append(QFileInfo(file).absoluteFilePath());
    ui_->btnConfirm->setEnabled(true);
}

void FirmwareUpgradeWidget::btnConfirm_clicked()
{
    // A fresh state per run: a worker of an ended run never writes into this one.
    run_ = std::make_shared<Run>();
    // Set before the thread exists, so a close request right after the click already sees a
    // running upgrade. No lock is needed while no other thread knows this Run.
    run_->running = true;
    const std::string camera = cameraId_.toUtf8().toStdString();
    // The path is passed in the local 8-bit encoding, the camera id in UTF-8. Both are copied out
    // here, so the worker does not read widgets.
    const std::string file = ui_->textEdit->toPlainText().toLocal8Bit().toStdString();
    std::thread([run = run_, &service = service_, camera, file, page = QPointer<FirmwareUpgradeWidget>(this)] {
        const int result = service.FirmwareUpgrade(camera, file, &run->progress, &run->quit);
        // Stored whatever the result is: 100 marks the end of the run, not its success.
        std::atomic_ref<int>(run->progress).store(100);
        {
            // Changing the flag under the mutex keeps a waiter from missing it between its test
            // and its sleep.
            std::lock_guard lock(run->mutex);
            run->running = false;
        }
        run->ended.notify_all();
        // The page may be gone by now: the result goes to the GUI thread and is dropped there if so.
        QMetaObject::invokeMethod(
            qApp,
            [page, result] {
                // Tested on the GUI thread, where widgets are destroyed, so the page cannot vanish
                // between this test and the emit.
                if (page)
                    emit page->updateFinish(result);
            },
            Qt::QueuedConnection);
    }).detach();
    timer_.start();
    ui_->btnConfirm->setEnabled(false);
}

void FirmwareUpgradeWidget::btnCancel_clicked()
{
    emit CancelButtonClicked();
}

void FirmwareUpgradeWidget::onTimeOut()
{
    // Polled every 100 ms while the timer runs, because the service only writes a number and sends
    // no signal.
    ui_->progressBar->setValue(run_->progressNow());
}

void FirmwareUpgradeWidget::onUpdateFinish(int result)
{
    timer_.stop();
    ui_->btnConfirm->setEnabled(true);
    // A run the user ended gets neither the error box nor the success tip.
    if (run_->quitNow())
        return;
    if (result != 0) {
        auto* box = new CMessageBox(
            tr("Error"), tr("Upgrade failure, check the upgrade file and try again."), CMessageBox::Question, this);
        box->setButtonText(CMessageBox::ConfirmButton, tr("I know"));
        box->setButtonHidden(CMessageBox::CancleButton, true);
        box->exec();
        return;
    }
    auto* tip = new COperationTipWidget(this);
    QPixmap right(":/Resources/icons/status/right.png");
    tip->setPixmap(right);
    tip->setText(tr("Upgrade success, please restart the camera."));
    // Must be scheduled before exec(), which blocks until the tip closes; the timer fires inside
    // exec()'s own event loop after 1.5 s.
    QTimer::singleShot(1500, tip, [closer = tip->closer()] { closer->close(); });
    tip->exec();
}

FirmwareUpgradeDialog::FirmwareUpgradeDialog(ViewerService& service, QWidget* parent)
    : PageDialog(tr("Firmware Upgrade"), parent)
    , page_(new FirmwareUpgradeWidget(service, this))
{
    setPage(page_);
    connect(this, &CBaseDialog::onCloseButtonClicked, this, &FirmwareUpgradeDialog::closeDialog);
    connect(page_, &FirmwareUpgradeWidget::CancelButtonClicked, this, &FirmwareUpgradeDialog::closeDialog);
}

void FirmwareUpgradeDialog::setCurrentCamera(QString camId)
{
    page_->setCurrentCamera(camId);
}

void FirmwareUpgradeDialog::showEvent(QShowEvent* event)
{
    CBaseDialog::showEvent(event);
    // Shifts the frame 100 pixels left and 50 up from where the base class left it, e.g. from
    // (400, 300) to (300, 250).
    move(pos() - QPoint(100, 50));
}

// Both the frame's close button and the page's Cancel end up here, so either one asks first while
// an upgrade runs.
void FirmwareUpgradeDialog::closeDialog()
{
    if (!page_->isRunning()) {
        close();
        return;
    }
    auto* box
        = new CMessageBox(tr("Info"), tr("Would you like to end this upgrade session?"), CMessageBox::Question, this);
    box->setButtonText(CMessageBox::ConfirmButton, tr("Confirm"));
    box->setButtonText(CMessageBox::CancleButton, tr("Cancel"));
    // Stays false unless Confirm is pressed, so closing the box any other way keeps the upgrade
    // going. The lambda may hold a reference because exec() returns before this variable goes out
    // of scope.
    bool end = false;
    connect(box, &CMessageBox::buttonPress, this,
        [&end](CMessageBox::ButtonType button) { end = button == CMessageBox::ConfirmButton; });
    box->exec();
    if (!end)
        return;
    page_->quitUpdate();
    // The worker owns what it writes, so a logic that ignores the quit flag cannot hold the window forever.
    page_->waitUntilEnded(std::chrono::seconds(5));
    close();
}
