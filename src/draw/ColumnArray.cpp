/*
 * Holds each heading in its own heap object, so pointers from GetAt survive a later Add even when
 * the vector reallocates.
 */
#include "draw/ColumnArray.h"

CTableHeading* CColumnArray::GetAt(int index) {
    return index >= 0 && index < GetSize() ? items_[std::size_t(index)].get() : nullptr;
}

const CTableHeading* CColumnArray::GetAt(int index) const {
    return index >= 0 && index < GetSize() ? items_[std::size_t(index)].get() : nullptr;
}

int CColumnArray::Add(const CTableHeading& heading) {
    items_.push_back(std::make_unique<CTableHeading>(heading));
    return GetSize() - 1;
}

void CColumnArray::RemoveAt(int index) {
    if (index >= 0 && index < GetSize()) items_.erase(items_.begin() + index);
}

// Clears before it copies, so copying an array onto itself would empty it; operator= tests for
// that first.
void CColumnArray::CopyFrom(const CColumnArray& other) {
    items_.clear();
    for (const auto& item : other.items_) Add(*item);
}
