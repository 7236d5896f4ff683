#pragma once
// The count of the fault-injection builds' allocations, which fails the chosen one.

namespace test_allocation {

// Counts one allocation; true when it is the one that must fail.
bool fails_now();

} // namespace test_allocation
