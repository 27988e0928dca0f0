// The camera reset page and its frame.
#include "camera_reset_dialog.h"

#include "dialog_pages.h"
#include "ui_camera_reset_widget.h"
#include "viewer_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>

// Lets the user pick an open camera and, if the switch is on, a folder and file name for a
// settings file. The page does no reset itself: it emits the camera and path, and the dialog
// around it passes that signal on and closes. The camera list is read once here, so cameras opened
// later do not appear.
CameraResetWidget::CameraResetWidget(ViewerService& service, QWidget* parent)
    : QWidget(parent)
    , ui_(std::make_unique<Ui::CameraResetWidgetClass>())
    , chooseFolder_([this] {
        return QFileDialog::getExistingDirectory(
            this, tr("Select dir"), QDir::currentPath(), QFileDialog::ShowDirsOnly);
    })
{
    ui_->setupUi(this);
    setStyleSheet(dialog_pages::pageStyle("rgb(75,210,149)"));
    for (const std::string& id : service.GetOpenedCameraIds())
        ui_->comboBox->addItem(QString::fromStdString(id));
    ui_->lineEdit->setReadOnly(true);
    ui_->lineEdit->setText(QCoreApplication::applicationDirPath());
    // Without an open camera there is nothing to confirm.
    if (ui_->comboBox->count() == 0)
        ui_->btnConfirm->setEnabled(false);
    connect(ui_->btnSelect, &QPushButton::clicked, this, &CameraResetWidget::onSelectClicked);
    connect(ui_->btnConfirm, &QPushButton::clicked, this, &CameraResetWidget::onConfirmClicked);
    connect(ui_->btnCancel, &QPushButton::clicked, this, &CameraResetWidget::onCancelClicked);
    // Choosing another camera replaces the file name, even one the user has typed.
    connect(ui_->comboBox, &QComboBox::currentTextChanged, ui_->editName, &QLineEdit::setText);
    // Remembers the last text that was not empty, which the next handler puts back if editing ends
    // with an empty field. The path therefore does not end up as just ".camcfg".
    connect(ui_->editName, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!text.isEmpty())
            lastName_ = text;
    });
    connect(ui_->editName, &QLineEdit::editingFinished, this, [this] {
        if (ui_->editName->text().isEmpty())
            ui_->editName->setText(lastName_);
    });
    connect(ui_->btnEnable, &KwoSwitchButton::checkedChanged, this, &CameraResetWidget::onSwitchClicked);
    // Called once by hand, because the switch's initial state sends no change signal and the
    // fields must match it.
    onSwitchClicked();
    // The items were added before the signals were connected, so the first camera's name has to be
    // copied here. This also fills lastName_.
    ui_->editName->setText(ui_->comboBox->currentText());
}

CameraResetWidget::~CameraResetWidget() = default;

void CameraResetWidget::onSwitchClicked()
{
    const bool on = ui_->btnEnable->isChecked();
    ui_->lineEdit->setEnabled(on);
    ui_->editName->setEnabled(on);
    ui_->btnSelect->setEnabled(on);
}

void CameraResetWidget::onConfirmClicked()
{
    const QString camera = ui_->comboBox->currentText();
    // With the switch on, folder "/data" and name "Cam1" give "/data/Cam1.camcfg"; with it off,
    // the path is empty.
    const QString path
        = ui_->btnEnable->isChecked() ? ui_->lineEdit->text() + "/" + ui_->editName->text() + ".camcfg" : QString();
    // Sent before buttonClicked, which closes the dialog, so receivers get the request while it is
    // still open.
    emit confirmResetCamera(camera, path);
    emit buttonClicked();
}

void CameraResetWidget::onCancelClicked()
{
    emit buttonClicked();
}

void CameraResetWidget::onSelectClicked()
{
    const QString folder = chooseFolder_();
    // A cancelled folder dialog returns an empty text, and the earlier folder stays.
    if (!folder.isEmpty())
        ui_->lineEdit->setText(folder);
}

// Frames the page, which it owns as its child, and ties the page's signals to its own. Confirm and
// cancel both close it through buttonClicked; only confirm also sends confirmResetCamera on to
// whoever opened the dialog.
CameraResetDialog::CameraResetDialog(ViewerService& service, QWidget* parent)
    : PageDialog(tr("Camera Reset"), parent)
    , page_(new CameraResetWidget(service, this))
{
    setPage(page_);
    resize(500, 250);
    setAdjustDialogSizeEnable(false);
    connect(this, &CBaseDialog::onCloseButtonClicked, this, &QDialog::close);
    connect(page_, &CameraResetWidget::buttonClicked, this, &QDialog::close);
    connect(page_, &CameraResetWidget::confirmResetCamera, this, &CameraResetDialog::confirmResetCamera);
}
