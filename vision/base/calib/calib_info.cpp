// KwoCalibInfo: systems, the matrix store with its replacement rules, rotation centres and resolutions.
#include "variantdata/variantdata.h"
#include "visionbasics/kwo_calib_info.h"

namespace {

// The matrix store is keyed by QString, so system names pass through here before a key is built or
// compared.
QString q(const KwoString& s)
{
    return QString::fromUtf8(s.toUtf8().constData());
}

// Gives the position of the first match, or -1. The name lists run parallel to their types, texts
// or values, so this position is valid in each of the matching lists.
int find(const KwoStringArray& names, const KwoString& name)
{
    for (int i = 0; i < names.length(); ++i)
        if (names[i] == name)
            return i;
    return -1;
}

bool samePair(const QStringList& key, const QString& from, const QString& to)
{
    // A key is {from, to, third}, where the third part is either a calibration type as decimal
    // text or the name of a third system. Only the first two are compared, so entries of both
    // kinds match. The direction counts: A to B is not B to A.
    return key.size() >= 2 && key[0] == from && key[1] == to;
}

// The keys of 4 and 6 are replaced only by their own type.
bool ownTypeOnly(const QStringList& key)
{
    return key.size() > 2 && (key[2] == QLatin1String("4") || key[2] == QLatin1String("6"));
}

// Adding a known name only updates its type, which keeps names unique and both lists equally long.
// An empty name is ignored without notice.
void addSystem(KwoStringArray& names, KwoNumberArray& types, const KwoString& name, int type)
{
    if (name.isEmpty())
        return;
    const int at = find(names, name);
    if (at >= 0)
        types.replace(at, KwoNumber(type));
    else {
        names.push_back(name);
        types.push_back(KwoNumber(type));
    }
}

void deleteSystem(KwoStringArray& names, KwoNumberArray& types, const KwoString& name)
{
    const int at = find(names, name);
    names.removeAt(at);
    types.removeAt(at);
}

} // namespace

// Written out because the locks can't be copied; the new object starts with locks of its own.
KwoCalibInfoPrivate::KwoCalibInfoPrivate(const KwoCalibInfoPrivate& other)
    : imgNames_(other.imgNames_)
    , imgTypes_(other.imgTypes_)
    , worldNames_(other.worldNames_)
    , worldTypes_(other.worldTypes_)
    , store_(other.store_)
    , bestPath_(other.bestPath_)
    , weights_(other.weights_)
    , visited_(other.visited_)
    , target_(other.target_)
{
}

KwoCalibInfoPrivate& KwoCalibInfoPrivate::operator=(const KwoCalibInfoPrivate& other)
{
    if (this != &other) {
        imgNames_ = other.imgNames_;
        imgTypes_ = other.imgTypes_;
        worldNames_ = other.worldNames_;
        worldTypes_ = other.worldTypes_;
        store_ = other.store_;
        bestPath_ = other.bestPath_;
        weights_ = other.weights_;
        visited_ = other.visited_;
        target_ = other.target_;
    }
    return *this;
}

void KwoCalibInfoPrivate::addImgSystem(const KwoString& name, CoordSystemType type)
{
    // Only types 0 and 3 are accepted for an image system, and others are dropped silently.
    // addWorldSystem() has no such restriction.
    if (type == 0 || type == 3)
        addSystem(imgNames_, imgTypes_, name, type);
}
void KwoCalibInfoPrivate::deleteImgSystem(const KwoString& name)
{
    deleteSystem(imgNames_, imgTypes_, name);
}
void KwoCalibInfoPrivate::clearImgSystem()
{
    imgNames_.clear();
    imgTypes_.clear();
}
void KwoCalibInfoPrivate::addWorldSystem(const KwoString& name, CoordSystemType type)
{
    addSystem(worldNames_, worldTypes_, name, type);
}
void KwoCalibInfoPrivate::deleteWorldSystem(const KwoString& name)
{
    deleteSystem(worldNames_, worldTypes_, name);
}
void KwoCalibInfoPrivate::clearWorldSystem()
{
    worldNames_.clear();
    worldTypes_.clear();
}
// Getters of several lists fill those they are given a place for.
void KwoCalibInfoPrivate::getImgSystems(KwoStringArray* names, KwoNumberArray* types) const
{
    if (names != nullptr)
        *names = imgNames_;
    if (types != nullptr)
        *types = imgTypes_;
}
void KwoCalibInfoPrivate::getWorldSystems(KwoStringArray* names, KwoNumberArray* types) const
{
    if (names != nullptr)
        *names = worldNames_;
    if (types != nullptr)
        *types = worldTypes_;
}

