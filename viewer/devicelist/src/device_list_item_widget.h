// The camera row of the device tree: status icon, name or name editor, and the hover IP and connect buttons.
#pragma once

#include "device_data_trans.h"
#include "ui_device_list_item_widget.h"

#include <QPushButton>
#include <QWidget>
#include <functional>

class DeviceListItemEditWidget;
class DeviceListService;
class QStackedWidget;

class DeviceListItemWidget : public QWidget {
    Q_OBJECT
public:
    DeviceListItemWidget(QString camId, DeviceListService& service, QWidget* parent);

    void refresh();
    void setBtnStatus(bool show);
    // The IP or the connect button, both built now if no hover has built them yet.
    QPushButton* hoverButton(bool connectButton);
    void showNormal(DeviceDataTrans::CameraType type);
    void showNotSameNet(DeviceDataTrans::CameraType type);
    void showOccupied(DeviceDataTrans::CameraType type);
    void showOpened(DeviceDataTrans::CameraType type);
    void showGrabbing(DeviceDataTrans::CameraType type);
    QString getCurrentCamID() const { return m_camId; }
    DeviceNameLabel* nameLabel() const { return ui.label_name; }
    // The view the row lies on draws the state icon in its own paint, below the row, while `drawnByView` answers
    // true, as it draws the name: the row's own paint draws nothing then, and the icons of a long list are drawn
    // while their rows are still in the cache.
    void setStateIconDrawnByView(std::function<bool()> drawnByView) { m_iconDrawnByView = std::move(drawnByView); }
    bool stateIconDrawnByView() const { return m_iconDrawnByView && isVisible() && m_iconDrawnByView(); }
    // Draws the state icon as the row's own paint does, `painter` placed at the row's origin.
    void drawStateIcon(QPainter& painter) const;
    // The editor's text; empty while no rename has built the editor.
    QString getEditText() const;
    void changeToEditMode();
    void quitEditMode(QString text);
    int storedStatus() const { return m_connectStatus; }

signals:
    void edittingFinish();
    void item_CamSetIPAddress(QString id);
    void item_CamConnect(QString id);
    void item_CamDisconnect(QString id);
    void item_CLCamConnect(QString id, QString protocol, QString serial);
    void item_CLCamDisconnect(QString id);

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // The state icon is drawn by the row: a label of its own costs a third of a row's fill.
    void paintEvent(QPaintEvent* event) override;

private slots:
    void on_btn_ip();
    void on_btn_connect();

private:
    void setStateIcon(DeviceDataTrans::CameraType type, const char* state);
    QRect stateRect() const;
    // The connect button's face, kept for a button not built yet.
    void setConnectFace(bool connect);
    void hideHoverButtons();
    // The edit page with its editor and the stack that holds it beside the name, built by the first rename:
    // most rows are never renamed, and the widgets of a row bound the cost of a fill.
    DeviceListItemEditWidget* editWidget();

    DeviceListService& m_service;
    QString m_camId;
    DeviceDataTrans::CameraType m_cameraType = DeviceDataTrans::Unknown;
    int m_connectStatus = 0;
    Ui_DeviceListItemWidgetClass ui;
    QPixmap m_statePixmap;
    QStackedWidget* m_stack = nullptr;
    // The hover buttons, built by the first hover: most rows are never hovered, and they are half a row's cost.
    QPushButton* m_ip = nullptr;
    QPushButton* m_connect = nullptr;
    QString m_face; // "connect", "disconnect", or empty before the first state that sets it
    DeviceListItemEditWidget* m_edit = nullptr;
    std::function<bool()> m_iconDrawnByView;
};

// The style of every row widget, set once on the tree; a hover button gets its face from its "shown" property,
// and the connect button's face follows its "face" property.
QString deviceRowStyleSheet();
void setConnectButtonFace(QPushButton* button, bool connect);
// Shows or hides a hover button; the first showing gives it its face.
void setHoverButtonVisible(QPushButton* button, bool visible);
// An image of the resources, loaded once.
QPixmap resourcePixmap(const QString& path);
