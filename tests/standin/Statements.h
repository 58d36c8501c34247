// Configuration files for the loading checks: statements of each kind, in the
// order that costs a store most if it inserts each key into a sorted array.
#pragma once

#include <string>
#include <vector>

namespace loading {

enum class Statement { User, GrantEg, GrantDataCapture, Bypass };

const char* nameOf(Statement kind);

// A file of `count` statements, the i-th of kind kinds[i % kinds.size()], in
// the test's temporary directory: other builds may run the same test at once.
std::string writeStatements(const std::vector<Statement>& kinds, int count);

}  // namespace loading
