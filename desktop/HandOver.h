#pragma once

// The single-instance hand-over through the registry values "Run" and "File" of the
// program's key. Every read-and-write of them runs under one lock shared by the user's
// processes, and the receiving instance holds a second lock for its whole life, so that a
// receiver that is gone (killed, crashed, stopped by a fatal start) is known as gone even
// while "Run" still says "1": the next start with a document becomes the receiver and takes
// what "File" holds. Nothing handed over is lost: a receiver that closes leaves "File" to the
// next one.

#include "system/Mutex.h"

#include <string>
#include <vector>

namespace win {
class zqRegistry;
}

namespace lumatro {

// "File" holds documents joined by ",". A document that holds a comma, or begins with a
// double quote, is written in double quotes with its own quotes doubled, so that it comes
// back whole; plain pieces are what other writers of the value write.
std::string AppendHandOver(const std::string& value, const std::string& document);
std::vector<std::string> SplitHandOver(const std::string& value);

class HandOver {
public:
    // registry: the program's registry object, its current key the program's.
    explicit HandOver(win::zqRegistry& registry);
    ~HandOver();
    HandOver(const HandOver&) = delete;
    HandOver& operator=(const HandOver&) = delete;

    // A start with a document. True: no receiver runs, this process is the receiver from now
    // on ("Run" is "1") and the document is its own. False: the document was appended to
    // "File" for the receiver that runs.
    bool StartWith(const std::string& document);
    // The receiver's tick: what "File" holds, which is then cleared.
    std::string TakeFile();
    // The receiver ends (its close, or a fatal start): "Run" becomes "0" and the lock is
    // released; what "File" holds stays there for the next receiver.
    void Leave();
    bool receiving() const { return receiving_; }

private:
    win::zqRegistry& registry_;
    win::HANDLE valuesLock_ = 0;
    win::HANDLE receiverLock_ = 0;
    bool receiving_ = false;
};

} // namespace lumatro
