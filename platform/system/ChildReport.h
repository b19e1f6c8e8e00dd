#pragma once

// How a child tells the process that started it whether its set-up went through, on a pipe
// whose writing end closes on exec: a 0 just before the exec, then the errno of a failed exec;
// or the errno of the set-up step that failed. A child that ends before saying anything failed.

namespace win::host {

// The child's side, safe between fork and exec.
void reportSetUpDone(int pipe) noexcept;
[[noreturn]] void reportFailureAndExit(int pipe, int error) noexcept;

// The parent's side: reads the report to the pipe's end; 0 when the program runs, else why
// it does not (ECHILD when the child said nothing or too little).
int readChildReport(int pipe);

} // namespace win::host
