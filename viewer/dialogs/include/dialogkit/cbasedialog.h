// The frameless base dialog of the viewer: title bar, edge resizing, shadow and a content hook.
#pragma once

#include "basedialog_export.h"
#include "dialogkit/frame_mouse.h"

#include <QDialog>
#include <QFlags>
#include <memory>

namespace Ui {
class CBaseDialog;
}

class BASEDIALOG_EXPORT CBaseDialog : public QDialog {
    Q_OBJECT

public:
    enum ButtonType {
        CloseButton = 0x1,
        MinButton = 0x4,
        MaxButton = 0x8,
    };
    Q_DECLARE_FLAGS(ButtonTypes, ButtonType)

    explicit CBaseDialog(QWidget* parent = nullptr);
    ~CBaseDialog() override;

    void setIconHidden(bool hidden);
    void setText(QString& text);
    QString getText();
    void setButtonTypes(QFlags<CBaseDialog::ButtonType> types);
    void setAdjustDialogSizeEnable(bool enable);

    // Fills the content area; called once, on the first show, with the area that carries gridLayout_6.
    virtual void centerWidget(QWidget* contentArea);

signals:
    void onCloseButtonClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

    int updateCursor(QPoint pos);
    void changeSize(int dx, int dy);

private:
    void toggleMaximised();

    std::unique_ptr<Ui::CBaseDialog> ui_;
    lyx::frame::FrameMouse frame_;
    bool firstShowDone_ = false;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(CBaseDialog::ButtonTypes)
