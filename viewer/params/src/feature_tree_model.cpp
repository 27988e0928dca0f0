// Building the feature tree from a node map, reading and writing row values through the nodes.
#include "feature_tree_model.h"

#include "address_text.h"
#include "feature_translation.h"
#include "node_access.h"
#include "param_service.h"

#include <QCoreApplication>
#include <QDebug>
#include <QThread>
#include <cstdio>

using namespace GenApi;

namespace paramwnd {

// True for WO and RW; the modes for a node that is not implemented or not available give false.
bool isWritable(EAccessMode mode)
{
    return mode == WO || mode == RW;
}

// A write-only node fails this test while passing isWritable, so neither answer can be derived
// from the other.
bool isReadable(EAccessMode mode)
{
    return mode == RO || mode == RW;
}

namespace {

// Passing false asks for the name without its namespace prefix, which lets callers compare it with
// bare literals such as "TLPath".
QString nameOf(const INode* node)
{
    return QString::fromUtf8(node->GetName(false).c_str());
}

// Logs and returns, so the caller carries on with whatever fallback follows its catch block.
void logStd(const std::exception& e)
{
    service().VLogInfo("TreeItem", e.what(), 0);
}

// Value read when a leaf row is built: verification off, cache allowed.
QVariant buildValue(INode* node)
{
    // Values come back in their own type, an integer as a plain number without hex or address
    // text. Categories and commands give an invalid QVariant, which setupModelData takes as
    // nothing to store.
    switch (node->GetPrincipalInterfaceType()) {
    case intfIInteger:
        return QVariant(qlonglong(CIntegerPtr(node)->GetValue()));
    case intfIBoolean:
        return CBooleanPtr(node)->GetValue();
    case intfIFloat:
        return CFloatPtr(node)->GetValue();
    case intfIString: {
        const gcstring text = CStringPtr(node)->GetValue();
        const QString name = nameOf(node);
        // The two comparisons group before the conditional, so exactly these two names are decoded
        // with the local 8-bit encoding and other strings as UTF-8.
        return name == "TLPath" || name == "TLID" ? QString::fromLocal8Bit(text.c_str())
                                                  : QString::fromUtf8(text.c_str());
    }
    case intfIEnumeration:
        // The current value may match no entry; the pointer is then null and the result is an
        // invalid QVariant.
        if (IEnumEntry* entry = CEnumerationPtr(node)->GetCurrentEntry())
            return QString::fromUtf8(entry->GetSymbolic().c_str());
        return {};
    default:
        return {};
    }
}

// Returns text for the hex and address representations and a number otherwise: 255 becomes "0xff"
// under HexNumber but stays 255 by default. The unsigned cast makes -1 print as sixteen f digits
// instead of a signed number, and the IPv4 forms use the low 32 bits alone.
QVariant integerText(IInteger* node, const QString& name)
{
    const int64_t value = node->GetValue();
    switch (node->GetRepresentation()) {
    case HexNumber:
        // A node declared as hex can still hold an address, so the name is checked before plain
        // hex is used. The MAC test comes first and wins if a name satisfies both.
        if (isMacFeature(name))
            return MACIntegerToString(uint64_t(value));
        if (isAddressFeature(name))
            return IPV4IntegerToString(uint32_t(value));
        return QString("0x%1").arg(qulonglong(value), 0, 16);
    case IPV4Address:
        return IPV4IntegerToString(uint32_t(value));
    case MACAddress:
        return MACIntegerToString(uint64_t(value));
    default:
        return QVariant(qlonglong(value));
    }
}

// The display counterpart of buildValue: booleans become "True" or "False", commands a fixed
// label, integers go through integerText. Exceptions from the node are left to TreeItem::data.
QVariant liveValue(INode* node, const QString& name)
{
    switch (node->GetPrincipalInterfaceType()) {
    case intfIInteger:
        return integerText(CIntegerPtr(node), name);
    case intfIBoolean:
        return QString(CBooleanPtr(node)->GetValue() ? "True" : "False");
    case intfICommand:
        return QString("{Execute}");
    case intfIFloat: {
        // These two rates are read with verification and past the cache, so each repaint shows the
        // current figure. Other floats may be answered from the cache, which spares the device a
        // read.
        const bool live = name == "AcquisitionLineRate" || name == "ResultingLineRateAbs";
        return CFloatPtr(node)->GetValue(live, live);
    }
    case intfIString:
        return QString::fromUtf8(CStringPtr(node)->GetValue().c_str());
    case intfIEnumeration:
        if (IEnumEntry* entry = CEnumerationPtr(node)->GetCurrentEntry())
            return QString::fromUtf8(entry->GetSymbolic().c_str());
        return {};
    default:
        return {};
    }
}

} // namespace

// Storing the parent pointer does not add the item to the parent's list; insertChildren does that,
// and the list is what owns the item.
TreeItem::TreeItem(const QVector<QVariant>& data, TreeItem* parent)
    : m_itemData(data)
    , m_parentItem(parent)
{
}

// Deletes the whole subtree but does not touch the parent's list, so an item must be taken out of
// that list first, as removeChildren does.
TreeItem::~TreeItem()
{
    qDeleteAll(m_childItems);
}

TreeItem* TreeItem::child(int number) const
{
    // A null result for a bad row is what TreeModel::index turns into an invalid index.
    return number >= 0 && number < m_childItems.size() ? m_childItems[number] : nullptr;
}

int TreeItem::childNumber() const
{
    // A linear search of the siblings; the root, having no parent, answers 0.
    return m_parentItem ? int(m_parentItem->m_childItems.indexOf(const_cast<TreeItem*>(this))) : 0;
}

// The remembered availability flag belongs to the previous node, so it is forgotten here and
// looked up again on demand.
void TreeItem::SetFeature(CNodePtr feature)
{
    m_feature = feature;
    m_featureName = m_feature ? nameOf(m_feature) : QString();
    m_availableFlag = nullptr;
    m_availableFlagKnown = false;
}

// Not const because a successful read of column 1 also refreshes the stored value. That copy is
// the fallback when the node has no value or the read fails.
QVariant TreeItem::data(int column)
{
    if (column != 1 || !m_feature)
        return m_itemData.value(column);
    try {
        QVariant value = liveValue(m_feature, m_featureName);
        if (value.isValid() && column < m_itemData.size())
            m_itemData[column] = value;
        return value.isValid() ? value : m_itemData.value(column);
    } catch (const GenICam::GenericException& e) {
        // GenericException derives from std::exception, so it has to be caught first for this
        // check to run. Other GenICam errors fall through to the stored value.
        if (QString(e.GetDescription()).contains("Node is not readable"))
            return QString("{Not Available}");
    } catch (const std::exception& e) {
        logStd(e);
    }
    return m_itemData.value(column);
}

bool TreeItem::setData(int column, const QVariant& value, const PauseFunction& pause)
{
    if (column < 0 || column >= m_itemData.size() || !value.isValid()) {
        qDebug() << "Data is invalid!";
        return false;
    }
    // Column 0, and any row without a feature, is only stored. Header texts and rows under
    // construction take this path and never reach a device.
    if (column == 0 || !m_feature) {
        if (column != 0)
            qDebug() << "Feature is invalid!";
        m_itemData[column] = value;
        return true;
    }
    const bool written = writeValue(value, pause);
    // A camera may change other registers on a write (a mode taking a feature away) without its
    // description saying so: the filter reads availability through the cache, so the cache goes.
    invalidateNodes(m_feature);
    return written;
}

// Integers stay 64-bit and floats double from editor to node; the old value comes back after a refusal.
bool TreeItem::writeValue(const QVariant& value, const PauseFunction& pause)
{
    // Starts as the stored value, so that if the first read below throws, the handler puts back
    // what was already there.
    QVariant old = m_itemData[1];
    m_writeError.clear();
    try {
        switch (m_feature->GetPrincipalInterfaceType()) {
        case intfIInteger: {
            CIntegerPtr node(m_feature);
            old = QVariant(qlonglong(node->GetValue()));
            // toLongLong gives 0 for text it cannot parse, such as "0x10", so the caller must pass
            // a number and not the display text.
            node->SetValue(value.toLongLong(), true);
            // The device gets 50 ms to settle before the value is read back past the cache, so the
            // row stores what the device holds, not what was asked for.
            pause(50);
            m_itemData[1] = QVariant(qlonglong(node->GetValue(true, true)));
            return true;
        }
        case intfIBoolean: {
            CBooleanPtr node(m_feature);
            old = node->GetValue();
            // QVariant reads an empty string, "0" and "false" in any case as false, so the display
            // texts "True" and "False" convert correctly.
            node->SetValue(value.toBool(), true);
            pause(50);
            m_itemData[1] = node->GetValue(true, true);
            return true;
        }
        case intfIFloat: {
            CFloatPtr node(m_feature);
            old = node->GetValue();
            // Floats are the one type written without verification.
            node->SetValue(value.toDouble(), false);
            pause(50);
            m_itemData[1] = node->GetValue(true, true);
            return true;
        }
        case intfIString: {
            CStringPtr node(m_feature);
            old = QString::fromUtf8(node->GetValue().c_str());
            node->SetValue(gcstring(value.toString().toUtf8().constData()), true);
            pause(50);
            m_itemData[1] = QString::fromUtf8(node->GetValue(true, true).c_str());
            return true;
        }
        case intfIEnumeration: {
            CEnumerationPtr node(m_feature);
            // The value must be the entry's symbolic name. An unknown name returns before anything
            // is written and leaves m_writeError empty.
            IEnumEntry* entry = node->GetEntryByName(gcstring(value.toString().toUtf8().constData()));
            if (!entry)
                return false;
            node->SetIntValue(entry->GetValue(), true);
            pause(50);
            // The number is dropped and the stored text stays as it is; the next data call fetches
            // the symbolic name. A failure of this read still ends in the handlers below.
            node->GetIntValue(true, true);
            return true;
        }
        default:
            return false;
        }
    } catch (const GenICam::GenericException& e) {
        m_itemData[1] = old;
        m_writeError = QString::fromStdString(e.GetDescription());
        service().VLogInfo("TreeItem",
            "Failed to SetNodeValue. nodeName = " + m_featureName.toStdString()
                + ", message = " + m_writeError.toStdString(),
            0);
    } catch (const std::exception& e) {
        m_writeError = QString::fromLocal8Bit(e.what());
        logStd(e);
    }
    return false;
}

// Reads availability past the cache, so the answer is current but can cost a device access.
bool TreeItem::getVisiable(const int& level, const QString& filter) const
{
    return visibleAt(level, filter, true);
}

// Same tests as getVisiable, but availability may come from the cache. This is why setData
// invalidates the nodes after a write.
bool TreeItem::passesFilter(int level, const QString& filter) const
{
    return visibleAt(level, filter, false);
}

// A null result is remembered too, so a feature without the property is searched once. If the
// lookup throws, m_availableFlagKnown stays false and the next call tries again.
IInteger* TreeItem::availabilityFlag() const
{
    if (m_availableFlagKnown)
        return m_availableFlag;
    gcstring available, attribute;
    if (m_feature->GetProperty("pIsAvailable", available, attribute)) {
        INode* flag = m_feature->GetNodeMap()->GetNode(available);
        if (flag && flag->GetPrincipalInterfaceType() == intfIInteger)
            m_availableFlag = dynamic_cast<IInteger*>(flag);
    }
    m_availableFlagKnown = true;
    return m_availableFlag;
}

// The cheap tests on visibility and name run first, so a row they reject never causes an
// availability read.
bool TreeItem::visibleAt(int level, const QString& filter, bool fromDevice) const
{
    if (!m_feature)
        return true;
    // Visibility grows from Beginner 0 through Expert 1 to Guru 2: at level 1 a Guru feature gives
    // 2 > 1 and is hidden.
    if (int(m_feature->GetVisibility()) > level)
        return false;
    // Categories skip the name test, since hiding one would also hide the matching features below
    // it.
    if (!filter.isEmpty() && m_feature->GetPrincipalInterfaceType() != intfICategory
        && !m_featureName.contains(filter, Qt::CaseInsensitive))
        return false;
    try {
        if (IInteger* flag = availabilityFlag())
            return flag->GetValue(true, fromDevice) != 0;
    } catch (const GenICam::GenericException&) {
        return false;
    } catch (const std::exception& e) {
        logStd(e);
    }
    return true;
}

// New rows are blank and take this item as parent. A count of 0 inserts nothing and just reports
// whether the position is valid.
bool TreeItem::insertChildren(int position, int count, int columns)
{
    if (position < 0 || position > m_childItems.size())
        return false;
    for (int row = 0; row < count; ++row)
        m_childItems.insert(position, new TreeItem(QVector<QVariant>(columns), this));
    return true;
}

bool TreeItem::removeChildren(int position, int count)
{
    if (position < 0 || count < 0 || position + count > m_childItems.size())
        return false;
    // The list closes up after each take, so the position stays fixed: removing 2 at 1 from A, B,
    // C, D takes B, then C.
    for (int row = 0; row < count; ++row)
        delete m_childItems.takeAt(position);
    return true;
}

// Descends through the whole subtree, because every row must keep as many columns as the root.
bool TreeItem::insertColumns(int position, int columns)
{
    if (position < 0 || position > m_itemData.size())
        return false;
    for (int column = 0; column < columns; ++column)
        m_itemData.insert(position, QVariant());
    for (TreeItem* child : m_childItems)
        child->insertColumns(position, columns);
    return true;
}

bool TreeItem::removeColumns(int position, int columns)
{
    if (position < 0 || columns < 0 || position + columns > m_itemData.size())
        return false;
    m_itemData.remove(position, columns);
    for (TreeItem* child : m_childItems)
        child->removeColumns(position, columns);
    return true;
}

// The headers become the root item's data, so their number sets the model's column count. The
// pause blocks the calling thread.
TreeModel::TreeModel(const QStringList& headers, const node_vector&, QObject* parent)
    : QAbstractItemModel(parent)
    , m_featureTrans(readFeatureTranslation(QCoreApplication::applicationDirPath() + "/translate/feature.txt"))
    , m_pause([](int ms) { QThread::msleep(ulong(ms)); })
{
    QVector<QVariant> rootData;
    for (const QString& header : headers)
        rootData << header;
    m_rootItem = new TreeItem(rootData, nullptr);
}

TreeModel::~TreeModel()
{
    delete m_rootItem;
}

void TreeModel::setFeatureLanguage(int language)
{
    m_language = language;
    emit dataChanged(QModelIndex(), QModelIndex());
}

// Rows are appended to those already present. The reset makes views drop their old indexes and
// read the tree afresh.
void TreeModel::AddModelData(const node_vector& nodes, const QString&)
{
    if (nodes.empty())
        return;
    beginResetModel();
    setupModelData(nodes, m_rootItem, 0);
    endResetModel();
}

void TreeModel::setupModelData(const node_vector& nodes, TreeItem* parent, int depth)
{
    // A feature reading itself through a cycle must not recurse without end.
    if (depth > 64)
        return;
    // Each node has its own try block, so a node that throws still gets a row with whatever was
    // read before the failure, and its siblings are still built.
    for (INode* node : nodes) {
        QVariant text;
        QVariant value;
        NodeList_t children;
        try {
            NodeList_t parents;
            node->GetParents(parents);
            // At the top only nodes without parents are taken; the others are reached through
            // their parents' children, and would otherwise appear twice.
            if (depth == 0 && !parents.empty())
                continue;
            if (!node->IsFeature() || node->GetVisibility() > Guru)
                continue;
            if (parents.empty()) {
                const gcstring tip = node->GetToolTip();
                text = QString::fromUtf8((tip.empty() ? node->GetDeviceName() : tip).c_str());
            } else {
                text = nameOf(node);
            }
            node->GetChildren(children, ctReadingChildren);
            // Only a leaf stores a value; a node with children keeps column 1 blank.
            if (children.empty())
                value = buildValue(node);
        } catch (const GenICam::GenericException& e) {
            std::fputs(e.GetDescription(), stdout);
        } catch (const std::exception& e) {
            logStd(e);
        }
        parent->insertChildren(parent->childCount(), 1, m_rootItem->columnCount());
        TreeItem* row = parent->child(parent->childCount() - 1);
        // Both columns must be filled before SetFeature. Once the row has its node, setData on
        // column 1 would write to the device instead of just storing.
        row->setData(0, text, m_pause);
        if (value.isValid())
            row->setData(1, value, m_pause);
        row->SetFeature(node);
        if (!children.empty())
            setupModelData(children, row, depth + 1);
    }
}

// An invalid index stands for the root, so the row functions treat top-level rows like any others.
TreeItem* TreeModel::getItem(const QModelIndex& index) const
{
    if (index.isValid())
        if (auto* item = static_cast<TreeItem*>(index.internalPointer()))
            return item;
    return m_rootItem;
}

// The index carries a raw TreeItem pointer, valid only while that item lives. Children hang on
// column 0 alone, as Qt's tree views expect.
QModelIndex TreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if ((parent.isValid() && parent.column() != 0) || column < 0 || column >= columnCount())
        return {};
    TreeItem* child = getItem(parent)->child(row);
    return child ? createIndex(row, column, child) : QModelIndex();
}

