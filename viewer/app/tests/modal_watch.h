// Watches the message boxes and tips that a test's window shows; answers modal boxes with "Confirm".
#pragma once

#include "dialogkit/cmessagebox.h"
#include "dialogkit/coperationtipwidget.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

class ModalWatch : public QObject {
public:
    ModalWatch() { qApp->installEventFilter(this); }
    ~ModalWatch() override { qApp->removeEventFilter(this); }

    QStringList boxes; // the message texts of the boxes shown, in order
    QStringList tips; // the texts of the tips shown, in order

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        if (auto* box = qobject_cast<CMessageBox*>(watched)) {
            boxes << box->findChild<QLabel*>("lbMessage")->text();
            QPointer<CMessageBox> guard(box);
            QTimer::singleShot(0, [guard] {
                if (guard)
                    guard->findChild<QPushButton*>("btnConfirm")->click();
            });
        } else if (auto* tip = qobject_cast<COperationTipWidget*>(watched)) {
            tips << tip->findChild<QLabel*>("lbText")->text();
        }
        return false;
    }
};
