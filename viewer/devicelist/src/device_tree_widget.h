// The device tree: item ids and kinds, an index by id, in-place renaming, card double clicks, dragging opened cameras.
#pragma once

#include <QColor>
#include <QHash>
#include <QMimeData>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QStringList>
#include <QTreeWidget>
#include <functional>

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
    // The opaque colour the tree is shown on: the view then paints it itself, and a repaint of the view skips the
    // widgets below it.
    void setBackdrop(const QColor& color);
    // The backdrop is filled band by band, each just before the row drawn on it; off, it is filled whole first.
    // Filled whole, a long list's backdrop has left the cache by the time its lower rows are drawn on it.
    void setBackdropByRows(bool byRows) { m_backdropByRows = byRows; }
    // The image a drag of the row at `rect` carries: the rows alone, without the backdrop.
    QPixmap rowImage(const QRect& rect);
    void initWidget();
    bool setItemUserData(QTreeWidgetItem* item, _ItemUserData data);
    _ItemUserData getItemUserData(QTreeWidgetItem* item) const;
    // The first item with this id, roots included; null when there is none.
    QTreeWidgetItem* findItemById(const QString& id) const;
    // Drops the item and its children from the id index before they leave the tree.
    void forgetItem(QTreeWidgetItem* item);

    // Makes the widget of a row that has none yet; null for rows that have none.
    using RowWidgetFactory = std::function<QWidget*(QTreeWidgetItem*)>;
    void setRowWidgetFactory(RowWidgetFactory factory) { m_rowWidgetFactory = std::move(factory); }
    // The row's widget, made now where the row has not come into view yet; a new one takes `rect` when valid.
    QWidget* rowWidget(QTreeWidgetItem* item, const QRect& rect = QRect());
    void doItemsLayout() override;

    // Rows inserted meanwhile wait for one layout of the whole tree, instead of a layout per row.
    class FillScope {
    public:
        explicit FillScope(DeviceTreeWidget& tree);
        ~FillScope();
        FillScope(const FillScope&) = delete;
        FillScope& operator=(const FillScope&) = delete;

    private:
        DeviceTreeWidget& m_tree;
    };

    // Camera rows with nothing of the view's own to draw (not hovered, selected, focused or alternating, and no
    // text, icon, check or background of the item) skip the view's row drawing: a row's widget and name are all
    // they show, and drawing an empty item under the style sheet costs an eighth of a fill.
    void setPlainRowsSkipped(bool skipped) { m_skipPlainRows = skipped; }
    // True when the view's drawing of the item's row draws something.
    bool rowHasOwnDrawing(QTreeWidgetItem* item) const { return rowHasOwnDrawing(indexFromItem(item)); }

    void setItemEditMode(QTreeWidgetItem* item);
    void quitItemEditMode(QTreeWidgetItem* item);
    QTreeWidgetItem* editItem() const { return m_editItem; }

    QStringList m_compareList;

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void itemEdittingFinish();

protected:
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool viewportEvent(QEvent* event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private slots:
    void onEdittingFinish();

private:
    bool rowHasOwnDrawing(const QModelIndex& index) const;
    void fillBackdrop(QPainter& painter, const QRect& rect) const;
    bool acceptsDrag(const QMimeData* data, QObject* source) const;
    bool answerDrag(QDropEvent* event, Qt::DropAction action, bool refused) const;
    // Rows get their widgets when they first come into view: building all of them costs most of a fill.
    void buildVisibleRowWidgets();

    DeviceListService* m_service = nullptr;
    QHash<QString, QTreeWidgetItem*> m_idIndex;
    QRect m_pressedRect;
    QTreeWidgetItem* m_dragItem = nullptr;
    QPoint m_dragStartPos;
    QTreeWidgetItem* m_editItem = nullptr;
    RowWidgetFactory m_rowWidgetFactory;
    int m_fillDepth = 0;
    bool m_buildingRows = false;
    // The layout the rows just built asked for is not needed.
    bool m_rowsFit = false;
    QColor m_backdrop;
    // A dragged row's image keeps the tree's own transparent background.
    bool m_grabbingRow = false;
    bool m_backdropByRows = true;
    // During a paint that fills the backdrop by rows: the part of it not filled yet.
    mutable QRect m_backdropLeft;
    bool m_skipPlainRows = true;
    // The row under the mouse, as the view keeps it for its hover highlight.
    QPersistentModelIndex m_hover;
};

namespace devicelist {
inline const QString kRootKind = "1";
inline const QString kCardKind = "2";
inline const QString kCameraKind = "3";
} // namespace devicelist