// Image systems come first, then world systems. A name present in both lists is therefore found at
// its image entry.
KwoStringArray KwoCalibInfoPrivate::combinedSystems() const
{
    KwoStringArray all = imgNames_;
    all.push_back(worldNames_);
    return all;
}

// Rewrites the keys of stored matrices that link the old name with any other known system, in
// either direction. Renaming A to C turns (A, B, 1) into (C, B, 1) and (B, A, 1) into (B, C, 1),
// with the matrices unchanged.
void KwoCalibInfoPrivate::changeImgSystemName(const KwoString& oldName, const KwoString& newName)
{
    std::lock_guard lock(matrixLock_);
    KwoStringArray others = combinedSystems();
    others.removeAt(find(others, oldName));
    const QString from = q(oldName), to = q(newName);
    // The index says which part of the key gets the new name: 0 for the source, 1 for the target.
    const auto move = [&](const QString& a, const QString& b, int renamed) {
        // keys() returns a separate list, so entries can be taken out and inserted while the loop
        // runs over it.
        for (const QStringList& key : store_.keys())
            if (samePair(key, a, b)) {
                const KwoMatrix m = store_.take(key);
                QStringList moved = key;
                moved[renamed] = to;
                store_.insert(moved, m);
            }
    };
    for (int i = 0; i < others.length(); ++i) {
        move(from, q(others[i]), 0);
        move(q(others[i]), from, 1);
    }
}

// Refuses the matrix unless both systems were added before. Otherwise it stores it under the type,
// after removing what it replaces. With (A, B, 1) and (A, B, 4) stored, setting type 2 removes (A,
// B, 1) and leaves (A, B, 4) alone.
bool KwoCalibInfoPrivate::setMatrix(const KwoString& from, const KwoString& to, CalibType type, const KwoMatrix& m)
{
    const KwoStringArray systems = combinedSystems();
    if (find(systems, from) < 0 || find(systems, to) < 0)
        return false;
    std::lock_guard lock(matrixLock_);
    const QString f = q(from), t = q(to), typeText = QString::number(type);
    if (type == Type4 || type == Type6)
        store_.remove({ f, t, typeText });
    else {
        // The matrix this one replaces: the last of the pair, but never one kept for type 4 or 6.
        QStringList last;
        // The loop runs to the end without a break, so the last match in the store's order
        // remains. At most one entry is removed per call, and it may be one whose third part is a
        // system name.
        for (auto it = store_.keyBegin(); it != store_.keyEnd(); ++it)
            if (samePair(*it, f, t) && !ownTypeOnly(*it))
                last = *it;
        if (!last.isEmpty())
            store_.remove(last);
    }
    store_.insert({ f, t, typeText }, m);
    return true;
}

// Keyed by a third system instead of a type, and all three must be known. Unlike the typed
// overload, it removes no other entry of the pair.
bool KwoCalibInfoPrivate::setMatrix(
    const KwoString& from, const KwoString& to, const KwoString& third, const KwoMatrix& m)
{
    const KwoStringArray systems = combinedSystems();
    if (find(systems, from) < 0 || find(systems, to) < 0 || find(systems, third) < 0)
        return false;
    std::lock_guard lock(matrixLock_);
    store_.insert({ q(from), q(to), q(third) }, m);
    return true;
}

// Looks for a stored entry only and takes the first match in the store's order, whatever its third
// part. The caller's type is set to AnyType before the search, so it is overwritten even when
// nothing is found.
bool KwoCalibInfoPrivate::getMatrixTypeDirect(const KwoString& from, const KwoString& to, CalibType* type, KwoMatrix* m)
{
    if (type == nullptr || m == nullptr)
        return false;
    *type = AnyType;
    // getMatrix() and getMatrixType() call this while holding the same lock, so matrixLock_ has to
    // allow being locked again by its own thread.
    std::lock_guard lock(matrixLock_);
    const QString f = q(from), t = q(to);
    for (auto it = store_.cbegin(); it != store_.cend(); ++it)
        if (samePair(it.key(), f, t)) {
            *m = it.value();
            // A third part that isn't a number is a system name. The matrix is still returned,
            // with the type left at AnyType.
            bool ok = false;
            const int parsed = it.key().size() >= 3 ? it.key()[2].toInt(&ok, 10) : 0;
            if (ok)
                *type = static_cast<CalibType>(parsed);
            return true;
        }
    return false;
}

