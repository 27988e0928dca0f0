// The camera reset dialog: pick an opened camera and, optionally, an attribute file to back it up into.
#pragma once

#include "dialog_pages.h"

#include <QWidget>
#include <functional>
#include <memory>

namespace Ui {
class CameraResetWidgetClass;
}
class ViewerService;

class CameraResetWidget : public QWidget {
    Q_OBJECT

public:
    CameraResetWidget(ViewerService& service, QWidget* parent = nullptr);
    ~CameraResetWidget() override;

    // The folder dialog's answer; replaceable so tests choose without a dialog.
    using FolderChooser = std::function<QString()>;
    void setFolderChooser(FolderChooser chooser) { chooseFolder_ = std::move(chooser); }

signals:
    void buttonClicked();
    void confirmResetCamera(QString camId, QString path);

public slots:
    void onSwitchClicked();
    void onConfirmClicked();
    void onCancelClicked();
    void onSelectClicked();

private:
    QString lastName_;
    std::unique_ptr<Ui::CameraResetWidgetClass> ui_;
    FolderChooser chooseFolder_;
};

class CameraResetDialog : public PageDialog {
    Q_OBJECT

public:
    CameraResetDialog(ViewerService& service, QWidget* parent = nullptr);
    CameraResetWidget* page() const { return page_; }

signals:
    void confirmResetCamera(QString camId, QString path);

private:
    CameraResetWidget* page_;
};
