#pragma once

// Termination signals (SIGTERM, and the others a program names) delivered to the thread's
// message loop: the signal handler only writes the signal's number into a pipe that the loop
// watches, so that what the program does about it runs as an ordinary message, in whichever
// loop is running then (a call waiting for its reply included). The one place of the program
// that handles them: every part that cares asks here, so none silently takes them from another.
//
//   win::CatchTerminationSignals({SIGTERM});
//   win::TerminationWatch watch([](int signal) { ... wind down ... });
//
// A thread of the program's own that must act whatever the loop's thread is doing (stuck in a
// call, say) polls TerminationDescriptor() instead.

#include <csignal>
#include <functional>
#include <initializer_list>

namespace win {

// From now on the signals `which` names no longer end the process: each one that arrives calls the
// live watches. False when the pipe or a handler could not be set up. Call it on the loop's thread.
bool CatchTerminationSignals(std::initializer_list<int> which = {SIGTERM});

// True once a caught signal has reached the loop.
bool TerminationRequested();

// A descriptor that turns readable when a caught signal arrives and stays so, for poll() on a
// thread of the program's own (it must not be read); -1 before CatchTerminationSignals.
int TerminationDescriptor();

// While it lives, its handler is called on the loop's thread for every caught signal that
// reaches the loop, after the handlers of older watches. A handler may end any watch.
class TerminationWatch {
public:
    explicit TerminationWatch(std::function<void(int signal)> handler);
    ~TerminationWatch();
    TerminationWatch(const TerminationWatch&) = delete;
    TerminationWatch& operator=(const TerminationWatch&) = delete;

private:
    unsigned long id_;
};

} // namespace win
