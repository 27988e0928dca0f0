// The name editor of cameras and network cards: refuses file-name characters, marks duplicate card names red.
#pragma once

#include "ui_device_list_item_edit_widget.h"

#include <QWidget>

class DeviceListItemEditWidget : public QWidget {
    Q_OBJECT
public:
    explicit DeviceListItemEditWidget(QWidget* parent = nullptr);

    void SetText(QString text);
    // The typed name, or the name it was opened with while the typed one is a duplicate.
    QString GetText() const;
    void setCompareCardList(QStringList& cardIds);

signals:
    void edittingFinish();

private slots:
    void onEditTextChanged(const QString& text);

private:
    Ui_DeviceListItemEditWidget ui;
    QStringList m_compareNames;
    QString m_initialText;
};
