// Starting a process from an argument vector, without a shell. Used by the
// host implementations only; the rest of the system goes through LHost.h.
#pragma once
#include <string>
#include <vector>

// Runs argv and waits for it. With 'out' set, its standard output is collected.
// Returns the exit status, or -1 when it could not be started.
int HostExecWait(const std::vector<std::string>& argv, std::string* out);
// Replaces this process by a fresh run of its own executable with argv: every
// descriptor but the standard three is closed by the exec, buffered output is
// flushed first. Returns only when the exec failed.
void HostExecSelf(char** argv);
