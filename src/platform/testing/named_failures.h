// Allocation failures asked for by name (TestFailAllocation), going away; private to the test
// library.
#pragma once

namespace platform {

// Forgets every failure asked for by name, and puts the C library's allocator back if they had
// replaced it.
void forgetNamedFailures();

} // namespace platform
