// Scratch results: features sorted by key, groups of features, layers of groups and layer arrays.
#pragma once

#include "visiondata/var.h"

#include <cstdint>
#include <vector>

// Three 8-byte words; the third begins with the sort key. Carried bit for bit.
struct VISIONDATA1_EXPORT LyxScratchFeature {
    double first = 0;
    double second = 0;
    int32_t key = 0;
    int32_t extra = 0;
};

// The parameter set a layer was made with; never interpreted here.
struct VISIONDATA1_EXPORT LyxScratchPrecessing {
    int32_t mode = 0;
    float scale = 9.0f;
    int32_t values[4] = { 0, 255, 0, 0 };
};

// Orders features by ascending key.
VISIONDATA1_EXPORT bool SelfCompare(const LyxScratchFeature& a, const LyxScratchFeature& b);

// Indexes outside the list make Insert and Remove do nothing and operator[] raise std::out_of_range.
class VISIONDATA1_EXPORT LyxScratchGroup {
public:
    LyxScratchGroup() = default;
    explicit LyxScratchGroup(const LyxVar& label)
        : label_(label)
    {
    }

    int GetFeatureNum() const { return static_cast<int>(features_.size()); }
    const LyxScratchFeature& operator[](int i) const { return features_.at(static_cast<size_t>(i)); }
    LyxScratchFeature& operator[](int i) { return features_.at(static_cast<size_t>(i)); }
    void Clear() { std::vector<LyxScratchFeature>().swap(features_); }
    void Append(LyxScratchFeature f) { features_.push_back(f); }
    // i == GetFeatureNum appends.
    void Insert(int i, LyxScratchFeature f);
    void Remove(int i);
    // Unstable: equal keys may end up in any order.
    void Sort();

    const LyxVar& Label() const { return label_; }

private:
    LyxVar label_;
    std::vector<LyxScratchFeature> features_;
};

class VISIONDATA1_EXPORT LyxScratchLayer {
public:
    LyxScratchLayer() = default;
    explicit LyxScratchLayer(const LyxScratchPrecessing& params)
        : params_(params)
    {
    }

    int GetGroupNum() const { return static_cast<int>(groups_.size()); }
    const LyxScratchGroup& operator[](int i) const { return groups_.at(static_cast<size_t>(i)); }
    // Clamps the index into the groups; a layer without groups raises std::out_of_range.
    LyxScratchGroup& operator[](int i);
    // Keeps the storage for reuse.
    void Clear() { groups_.clear(); }
    void Append(const LyxScratchGroup& g) { groups_.push_back(g); }
    void Insert(int i, const LyxScratchGroup& g);
    void Remove(int i);

    const LyxScratchPrecessing& Params() const { return params_; }

private:
    LyxScratchPrecessing params_;
    std::vector<LyxScratchGroup> groups_;
};

class VISIONDATA1_EXPORT LyxScratchLayerArray {
public:
    int GetLayerNum() const { return static_cast<int>(layers_.size()); }
    LyxScratchLayer& operator[](int i) { return layers_.at(static_cast<size_t>(i)); }
    const LyxScratchLayer& operator[](int i) const { return layers_.at(static_cast<size_t>(i)); }
    void Append(const LyxScratchLayer& l) { layers_.push_back(l); }
    void Insert(int i, const LyxScratchLayer& l);
    void Remove(int i);
    void Clear() { layers_.clear(); }

private:
    std::vector<LyxScratchLayer> layers_;
};
