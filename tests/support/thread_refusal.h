// Making threads impossible for a process, as if the system had none left to give. Works for
// root too, unlike RLIMIT_NPROC (root is exempt), and under the sanitizers, unlike RLIMIT_AS
// (their shadow memory needs terabytes of address space): a seccomp filter fails every clone
// that would make a thread with EAGAIN, which is what the C library reports when the system
// is out of threads. New processes are still allowed, and the filter is inherited across
// fork and exec; nothing takes it away again.
#pragma once

// Installs the filter on the calling thread and on all it starts from now on, threads,
// processes and the programs they run; call it while the process has no other thread, so
// that none escapes it. False when this system cannot filter (no seccomp, or an
// architecture not known here).
bool refuseThreads();

// Whether refuseThreads() works here, found out in a child process. Any thread.
bool threadsCanBeRefused();
