// Closes the modal dialogs that the code under test opens, noting each one's class and label texts.
#pragma once

#include "dialogkit/coperationtipwidget.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QTimer>

class ModalAnswerer : public QObject {
public:
    // Busy tips (texts ending in "...") close themselves when their worker ends; closeTips also closes the
    // timed result tips.
    explicit ModalAnswerer(bool closeTips = false)
        : m_closeTips(closeTips)
    {
        connect(&m_timer, &QTimer::timeout, this, &ModalAnswerer::answer);
        m_timer.start(0);
    }

    QStringList seen;

private:
    void answer()
    {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || dialog == m_last)
            return;
        QStringList texts;
        for (QLabel* label : dialog->findChildren<QLabel*>()) {
            if (!label->text().isEmpty())
                texts << label->text();
        }
        if (qobject_cast<COperationTipWidget*>(dialog) != nullptr && (!m_closeTips || texts.join("").endsWith("...")))
            return;
        seen << QString(dialog->metaObject()->className()) + ": " + texts.join(" | ");
        m_last = dialog;
        dialog->close();
    }

    bool m_closeTips;
    QTimer m_timer;
    QPointer<QDialog> m_last;
};
