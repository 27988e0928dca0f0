// The chain of stored matrices between two coordinate systems, and the matrix helpers beside it.
#include "variantdata/variantdata.h"
#include "visionbasics/kwo_calib_info.h"

#include <QDebug>
#include <QSet>
#include <deque>
#include <vector>

namespace {

QString q(const KwoString& s)
{
    return QString::fromUtf8(s.toUtf8().constData());
}

int first(const KwoStringArray& names, const KwoString& name)
{
    for (int i = 0; i < names.length(); ++i)
        if (names[i] == name)
            return i;
    return -1;
}

} // namespace

// Appends one row per node: a stored matrix from i to j gives 1 at [i][j] and -1 at [j][i], and 0
// means no matrix. Rows already in adjacency stay, and the new block starts at base. Nodes A, B, C
// with keys A-B and C-B give the rows 0 1 0, then -1 0 -1, then 0 1 0.
bool KwoCalibInfoPrivate::CreateAdjacentMatrix(
    QMap<QStringList, KwoMatrix>& store, KwoStringArray nodes, QVector<QVector<int>>& adjacency)
{
    const int n = nodes.length();
    QSet<QStringList> pairs;
    // Only the first two parts of a key name the systems, so keys that differ in later parts fall
    // together into one edge.
    for (const QStringList& key : store.keys())
        pairs.insert(key.mid(0, 2));
    const int base = static_cast<int>(adjacency.size());
    for (int i = 0; i < n; ++i)
        adjacency.append(QVector<int>(n, 0));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            if (pairs.contains({ q(nodes[i]), q(nodes[j]) })) {
                // If both directions are stored, the pair visited later sets the signs; both
                // entries stay non-zero, which is all findPath tests.
                adjacency[base + i][j] = 1;
                adjacency[base + j][i] = -1;
            }
    return true;
}

// Breadth first with a visited set: each system is reached once, first by the earliest path in
// order of node positions, so the chain has the fewest edges and the cost stays linear in the graph.
QList<int> KwoCalibInfoPrivate::findPath(
    QMap<QStringList, KwoMatrix>& store, const KwoStringArray& nodes, const KwoString& from, const KwoString& to)
{
    const int start = first(nodes, from), end = first(nodes, to), n = nodes.length();
    // Unknown names, an empty store and equal ends give the same empty list as a missing chain, so
    // a caller that must tell them apart has to check beforehand.
    if (store.isEmpty() || start < 0 || end < 0 || start == end)
        return {};
    QVector<QVector<int>> adjacency;
    CreateAdjacentMatrix(store, nodes, adjacency);
    // -1 marks the start, where the walk back from the end stops.
    std::vector<int> parent(static_cast<size_t>(n), -1);
    std::vector<bool> seen(static_cast<size_t>(n), false);
    std::deque<int> queue { start };
    seen[static_cast<size_t>(start)] = true;
    while (!queue.empty()) {
        const int u = queue.front();
        queue.pop_front();
        for (int j = 0; j < n; ++j) {
            // A -1 counts as an edge too, so a chain may run against the stored direction; the
            // returned list does not say at which steps it does.
            if (seen[static_cast<size_t>(j)] || adjacency[u][j] == 0)
                continue;
            // Marked on entering the queue, not on leaving it, so a node is queued once and keeps
            // the parent that found it first.
            seen[static_cast<size_t>(j)] = true;
            parent[static_cast<size_t>(j)] = u;
            if (j == end) {
                QList<int> path;
                // With the keys A-B and C-B, going from A to C walks 2, 1, 0 through the parents,
                // and prepending turns that into 0, 1, 2.
                for (int v = end; v >= 0; v = parent[static_cast<size_t>(v)])
                    path.prepend(v);
                return path;
            }
            queue.push_back(j);
        }
    }
    return {};
}

// The chain is found but not yet composed: the output matrix stays as it was.
int KwoCalibInfoPrivate::CalOrientMapPath(
    QMap<QStringList, KwoMatrix>& store, KwoStringArray nodes, KwoString from, KwoString to, KwoMatrix*)
{
    findPath(store, nodes, from, to);
    return 0;
}

