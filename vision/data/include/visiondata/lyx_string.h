// LyxString and LyxStringArray: an owned narrow text and its array with lower-case, checked operations.
#pragma once

#include "visiondata/array_core.h"

#include <string>

class VISIONDATA1_EXPORT LyxString {
public:
    LyxString() = default;
    // The whole zero-terminated text; null gives the empty text. The count is not used.
    LyxString(const char* text, unsigned int = 0)
        : text_(text != nullptr ? text : "")
    {
    }
    LyxString(const LyxString&) = default;
    LyxString& operator=(const LyxString&) = default;
    LyxString& operator=(const char* text)
    {
        setStr(text);
        return *this;
    }
    LyxString& operator=(char c)
    {
        text_.assign(1, c);
        return *this;
    }
    ~LyxString() = default;

    bool operator==(const LyxString& o) const { return text_ == o.text_; }
    bool operator!=(const LyxString& o) const { return text_ != o.text_; }
    LyxString operator+(const LyxString& o) const { return LyxString((text_ + o.text_).c_str()); }
    LyxString& operator+=(const LyxString& o)
    {
        text_ += o.text_;
        return *this;
    }

    // A null text leaves the string as it was.
    void setStr(const char* text)
    {
        if (text != nullptr)
            text_ = text;
    }
    const char* getStr() const { return text_.c_str(); }
    unsigned int length() const { return static_cast<unsigned int>(text_.size()); }
    void clear() { text_.clear(); }

private:
    std::string text_;
};

// The array contract with lower-case names, unsigned indexes and results that report success.
class VISIONDATA1_EXPORT LyxStringArray : private lyx_vision::ArrayCore<LyxStringArray, LyxString> {
public:
    LyxStringArray() = default;
    explicit LyxStringArray(const LyxString& s) { push_back(s); }

    bool operator==(const LyxStringArray& o) const { return Items() == o.Items(); }
    bool operator!=(const LyxStringArray& o) const { return !(*this == o); }
    // Appends the other's strings and returns a copy of this array.
    LyxStringArray operator+=(const LyxStringArray& o)
    {
        push_back(o);
        return *this;
    }

    unsigned int length() const { return static_cast<unsigned int>(Length()); }
    void push_back(const LyxString& s) { Append(s); }
    void push_back(const LyxStringArray& o) { Append(o); }
    bool removeAt(unsigned int i)
    {
        return edit(i, [&] { Remove(static_cast<int>(i)); });
    }
    bool select(unsigned int i, LyxString* out) const
    {
        if (out == nullptr || i >= length())
            return false;
        Select(static_cast<int>(i), out);
        return true;
    }
    bool replace(unsigned int i, const LyxString& s)
    {
        return edit(i, [&] { Replace(static_cast<int>(i), s); });
    }
    // An index equal to the length does not append.
    bool insert(unsigned int i, const LyxString& s)
    {
        return edit(i, [&] { Insert(static_cast<int>(i), s); });
    }
    bool swap(unsigned int i, unsigned int j)
    {
        if (i >= length() || j >= length())
            return false;
        Swap(static_cast<int>(i), static_cast<int>(j));
        return true;
    }
    void clear() { Clear(); }
    void setSize(unsigned int n) { SetSize(static_cast<int>(n)); }
    LyxString operator[](int i) const { return ArrayCore::operator[](i); }
    LyxString& operator[](int i) { return ArrayCore::operator[](i); }

private:
    friend class lyx_vision::ArrayCore<LyxStringArray, LyxString>;
    template <class F> bool edit(unsigned int i, F&& f)
    {
        if (i >= length())
            return false;
        f();
        return true;
    }
};
