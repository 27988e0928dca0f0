// The firmware upgrade dialog: pick a .bin file and upgrade the current camera on a worker thread.
#pragma once

#include "dialog_pages.h"

#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

namespace Ui {
class FirmwareUpgradeWidgetClass;
}
class ViewerService;

class FirmwareUpgradeWidget : public QWidget {
    Q_OBJECT

public:
    FirmwareUpgradeWidget(ViewerService& service, QWidget* parent = nullptr);
    // A worker still running keeps its own state and no longer reaches the page.
    ~FirmwareUpgradeWidget() override;

    void setCurrentCamera(QString camId);
    void quitUpdate();
    bool isRunning() const;
    // Waits until a quit worker has ended, at most `limit`; true when it has.
    bool waitUntilEnded(std::chrono::milliseconds limit);

    // The file dialog's answer; replaceable so tests choose without a dialog.
    using FileChooser = std::function<QString()>;
    void setFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }

signals:
    void CancelButtonClicked();
    void updateFinish(int result);

public slots:
    void btnSelect_clicked();
    void btnConfirm_clicked();
    void btnCancel_clicked();
    void onTimeOut();
    void onUpdateFinish(int result);

private:
    struct Run;

    ViewerService& service_;
    QString cameraId_;
    std::shared_ptr<Run> run_;
    QTimer timer_;
    std::unique_ptr<Ui::FirmwareUpgradeWidgetClass> ui_;
    FileChooser chooseFile_;
};

class FirmwareUpgradeDialog : public PageDialog {
    Q_OBJECT

public:
    FirmwareUpgradeDialog(ViewerService& service, QWidget* parent = nullptr);
    void setCurrentCamera(QString camId);
    FirmwareUpgradeWidget* page() const { return page_; }

public slots:
    void closeDialog();

protected:
    void showEvent(QShowEvent* event) override;

private:
    FirmwareUpgradeWidget* page_;
};
