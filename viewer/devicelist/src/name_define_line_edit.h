// The line edit of the name editor: Tab, keypad Enter, Up, Down or losing focus end the edit.
#pragma once

#include <QLineEdit>

class NameDefineLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit NameDefineLineEdit(QWidget* parent = nullptr);
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void edittingFinish();

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent*) override { }
};