QModelIndex TreeModel::parent(const QModelIndex& index) const
{
    if (!index.isValid())
        return {};
    TreeItem* parentItem = getItem(index)->parent();
    // The root has no index of its own, so top-level rows report an invalid parent.
    if (!parentItem || parentItem == m_rootItem)
        return {};
    return createIndex(parentItem->childNumber(), 0, parentItem);
}

int TreeModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return getItem(parent)->childCount();
}

int TreeModel::columnCount(const QModelIndex&) const
{
    return m_rootItem->columnCount();
}

QVariant TreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole && !(role == Qt::ToolTipRole && index.column() == 0))
        return {};
    TreeItem* item = getItem(index);
    // With data disabled, the last stored value is returned and no node is touched.
    if (m_dataDisabled)
        return item->storedData(index.column());
    INode* node = item->GetFeaturePtr();
    if (index.column() == 1 && node) {
        try {
            // A feature that cannot be written, a read-only one included, gives no value here, and
            // so does one whose access mode cannot be read.
            if (!node->IsFeature() || !isWritable(node->GetAccessMode()))
                return {};
        } catch (const GenICam::GenericException&) {
            return {};
        }
    }
    QVariant value = item->data(index.column());
    if (m_language == 1) {
        // The lookup needs an exact match on the whole text. Without one the value keeps its own
        // type, so a number stays a number.
        const auto found = m_featureTrans.constFind(value.toString());
        if (found != m_featureTrans.constEnd())
            return *found;
    }
    return value;
}

