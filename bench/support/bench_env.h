#pragma once
// The database the benchmarks run against: the test server started by scripts/bench.

#include <QString>

namespace bench {

inline QString env(const char* nom) { return qEnvironmentVariable(nom); }

}  // namespace bench