// True means that a stored entry matched: exactly the given type, or any entry of the pair for
// AnyType. Otherwise m is handed to CalOrientMapPath() along with all systems and the result stays
// false, so callers can tell a stored matrix from that case.
bool KwoCalibInfoPrivate::getMatrix(const KwoString& from, const KwoString& to, CalibType type, KwoMatrix* m)
{
    if (m == nullptr)
        return false;
    std::lock_guard lock(matrixLock_);
    if (type != AnyType) {
        const auto it = store_.constFind({ q(from), q(to), QString::number(type) });
        if (it != store_.cend()) {
            *m = it.value();
            return true;
        }
    } else {
        CalibType found = AnyType;
        if (getMatrixTypeDirect(from, to, &found, m))
            return true;
    }
    CalOrientMapPath(store_, combinedSystems(), from, to, m);
    return false;
}

// Exact lookup only. This overload doesn't turn to CalOrientMapPath(), and m stays untouched when
// the key is missing.
bool KwoCalibInfoPrivate::getMatrix(const KwoString& from, const KwoString& to, const KwoString& third, KwoMatrix* m)
{
    if (m == nullptr)
        return false;
    std::lock_guard lock(matrixLock_);
    const auto it = store_.constFind({ q(from), q(to), q(third) });
    if (it == store_.cend())
        return false;
    *m = it.value();
    return true;
}

// Works like getMatrix() with AnyType but also reports the type found. After a miss the type is
// AnyType.
bool KwoCalibInfoPrivate::getMatrixType(const KwoString& from, const KwoString& to, CalibType* type, KwoMatrix* m)
{
    if (type == nullptr || m == nullptr)
        return false;
    std::lock_guard lock(matrixLock_);
    if (getMatrixTypeDirect(from, to, type, m))
        return true;
    CalOrientMapPath(store_, combinedSystems(), from, to, m);
    return false;
}

void KwoCalibInfoPrivate::deleteMatrix(const KwoString& from, const KwoString& to, CalibType type)
{
    std::lock_guard lock(matrixLock_);
    const QString f = q(from), t = q(to);
    if (type != AnyType) {
        store_.remove({ f, t, QString::number(type) });
        return;
    }
    // For AnyType one entry goes per call, the last of the pair in the store's order. Types 4 and
    // 6 are not spared here, unlike in setMatrix(). Clearing a pair with several entries takes
    // several calls.
    QStringList last;
    for (auto it = store_.keyBegin(); it != store_.keyEnd(); ++it)
        if (samePair(*it, f, t))
            last = *it;
    if (!last.isEmpty())
        store_.remove(last);
}

void KwoCalibInfoPrivate::deleteMatrix(const KwoString& from, const KwoString& to, const KwoString& third)
{
    std::lock_guard lock(matrixLock_);
    store_.remove({ q(from), q(to), q(third) });
}

void KwoCalibInfoPrivate::clearMatrix()
{
    std::lock_guard lock(matrixLock_);
    store_.clear();
}

bool KwoCalibInfoPrivate::coordHasMatrix(const KwoString& name)
{
    // The keys are copied under the lock and searched after its release, so the answer describes
    // the store at the moment of copying.
    QList<QStringList> keys;
    {
        std::lock_guard lock(matrixLock_);
        keys = store_.keys();
    }
    const QString n = q(name);
    // A system counts as used when it is the source or the target of an entry. One that appears
    // only as the third part doesn't.
    for (const QStringList& key : keys)
        if ((key.size() > 0 && key[0] == n) || (key.size() > 1 && key[1] == n))
            return true;
    return false;
}

