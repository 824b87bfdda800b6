#pragma once
// The headings of a table, owned: clearing or destroying the array deletes
// them. A read outside the array answers null instead of another heading.

#include <memory>
#include <vector>

#include "draw/TableHeading.h"

class CColumnArray {
public:
    CColumnArray() = default;
    CColumnArray(const CColumnArray& other) { CopyFrom(other); }
    CColumnArray& operator=(const CColumnArray& other) {
        if (this != &other) CopyFrom(other);
        return *this;
    }

    int GetSize() const { return int(items_.size()); }
    bool IsEmpty() const { return items_.empty(); }
    // Null outside 0 .. GetSize() - 1.
    CTableHeading* GetAt(int index);
    const CTableHeading* GetAt(int index) const;
    // Appends a copy; returns its index.
    int Add(const CTableHeading& heading);
    void RemoveAt(int index);
    void RemoveAll() { items_.clear(); }

private:
    void CopyFrom(const CColumnArray& other);

    std::vector<std::unique_ptr<CTableHeading>> items_;
};
