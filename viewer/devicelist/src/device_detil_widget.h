// The details panel below the device list: label and value rows of the focused card or camera.
#pragma once

#include <QWidget>
#include <memory>

class DeviceListService;
class EventIFocusUpdate;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

class DeviceDetilWidget : public QWidget {
    Q_OBJECT
public:
    DeviceDetilWidget(DeviceListService& service, QWidget* parent);
    ~DeviceDetilWidget() override;

    QTreeWidget* detailTree() const { return m_tree; }
    // Where adapter speeds are read; tests point it at a folder of their own.
    static void setNetClassRoot(const QString& root);

public slots:
    void on_FocusUpdate(int type, QString id);

protected:
    void changeEvent(QEvent* event) override;

private:
    void fillCardRows(const QString& cardId);
    void fillCameraRows(const QString& camId);
    QTreeWidgetItem* addGroup(const char* label);
    // Gives each value that its column cannot hold on one line the height of the lines it wraps to.
    void fitValueRows();

    DeviceListService& m_service;
    std::unique_ptr<EventIFocusUpdate> m_focusListener;
    // The device shown, so that a language switch fills its rows again in the new language.
    int m_focusType = 0;
    QString m_focusId;
    QLabel* m_title = nullptr;
    QTreeWidget* m_tree = nullptr;
};

// The link speed of a network adapter from the kernel's net class, as "1.0Gbps" or "100Mbps"; "Unknown"
// when the adapter reports none. The card id is the interface name followed by its address in brackets.
QString adapterSpeedText(const QString& cardId, const QString& netClassRoot);
