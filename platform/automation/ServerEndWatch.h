#pragma once

// A client's word that the process serving one of its objects has ended (it stopped, it
// crashed, or a call bound ended it), told by the bus when that process leaves it: a client
// that waits for the server's events learns that none will come.
//
//   ServerEndWatch watch(converter, [this] { ... no batch will end: idle again ... });
//
// Nothing is ever told for an object of this process.

#include "automation/Dispatch.h"

#include <functional>
#include <memory>

namespace win::automation {

class ServerEndWatch {
public:
    // `ended` is called once, on the thread's message loop, while the watch lives (also when
    // the server had ended before the watch began); it may end the watch.
    ServerEndWatch(const DispatchPtr& object, std::function<void()> ended);
    ~ServerEndWatch();
    ServerEndWatch(const ServerEndWatch&) = delete;
    ServerEndWatch& operator=(const ServerEndWatch&) = delete;

private:
    struct State;
    static void tellLater(const std::weak_ptr<State>& weak);
    std::shared_ptr<State> state_;
};

} // namespace win::automation
