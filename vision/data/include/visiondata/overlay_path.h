// ILyxOverlayPath and LyxOverlayPath: an ordered list of overlays built up by Add operations.
#pragma once

#include "visiondata/overlay.h"

#include <memory>
#include <vector>

namespace lyx_vision {

// The Add operations shared by the path record and its handle: each builds one overlay with the
// handle Gen of the same kind and appends a copy. Self provides addBuilt(gen).
template <class Self> class VISIONDATA1_EXPORT OverlayAdders {
public:
    void AddPoint(const LyxPoint& p)
    {
        // Capturing by reference is enough because add runs the lambda before this method returns;
        // an addBuilt that stored it would be left with dangling references.
        add([&](LyxOverlay& o) { o.GenPoint(p); });
    }
    void AddLine(const LyxPoint& p1, const LyxPoint& p2)
    {
        add([&](LyxOverlay& o) { o.GenLine(p1, p2); });
    }
    void AddArrowLine(const LyxPoint& p1, const LyxPoint& p2)
    {
        add([&](LyxOverlay& o) { o.GenArrowLine(p1, p2); });
    }
    void AddCircle(const LyxPoint& c, double r)
    {
        add([&](LyxOverlay& o) { o.GenCircle(c, r); });
    }
    void AddRect1(const LyxPoint& p1, const LyxPoint& p2)
    {
        add([&](LyxOverlay& o) { o.GenRect1(p1, p2); });
    }
    void AddRakeRect1(const LyxPoint& p1, const LyxPoint& p2, int dir, int n)
    {
        // Ends in the SetRect1 overload with dir and n: the arguments pass through the lambda, the
        // handle's Gen and its record before the copy is appended.
        add([&](LyxOverlay& o) { o.GenRakeRect1(p1, p2, dir, n); });
    }
    void AddEllipse(const LyxPoint& c, double a, double b, double angle)
    {
        add([&](LyxOverlay& o) { o.GenEllipse(c, a, b, angle); });
    }
    void AddArc(const LyxPoint& c, double r, double start, double extent)
    {
        add([&](LyxOverlay& o) { o.GenArc(c, r, start, extent); });
    }
    void AddPolygon(const LyxPointArray& points)
    {
        add([&](LyxOverlay& o) { o.GenPolygon(points); });
    }
    void AddPolyLine(const LyxPointArray& points)
    {
        add([&](LyxOverlay& o) { o.GenPolyLine(points); });
    }
    void AddIrregular(const LyxPointArray& points)
    {
        add([&](LyxOverlay& o) { o.GenIrregular(points); });
    }
    void AddTorus(const LyxPoint& c, double r1, double r2, double start, double extent)
    {
        add([&](LyxOverlay& o) { o.GenTorus(c, r1, r2, start, extent); });
    }
    void AddSpokeTorus(const LyxPoint& c, double r1, double r2, double start, double extent, int dir, int n)
    {
        add([&](LyxOverlay& o) { o.GenSpokeTorus(c, r1, r2, start, extent, dir, n); });
    }
    void AddRect2(const LyxPoint& c, double l1, double l2, double angle)
    {
        add([&](LyxOverlay& o) { o.GenRect2(c, l1, l2, angle); });
    }
    void AddRakeRect2(const LyxPoint& c, double l1, double l2, double angle, int dir, int n)
    {
        add([&](LyxOverlay& o) { o.GenRakeRect2(c, l1, l2, angle, dir, n); });
    }
    void AddText(const LyxPoint& pos, const char* text, const LyxFont& font)
    {
        add([&](LyxOverlay& o) { o.GenText(pos, text, font); });
    }
    void AddText(const LyxPoint& pos, const wchar_t* text, const LyxFont& font)
    {
        add([&](LyxOverlay& o) { o.GenText(pos, text, font); });
    }
    void AddImage(const LyxPoint& pos, const LyxImage& image)
    {
        // The pixels are cloned twice, once into the scratch overlay and once into the list
        // element, which matters for large images.
        add([&](LyxOverlay& o) { o.GenImage(pos, image); });
    }
    void AddRegion(const LyxRegion& region)
    {
        add([&](LyxOverlay& o) { o.GenRegion(region); });
    }

private:
    // The cast is valid only when Self derives from OverlayAdders<Self>. addBuilt has to be
    // accessible from this base, which is why both path classes declare it public.
    template <class Gen> void add(Gen&& gen) { static_cast<Self*>(this)->addBuilt(gen); }
};

} // namespace lyx_vision

