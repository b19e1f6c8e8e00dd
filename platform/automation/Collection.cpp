#include "automation/Collection.h"

namespace win::automation {

CollectionPtr Collection::create() {
    return std::make_shared<Collection>();
}

CollectionPtr Collection::fromStrings(const std::vector<std::string>& items) {
    auto collection = create();
    for (const auto& item : items)
        collection->Add(Variant(item));
    return collection;
}

CollectionPtr Collection::fromStrings(std::initializer_list<const char*> items) {
    auto collection = create();
    for (const char* item : items)
        collection->Add(Variant(item));
    return collection;
}

void Collection::Add(Variant item) {
    items_.push_back(std::move(item));
}

Variant Collection::Item(LONG index) const {
    if (index < 1 || index > Count())
        throw ComError(CTL_E_SUBSCRIPT_OUT_OF_RANGE, "Subscript out of range");
    return items_[static_cast<std::size_t>(index - 1)];
}

void Collection::Remove(LONG index) {
    if (index < 1 || index > Count())
        throw ComError(CTL_E_SUBSCRIPT_OUT_OF_RANGE, "Subscript out of range");
    items_.erase(items_.begin() + (index - 1));
}

std::vector<std::string> Collection::strings() const {
    std::vector<std::string> out;
    out.reserve(items_.size());
    for (const auto& item : items_)
        out.push_back(item.toString());
    return out;
}

} // namespace win::automation