bool TreeModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return false;
    // An invalid index leads to the root with column -1, which TreeItem::setData refuses.
    const bool written = getItem(index)->setData(index.column(), value, m_pause);
    // Views repaint from the node either way; a refused write still shows the device's value.
    if (index.isValid())
        emit dataChanged(index, index, {});
    return written;
}

QVariant TreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_rootItem->storedData(section);
    return {};
}

bool TreeModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    if (orientation != Qt::Horizontal || role != Qt::EditRole)
        return false;
    // The root has no feature, so this only stores the text; a section out of range or an invalid
    // value is refused.
    const bool result = m_rootItem->setData(section, value, m_pause);
    if (result)
        emit headerDataChanged(orientation, section, section);
    return result;
}

Qt::ItemFlags TreeModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.column() == 0)
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    // Every row is editable in this column; the flags depend on the column, not on the node's
    // access mode.
    if (index.column() == 1)
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
    return QAbstractItemModel::flags(index);
}

bool TreeModel::insertRows(int position, int rows, const QModelIndex& parent)
{
    if (rows <= 0)
        return getItem(parent)->insertChildren(position, 0, 0);
    beginInsertRows(parent, position, position + rows - 1);
    const bool ok = getItem(parent)->insertChildren(position, rows, m_rootItem->columnCount());
    endInsertRows();
    return ok;
}

