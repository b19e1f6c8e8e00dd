/*
 * Implements the registry hand-over between instances and the comma list stored in "File".
 * StartWith, while holding the values lock, tries the receiver lock without waiting. Getting it
 * makes this process the receiver until Leave; otherwise the document is appended to "File". The
 * receiver drains "File" with TakeFile.
 */
#include "HandOver.h"

#include "registry/zqRegistry.h"

namespace lumatro {

namespace {

// Named without a Global prefix, so processes of the same session share them.
constexpr const char* kValuesLock = "Lumatro.HandOver";
constexpr const char* kReceiverLock = "Lumatro.Receiver";

// Holds the values' lock for a read-and-write; a lock that cannot be had is waited for.
class ValuesHeld {
public:
    explicit ValuesHeld(win::HANDLE lock) : lock_(lock) {
        // WAIT_ABANDONED also grants ownership, so a lock left by a dead process is taken; with a
        // null handle nothing is held and the values are used unlocked.
        held_ = lock_ && win::WaitForSingleObject(lock_, win::INFINITE) != win::WAIT_FAILED;
    }
    ~ValuesHeld() {
        if (held_)
            win::ReleaseMutex(lock_);
    }

private:
    win::HANDLE lock_;
    bool held_ = false;
};

bool needsQuotes(const std::string& document) {
    return document.find(',') != std::string::npos || (!document.empty() && document[0] == '"');
}

} // namespace

// Example: value "a.doc" and document x,y.doc give a.doc,"x,y.doc"; a document "q is written as
// """q".
std::string AppendHandOver(const std::string& value, const std::string& document) {
    std::string piece = document;
    if (needsQuotes(document)) {
        piece = "\"";
        for (char c : document)
            piece += c == '"' ? std::string("\"\"") : std::string(1, c);
        piece += '"';
    }
    return value.empty() ? piece : value + "," + piece;
}

// Example: a,"x,y",b splits into a, x,y and b, while "ab"c,d splits into "ab"c and d because the
// quoted attempt is dropped. An empty value gives one empty piece, and a trailing comma gives an
// empty last piece.
std::vector<std::string> SplitHandOver(const std::string& value) {
    std::vector<std::string> pieces;
    std::size_t at = 0;
    for (;;) {
        if (at < value.size() && value[at] == '"') {
            // A quoted piece counts only when it closes right before a comma or the end.
            std::string piece;
            std::size_t i = at + 1;
            bool closed = false;
            while (i < value.size()) {
                if (value[i] == '"') {
                    if (i + 1 < value.size() && value[i + 1] == '"') {
                        piece += '"';
                        i += 2;
                        continue;
                    }
                    closed = true;
                    ++i;
                    break;
                }
                piece += value[i++];
            }
            if (closed && (i == value.size() || value[i] == ',')) {
                pieces.push_back(piece);
                if (i == value.size())
                    return pieces;
                at = i + 1;
                continue;
            }
        }
        const std::size_t comma = value.find(',', at);
        pieces.push_back(value.substr(at, comma - at));
        if (comma == std::string::npos)
            return pieces;
        at = comma + 1;
    }
}

HandOver::HandOver(win::zqRegistry& registry) : registry_(registry) {
    valuesLock_ = win::CreateMutexA(nullptr, win::FALSE, kValuesLock);
    // Opens the mutex that another process already made under the same name, if there is one.
    // Either handle may be null on failure, and a null receiver lock makes every StartWith append
    // and return false.
    receiverLock_ = win::CreateMutexA(nullptr, win::FALSE, kReceiverLock);
}

HandOver::~HandOver() {
    if (receiverLock_)
        win::CloseHandle(receiverLock_);
    if (valuesLock_)
        win::CloseHandle(valuesLock_);
}

bool HandOver::StartWith(const std::string& document) {
    ValuesHeld held(valuesLock_);
    // Whoever holds the receiver's lock is alive and polls "File", whatever "Run" says.
    const win::DWORD wait =
        receiverLock_ ? win::WaitForSingleObject(receiverLock_, 0) : win::WAIT_FAILED;
    if (wait == win::WAIT_OBJECT_0 || wait == win::WAIT_ABANDONED) {
        receiving_ = true;
        registry_.WriteValue("Run", "1", "");
        return true;
    }
    // Registry value names ignore case, so "FILE" reads the value written as "File".
    const std::string t = registry_.ReadValue("FILE", "");
    registry_.WriteValue("File", AppendHandOver(t, document), "");
    return false;
}

std::string HandOver::TakeFile() {
    // Reading and clearing happen under one hold, so a document appended by another start cannot
    // fall between them.
    ValuesHeld held(valuesLock_);
    const std::string s = registry_.ReadValue("File", "");
    registry_.WriteValue("File", "", "");
    return s;
}

void HandOver::Leave() {
    if (!receiving_)
        return;
    ValuesHeld held(valuesLock_);
    registry_.WriteValue("Run", "0", "");
    win::ReleaseMutex(receiverLock_);
    receiving_ = false;
}

} // namespace lumatro
