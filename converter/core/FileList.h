#pragma once

// The object's list of documents to convert: ordered, positions from 1, duplicates and
// invalid entries allowed (a batch checks them when it starts).

#include <cstddef>
#include <string>
#include <vector>

namespace zintor {

class FileToConvert {
public:
    std::string FileSrc;
    // "" when the client gave none; the batch fills in the path it computes.
    std::string FileDst;
};

class FileList {
public:
    // A batch counts positions in 16 bits.
    static constexpr std::size_t kMaxEntries = 32767;

    std::size_t Count() const { return entries_.size(); }
    // position runs from 1 to Count().
    FileToConvert& Item(std::size_t position) { return entries_.at(position - 1); }
    const FileToConvert& Item(std::size_t position) const { return entries_.at(position - 1); }
    // Throws the automation error kErrListTooLong when the list is full.
    void Add(std::string src, std::string dst);
    void Clear() { entries_.clear(); }
    // Throws kErrListTooLong unless `more` further entries fit.
    void CheckRoomFor(std::size_t more) const;
    // Throws kErrListTooLong unless a list of `count` entries fits.
    static void CheckFits(std::size_t count) { FileList().CheckRoomFor(count); }

    const std::vector<FileToConvert>& entries() const { return entries_; }

private:
    std::vector<FileToConvert> entries_;
};

} // namespace zintor
