// The viewer's message box: title, level icon, wrapped message, "Confirm" and "Cancle".
#pragma once

#include "dialogkit/frame_mouse.h"
#include "messagebox_export.h"

#include <QDialog>
#include <QPoint>
#include <memory>

namespace Ui {
class CMessageBox;
}

class MESSAGEBOX_EXPORT CMessageBox : public QDialog {
    Q_OBJECT

public:
    enum MessageLevel {
        Question = 0,
        Information = 1,
        Warning = 2,
        Error = 3,
    };
    // The signal below spells this type with its class, and text-based SIGNAL() connections must
    // match that spelling. A queued connection also needs the type registered with
    // qRegisterMetaType.
    enum ButtonType {
        ConfirmButton = 0,
        CancleButton = 1,
        CloseButton = 2,
    };

    CMessageBox(const QString& title, const QString& text, CMessageBox::MessageLevel level, QWidget* parent = nullptr);
    // Defined out of line because destroying ui_ needs the complete Ui::CMessageBox, which is only
    // declared in this header.
    ~CMessageBox() override;

    void setTitle(const QString& title);
    void setText(const QString& text);
    void setMessageLevel(CMessageBox::MessageLevel level);
    void setButtonText(CMessageBox::ButtonType type, const QString& text);
    void setButtonHidden(CMessageBox::ButtonType type, bool hidden);

signals:
    // Which button closed the box; exec() itself returns Accepted for all of them.
    void buttonPress(CMessageBox::ButtonType type);

protected:
    // Sees events just of objects that had this box installed as their filter; returning true
    // keeps an event from its target.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void finish(ButtonType type);
    void fitToText();

    lyx::frame::TitleDrag titleDrag_;
    QString title_;
    QString text_;
    // Held as a plain int: a MessageLevel converts to it implicitly, but reading it back as one
    // takes a cast.
    int level_ = Question;
    std::unique_ptr<Ui::CMessageBox> ui_;
};