bool TreeModel::removeRows(int position, int rows, const QModelIndex& parent)
{
    // The range is checked before beginRemoveRows, so views are never told of a removal that then
    // fails.
    if (rows <= 0 || position < 0 || position + rows > getItem(parent)->childCount())
        return false;
    // The last row is inclusive: removing 2 rows at 3 announces 3 to 4.
    beginRemoveRows(parent, position, position + rows - 1);
    const bool ok = getItem(parent)->removeChildren(position, rows);
    endRemoveRows();
    return ok;
}

bool TreeModel::insertColumns(int position, int columns, const QModelIndex& parent)
{
    if (columns <= 0 || position < 0 || position > m_rootItem->columnCount())
        return false;
    beginInsertColumns(parent, position, position + columns - 1);
    // Called on the root, this widens every row in the tree, keeping all rows as wide as the
    // header.
    const bool ok = m_rootItem->insertColumns(position, columns);
    endInsertColumns();
    return ok;
}

bool TreeModel::removeColumns(int position, int columns, const QModelIndex& parent)
{
    if (columns <= 0 || position < 0 || position + columns > m_rootItem->columnCount())
        return false;
    beginRemoveColumns(parent, position, position + columns - 1);
    const bool ok = m_rootItem->removeColumns(position, columns);
    endRemoveColumns();
    // With no columns left there is nothing to show, so the top-level rows are removed along with
    // their subtrees.
    if (m_rootItem->columnCount() == 0)
        removeRows(0, rowCount());
    return ok;
}

} // namespace paramwnd
