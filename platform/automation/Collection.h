#pragma once

// The automation runtime's collection: an ordered list of values, positions from 1, passed by
// reference (a shared pointer). Every collection the programs hand out holds strings.
//
//   auto list = Collection::create();
//   list->Add("doc");
//   list->Item(1).toString();   // "doc"
//   list->Count();              // 1
//   list->Remove(1);
//
// Across processes a collection travels by value (an array of strings) and is rebuilt as a
// new collection on the other side.

#include "automation/Variant.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace win::automation {

// An index outside 1..Count (the runtime's "Subscript out of range").
inline constexpr HRESULT CTL_E_SUBSCRIPT_OUT_OF_RANGE = static_cast<HRESULT>(0x800A0009u);

class Collection {
public:
    static CollectionPtr create();
    static CollectionPtr fromStrings(const std::vector<std::string>& items);
    static CollectionPtr fromStrings(std::initializer_list<const char*> items);

    void Add(Variant item);
    // Throws ComError CTL_E_SUBSCRIPT_OUT_OF_RANGE for an index outside 1..Count().
    Variant Item(LONG index) const;
    LONG Count() const { return static_cast<LONG>(items_.size()); }
    void Remove(LONG index);
    void Clear() { items_.clear(); }

    // Every item converted to a string (DISP_E_TYPEMISMATCH for an item that cannot be).
    std::vector<std::string> strings() const;

private:
    std::vector<Variant> items_;
};

} // namespace win::automation