// Only variants of type 3 or 500 are accepted as a point; others return false and change nothing.
// The three centre lists share one index, so they are changed together under centreLock_. A known
// name has its text and point replaced.
bool KwoCalibInfoPrivate::addRotationCenter(const KwoString& name, const KwoString& text, const KwoVariant& point)
{
    if (point.variantType() != 3 && point.variantType() != 500)
        return false;
    std::lock_guard lock(centreLock_);
    const int at = find(centreNames_, name);
    if (at >= 0) {
        centreNames_.replace(at, name);
        centreTexts_.replace(at, text);
        centrePoints_.replace(at, point);
    } else {
        centreNames_.push_back(name);
        centreTexts_.push_back(text);
        centrePoints_.push_back(point);
    }
    return true;
}

void KwoCalibInfoPrivate::deleteRotationCenter(const KwoString& name)
{
    std::lock_guard lock(centreLock_);
    const int at = find(centreNames_, name);
    centreNames_.removeAt(at);
    centreTexts_.removeAt(at);
    centrePoints_.removeAt(at);
}

void KwoCalibInfoPrivate::clearRotationCenter()
{
    std::lock_guard lock(centreLock_);
    centreNames_.clear();
    centreTexts_.clear();
    centrePoints_.clear();
}

// All requested lists are copied under one lock, so their indexes match each other even when
// another thread adds or deletes centres.
void KwoCalibInfoPrivate::getRotationCenters(KwoStringArray* names, KwoStringArray* texts, KwoVariantArray* points)
{
    std::lock_guard lock(centreLock_);
    if (names != nullptr)
        *names = centreNames_;
    if (texts != nullptr)
        *texts = centreTexts_;
    if (points != nullptr)
        *points = centrePoints_;
}

int KwoCalibInfoPrivate::countRotationCenters()
{
    std::lock_guard lock(centreLock_);
    return centreNames_.length();
}

bool KwoCalibInfoPrivate::getRotationCenterByIndex(int index, KwoString* name, KwoString* text, KwoVariant* point)
{
    std::lock_guard lock(centreLock_);
    // The index is checked under the lock, because the count may have changed since the caller
    // asked countRotationCenters(). On failure none of the outputs is written.
    if (name == nullptr || text == nullptr || point == nullptr || index < 0 || index >= centreNames_.length())
        return false;
    *name = centreNames_[index];
    *text = centreTexts_[index];
    *point = centrePoints_[index];
    return true;
}

bool KwoCalibInfoPrivate::getRotationCenterByName(const KwoString& name, KwoString* text, KwoVariant* point)
{
    std::lock_guard lock(centreLock_);
    const int at = find(centreNames_, name);
    // Null outputs and an unknown name both give false, and neither output is written then.
    if (text == nullptr || point == nullptr || at < 0)
        return false;
    *text = centreTexts_[at];
    *point = centrePoints_[at];
    return true;
}

// A new name is appended to all three resolution lists, while a known one has its number and
// values overwritten in place. The shared index stays valid either way, and the result is true in
// both cases.
bool KwoCalibInfoPrivate::set3DCoordinateResolution(const KwoString& name, int value, KwoNumberArray& values)
{
    std::lock_guard lock(resolutionLock_);
    const int at = find(resolutionNames_, name);
    if (at < 0) {
        resolutionNames_.push_back(name);
        resolutionInts_.append(value);
        resolutionValues_.append(values);
    } else {
        resolutionInts_[at] = value;
        resolutionValues_[at] = values;
    }
    return true;
}

bool KwoCalibInfoPrivate::get3DCoordinateResolution(const KwoString& name, int* value, KwoNumberArray& values)
{
    std::lock_guard lock(resolutionLock_);
    const int at = find(resolutionNames_, name);
    // An unknown name or a null pointer gives false and leaves values as the caller passed it.
    if (value == nullptr || at < 0)
        return false;
    *value = resolutionInts_[at];
    values = resolutionValues_[at];
    return true;
}

KwoCalibInfo::KwoCalibInfo()
    : d_(std::make_unique<KwoCalibInfoPrivate>())
{
}

// Copies the private object rather than the pointer, so later changes to one object don't show in
// the other.
KwoCalibInfo::KwoCalibInfo(const KwoCalibInfo& other)
    : d_(std::make_unique<KwoCalibInfoPrivate>(*other.d_))
{
}

// Assigns into the existing private object, so d_ keeps its address. Self-assignment is caught by
// the private class.
KwoCalibInfo& KwoCalibInfo::operator=(const KwoCalibInfo& other)
{
    *d_ = *other.d_;
    return *this;
}

KwoCalibInfo::~KwoCalibInfo() = default;