class VISIONDATA1_EXPORT ILyxOverlayPath : public lyx_vision::OverlayAdders<ILyxOverlayPath> {
public:
    ILyxOverlayPath() = default;
    // Copies the list; the copy starts with a fresh scratch overlay.
    ILyxOverlayPath(const ILyxOverlayPath& other)
        : list_(other.list_)
    {
    }
    // Replaces the list and keeps this path's own scratch overlay.
    ILyxOverlayPath& operator=(const ILyxOverlayPath& other)
    {
        if (this != &other)
            list_ = other.list_;
        return *this;
    }
    ~ILyxOverlayPath() = default;

    int Length() const { return static_cast<int>(list_.size()); }
    // Both raise std::out_of_range outside 0..Length-1.
    LyxOverlay operator[](int i) const { return list_.at(index(i)); }
    // Refers to the element inside the vector, so edits reach the list, but a later Add, Insert,
    // Remove or Clear can invalidate the reference. The const overload returns a deep copy, whose
    // edits do not reach the list.
    LyxOverlay& operator[](int i) { return list_.at(index(i)); }
    // Inserts before i (i == Length appends); other indexes do nothing.
    void Insert(int i, const LyxOverlay& o);
    // Indexes outside the list do nothing.
    void Remove(int i);
    // Unlike in Insert, i == Length counts as outside: with three overlays, index 3 can be
    // inserted at but not replaced.
    void Replace(int i, const LyxOverlay& o);
    // A negative count raises std::length_error.
    void Reserve(int n);
    // Swapping with an empty temporary gives the storage back, which clear() would keep, so the
    // effect of an earlier Reserve is lost too. The scratch overlay is not touched.
    void Clear() { std::vector<LyxOverlay>().swap(list_); }
    void AddOverlay(const LyxOverlay& o) { list_.push_back(o); }
    // The count is taken first, so a path added to itself doubles.
    void AddPath(const ILyxOverlayPath& other);

    template <class Gen> void addBuilt(Gen&& gen)
    {
        // gen works on a reused overlay, so what it sets beyond the shape, such as a pen, carries
        // over to later adds.
        gen(scratch_);
        // Appends without looking at the kind: a shape refused by its setter still adds an
        // overlay, of kind None, and Length grows by one.
        list_.push_back(scratch_);
    }

private:
    // Maps a negative index to the largest size_t, which no list size reaches, so at() throws for
    // -1 just as it does for an index past the end.
    static size_t index(int i) { return i < 0 ? static_cast<size_t>(-1) : static_cast<size_t>(i); }

    LyxOverlay scratch_;
    std::vector<LyxOverlay> list_;
};

// Has its own instantiation of the adders: an Add on the handle reaches the handle's addBuilt,
// which passes gen on to the record. List and scratch overlay therefore exist once, in the record.
class VISIONDATA1_EXPORT LyxOverlayPath : public lyx_vision::OverlayAdders<LyxOverlayPath> {
public:
    LyxOverlayPath()
        : rec_(std::make_unique<ILyxOverlayPath>())
    {
    }
    LyxOverlayPath(const LyxOverlayPath& other)
        : rec_(std::make_unique<ILyxOverlayPath>(*other.rec_))
    {
    }
    // Assigns into the existing record instead of replacing the pointer, so references obtained
    // from Record() stay valid. Self-assignment is caught by the record's own operator.
    LyxOverlayPath& operator=(const LyxOverlayPath& other)
    {
        *rec_ = *other.rec_;
        return *this;
    }
    ~LyxOverlayPath() = default;

    int Length() const { return rec_->Length(); }
    // The cast selects the const overload, because get() yields a non-const pointer even in a
    // const method.
    LyxOverlay operator[](int i) const { return (*static_cast<const ILyxOverlayPath*>(rec_.get()))[i]; }
    LyxOverlay& operator[](int i) { return (*rec_)[i]; }
    void Insert(int i, const LyxOverlay& o) { rec_->Insert(i, o); }
    void Remove(int i) { rec_->Remove(i); }
    void Replace(int i, const LyxOverlay& o) { rec_->Replace(i, o); }
    void Reserve(int n) { rec_->Reserve(n); }
    void Clear() { rec_->Clear(); }
    void AddOverlay(const LyxOverlay& o) { rec_->AddOverlay(o); }
    // Passing the handle itself hands the record its own list, so three overlays become six.
    void AddPath(const LyxOverlayPath& other) { rec_->AddPath(*other.rec_); }

    template <class Gen> void addBuilt(Gen&& gen) { rec_->addBuilt(gen); }

    ILyxOverlayPath& Record() { return *rec_; }
    const ILyxOverlayPath& Record() const { return *rec_; }

private:
    // Stays non-null because each constructor creates a record and no move operations exist; the
    // forwarders depend on that.
    std::unique_ptr<ILyxOverlayPath> rec_;
};
