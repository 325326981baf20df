#pragma once

// Keeps the cases of a benchmark, and the processes it starts for them, on
// one CPU. The CPUs of a shared or virtual machine need not run at one
// speed: without this, a side whose runs happened to land on slower CPUs
// than its peer's would look slower by that alone. Processes started
// before the call (a database server) keep all CPUs.

#include <sched.h>

#include <cstdio>

namespace benchcpu {

// Pins this process (and what it starts from now on) to the CPU it runs
// on; the CPU, or -1 when it could not.
inline int PinToCurrentCpu()
{
    const int cpu = sched_getcpu();
    if (cpu < 0)
        return -1;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    if (sched_setaffinity(0, sizeof set, &set) != 0)
        return -1;
    std::fprintf(stderr, "both sides of every case run on CPU %d\n", cpu);
    return cpu;
}

} // namespace benchcpu
