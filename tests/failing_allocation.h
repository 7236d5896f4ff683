#pragma once
// The count of the fault-injection builds' allocations, which fails the chosen one.

namespace test_allocation {

// Counts one allocation; true when it is the one that must fail. Allocations made while the
// count is held are neither counted nor failed.
bool fails_now();

// Holds the count, or starts it from zero.
void hold_count();
void start_count();

} // namespace test_allocation
