// The ordered element lists of an operator's result settings: one enabled flag, seven list operations.
#pragma once

#include <QList>

// Indexed operations take 0 <= index < count only; appending is addElement's. Copies share the
// elements until either side changes (copy on write).
template <class Element> class KwoElementList {
public:
    explicit KwoElementList(bool enabled)
        : enabled_(enabled)
    {
    }
    void setEnabled(bool on) { enabled_ = on; }
    bool enabled() const { return enabled_; }
    void addElement(const Element& e) { list_.append(e); }
    bool insertElement(int i, const Element& e) { return in(i) && (list_.insert(i, e), true); }
    bool removeElement(int i) { return in(i) && (list_.removeAt(i), true); }
    bool replaceElement(int i, const Element& e) { return in(i) && (list_[i] = e, true); }
    bool getElement(int i, Element* out) const { return in(i) && (*out = list_.at(i), true); }
    void clearElements() { list_.clear(); }
    int countElements() const { return static_cast<int>(list_.size()); }

private:
    bool in(int i) const { return i >= 0 && i < countElements(); }
    bool enabled_;
    QList<Element> list_;
};