bool KwoCalibInfoPrivate::CreateUnitMatrix(const KwoMatrix& shape, KwoMatrix& out)
{
    // Size and element type come from shape. A shape that is not square still gets its main
    // diagonal: 2 by 3 becomes 1 0 0, then 0 1 0.
    out.setMatrix(shape.rows(), shape.cols(), static_cast<KwoMatrix::KwoMatrixType>(shape.type()));
    for (int r = 0; r < shape.rows(); ++r)
        for (int c = 0; c < shape.cols(); ++c)
            out.replace(r, c, KwoNumber(r == c ? 1 : 0));
    return true;
}

void KwoCalibInfoPrivate::Matrix4ToMatrix(KwoMatrix4& source, KwoMatrix* out)
{
    if (out == nullptr)
        return;
    out->setMatrix(4, 4, KwoMatrix::F64);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out->replace(r, c, KwoNumber(source.value(r, c)));
}

bool KwoCalibInfoPrivate::MatrixToMatrix4(KwoMatrix& source, KwoMatrix4* out)
{
    // Other sizes are refused before out is touched.
    if (out == nullptr || source.rows() != 4 || source.cols() != 4)
        return false;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            KwoNumber n;
            // An element that cannot be selected becomes 0, and the call still returns true.
            if (!source.select(r, c, &n))
                n = KwoNumber(0);
            out->replace(r, c, n.toDouble());
        }
    return true;
}

void KwoCalibInfoPrivate::testaskpath(KwoMatrix& weights, int target)
{
    weights_ = weights;
    // One cleared mark per row. The lower bound of 0 keeps a negative row count from turning into
    // a huge size in the cast.
    visited_.assign(static_cast<size_t>(std::max(0, weights.rows())), 0);
    target_ = target;
}

// A weight of 0 or 99999 is no edge.
void KwoCalibInfoPrivate::askpath(int node, QMap<int, int>& path)
{
    if (path.size() > bestPath_.size())
        return;
    if (node == target_) {
        if (path.size() < bestPath_.size())
            bestPath_ = path;
        return;
    }
    for (int j = 0; j < static_cast<int>(visited_.size()); ++j) {
        KwoNumber w;
        const int weight = weights_.select(node, j, &w) ? w.toInt() : 0;
        if (weight == 0 || weight == 99999 || visited_[static_cast<size_t>(j)])
            continue;
        // The mark holds only while the search is below j; clearing it afterwards lets other
        // branches pass through j.
        visited_[static_cast<size_t>(j)] = 1;
        path[node] = j;
        askpath(j, path);
        visited_[static_cast<size_t>(j)] = 0;
    }
}

void PrintMatrix(const KwoMatrix& m, const char* name)
{
    qDebug().noquote() << QStringLiteral("Matrix info: name:%1, cols:%2, rows:%3")
                              .arg(QString::fromUtf8(name ? name : ""))
                              .arg(m.cols())
                              .arg(m.rows())
            + QLatin1Char('\n');
    for (int r = 0; r < m.rows(); ++r) {
        QStringList row;
        for (int c = 0; c < m.cols(); ++c) {
            KwoNumber n;
            m.select(r, c, &n);
            // The fixed width keeps the columns aligned as long as a number fits in 20 characters.
            row << QStringLiteral("%1").arg(n.toDouble(), 20, 'f', -1, QLatin1Char(' '));
        }
        qDebug().noquote() << row.join(QLatin1Char(',')) + QLatin1Char('\n');
    }
}

void PrintMatrixMap(QMap<QStringList, KwoMatrix>& store, const char*)
{
    qDebug().noquote() << QStringLiteral("Matrix Map info: Length:%1, cols:%2, rows:%3").arg(store.size())
            + QLatin1Char('\n');
    for (auto it = store.cbegin(); it != store.cend(); ++it) {
        qDebug() << "Key:" << it.key() << "\n";
        PrintMatrix(it.value(), "Value");
    }
}
