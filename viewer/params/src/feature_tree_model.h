// The feature tree model: one row per visible feature of a node map, values read live from the nodes.
#pragma once

#include <GenApi/GenApi.h>
#include <QAbstractItemModel>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>

namespace paramwnd {

using node_vector = GenApi::NodeList_t;
// Pauses between a write and its read-back; tests replace it.
using PauseFunction = std::function<void(int ms)>;

class TreeItem {
public:
    TreeItem(const QVector<QVariant>& data, TreeItem* parent);
    ~TreeItem();
    TreeItem(const TreeItem&) = delete;
    TreeItem& operator=(const TreeItem&) = delete;

    TreeItem* child(int number) const;
    int childCount() const { return int(m_childItems.size()); }
    int childNumber() const;
    int columnCount() const { return int(m_itemData.size()); }
    TreeItem* parent() const { return m_parentItem; }
    QVariant data(int column);
    QVariant storedData(int column) const { return m_itemData.value(column); }
    // False when the column or value is unusable or the device refused the value.
    bool setData(int column, const QVariant& value, const PauseFunction& pause);
    bool insertChildren(int position, int count, int columns);
    bool removeChildren(int position, int count);
    bool insertColumns(int position, int columns);
    bool removeColumns(int position, int columns);

    GenApi::INode* GetFeaturePtr() const { return m_feature; }
    void SetFeature(GenApi::CNodePtr feature);
    const QString& featureName() const { return m_featureName; }
    // The device's reason for refusing the last write; empty after one it took.
    const QString& writeError() const { return m_writeError; }
    // Level, name and availability test; availability read from the device, verified.
    bool getVisiable(const int& level, const QString& filter) const;
    // The same test with availability through the node map's cache, which drops it on every change that
    // reaches it (a write, an invalidator): a filter keystroke reads the device only where that happened.
    bool passesFilter(int level, const QString& filter) const;

private:
    bool writeValue(const QVariant& value, const PauseFunction& pause);
    bool visibleAt(int level, const QString& filter, bool fromDevice) const;
    // The integer that decides the feature's availability, null when there is none; looked up once.
    GenApi::IInteger* availabilityFlag() const;

    QList<TreeItem*> m_childItems;
    QVector<QVariant> m_itemData;
    TreeItem* m_parentItem;
    GenApi::INode* m_feature = nullptr;
    QString m_featureName;
    QString m_writeError;
    mutable GenApi::IInteger* m_availableFlag = nullptr;
    mutable bool m_availableFlagKnown = false;
};

class TreeModel : public QAbstractItemModel {
    Q_OBJECT

public:
    TreeModel(const QStringList& headers, const node_vector& nodes, QObject* parent = nullptr);
    ~TreeModel() override;

    void setFeatureLanguage(int language);
    void AddModelData(const node_vector& nodes, const QString& unused = {});
    TreeItem* getItem(const QModelIndex& index) const;
    void setPause(PauseFunction pause) { m_pause = std::move(pause); }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(
        int section, Qt::Orientation orientation, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool insertRows(int position, int rows, const QModelIndex& parent = {}) override;
    bool removeRows(int position, int rows, const QModelIndex& parent = {}) override;
    bool insertColumns(int position, int columns, const QModelIndex& parent = {}) override;
    bool removeColumns(int position, int columns, const QModelIndex& parent = {}) override;

    bool m_dataDisabled = false;

private:
    void setupModelData(const node_vector& nodes, TreeItem* parent, int depth);

    TreeItem* m_rootItem;
    QHash<QString, QString> m_featureTrans;
    int m_language = 0;
    PauseFunction m_pause;
};

// True for write-only and read-write.
bool isWritable(GenApi::EAccessMode mode);
bool isReadable(GenApi::EAccessMode mode);

} // namespace paramwnd
