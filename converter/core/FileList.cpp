#include "core/FileList.h"

#include "interface/ZintorCallErrors.h"
#include "machine/ComError.h"

namespace zintor {

void FileList::Add(std::string src, std::string dst) {
    CheckRoomFor(1);
    entries_.push_back(FileToConvert{std::move(src), std::move(dst)});
}

void FileList::CheckRoomFor(std::size_t more) const {
    if (more > kMaxEntries - entries_.size())
        throw win::ComError(kErrListTooLong, kErrListTooLongText);
}

} // namespace zintor
