// Growable arrays of the host's utility library: TDWordArray (32-bit values)
// and TPtrArray (pointers, not owned: the owner deletes what they point to).
// Out-of-range reads give 0 (or null) and out-of-range writes do nothing.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

template <typename T>
class TGrowArray {
public:
    int GetSize() const { return static_cast<int>(items_.size()); }
    int GetCount() const { return GetSize(); }
    bool IsEmpty() const { return items_.empty(); }

    // Appends and returns the new element's index.
    int Add(T value) {
        items_.push_back(value);
        return GetSize() - 1;
    }
    T GetAt(int index) const { return Valid(index) ? items_[static_cast<size_t>(index)] : T{}; }
    T operator[](int index) const { return GetAt(index); }
    void SetAt(int index, T value) {
        if (Valid(index)) items_[static_cast<size_t>(index)] = value;
    }
    // Inserts before `index` (at the end when index == size).
    void InsertAt(int index, T value) {
        if (index < 0 || index > GetSize()) return;
        items_.push_back(value);
        for (size_t i = items_.size() - 1; i > static_cast<size_t>(index); --i) items_[i] = items_[i - 1];
        items_[static_cast<size_t>(index)] = value;
    }
    void RemoveAt(int index) {
        if (Valid(index)) items_.erase(items_.begin() + index);
    }
    void RemoveAll() { items_.clear(); }
    // Index of the first element equal to value, -1 when none.
    int Find(T value) const {
        for (size_t i = 0; i < items_.size(); ++i)
            if (items_[i] == value) return static_cast<int>(i);
        return -1;
    }

private:
    bool Valid(int index) const { return index >= 0 && static_cast<size_t>(index) < items_.size(); }
    std::vector<T> items_;
};

class TDWordArray : public TGrowArray<uint32_t> {};
class TPtrArray : public TGrowArray<void*> {};
