// The device tree: item ids and kinds, an index by id, in-place renaming, card double clicks, dragging opened cameras.
#pragma once

#include <QHash>
#include <QMimeData>
#include <QPoint>
#include <QRect>
#include <QStringList>
#include <QTreeWidget>

class DeviceListService;

class TreeItemMimeData : public QMimeData {
    Q_OBJECT
public:
    QStringList m_formats;
    // The dragged camera by id: a refresh during the drag may delete its item.
    QString m_camId;

    QStringList formats() const override { return m_formats; }

protected:
    QVariant retrieveData(const QString& mimeType, QVariant::Type type) const override;
};

class DeviceTreeWidget : public QTreeWidget {
    Q_OBJECT
public:
    struct _ItemUserData {
        QString id;
        QString type;
    };

    explicit DeviceTreeWidget(QWidget* parent = nullptr);

    void setService(DeviceListService* service) { m_service = service; }
    void initWidget();
    bool setItemUserData(QTreeWidgetItem* item, _ItemUserData data);
    _ItemUserData getItemUserData(QTreeWidgetItem* item) const;
    // The first item with this id, roots included; null when there is none.
    QTreeWidgetItem* findItemById(const QString& id) const;
    // Drops the item and its children from the id index before they leave the tree.
    void forgetItem(QTreeWidgetItem* item);

    void setItemEditMode(QTreeWidgetItem* item);
    void quitItemEditMode(QTreeWidgetItem* item);
    QTreeWidgetItem* editItem() const { return m_editItem; }

    QStringList m_compareList;

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void itemEdittingFinish();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private slots:
    void onEdittingFinish();

private:
    bool acceptsDrag(const QMimeData* data, QObject* source) const;
    bool answerDrag(QDropEvent* event, Qt::DropAction action, bool refused) const;

    DeviceListService* m_service = nullptr;
    QHash<QString, QTreeWidgetItem*> m_idIndex;
    QRect m_pressedRect;
    QTreeWidgetItem* m_dragItem = nullptr;
    QPoint m_dragStartPos;
    QTreeWidgetItem* m_editItem = nullptr;
};

namespace devicelist {
inline const QString kRootKind = "1";
inline const QString kCardKind = "2";
inline const QString kCameraKind = "3";
} // namespace devicelist
