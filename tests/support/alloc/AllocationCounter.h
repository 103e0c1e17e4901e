// Counts every allocation made through operator new in the program that links
// AllocationCounter.cpp (it replaces the global operator new and delete). Used by the test and
// the benchmark that check that per-frame rebuilds allocate nothing.
#pragma once

// Allocations since the program started.
long allocationCount();
