#include "testsupport/ChildProcess.h"

#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace zq::test {

pid_t startChild(const std::function<int()>& body) {
    pid_t child = fork();
    if (child != 0)
        return child;
    int code = 2;
    try {
        code = body();
    } catch (...) {
    }
    _exit(code);
}

int waitChild(pid_t child, std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<int> runTogether(int count, const std::function<int(int)>& body,
                             std::chrono::milliseconds bound) {
    int start[2];
    if (pipe(start) != 0)
        return std::vector<int>(static_cast<std::size_t>(count), -1);
    std::vector<pid_t> children;
    for (int i = 0; i < count; ++i)
        children.push_back(startChild([&, i] {
            close(start[1]);
            char go;
            if (read(start[0], &go, 1) != 0) // the parent closing its end lets everyone go
                return 3;
            return body(i);
        }));
    close(start[0]);
    close(start[1]);
    std::vector<int> codes;
    for (pid_t child : children)
        codes.push_back(waitChild(child, bound));
    return codes;
}

int lostConcurrentWrites(int writers, int writes, const std::function<bool(int, int)>& write,
                         const std::function<bool(int, int)>& kept) {
    auto codes = runTogether(
        writers,
        [&](int writer) {
            for (int i = 0; i < writes; ++i)
                if (!write(writer, i))
                    return 1;
            return 0;
        },
        std::chrono::seconds(90));
    int lost = 0;
    for (int writer = 0; writer < writers; ++writer) {
        if (codes[static_cast<std::size_t>(writer)] != 0) {
            lost += writes;
            continue;
        }
        for (int i = 0; i < writes; ++i)
            lost += !kept(writer, i);
    }
    return lost;
}

} // namespace zq::test
