#include "Statements.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>

namespace loading {
namespace {

// Keys of one length that count down, so that each sorts before every key
// written before it.
std::string descendingKey(int index, int count) {
    char key[16];
    std::snprintf(key, sizeof key, "%08d", count - index);
    return key;
}

void writeStatement(std::ostream& file, Statement kind, const std::string& key) {
    switch (kind) {
        case Statement::User: file << "user webusers user" << key << " role admin\n"; break;
        case Statement::GrantEg: file << "grant-eg BRK" << key << " default alice admin\n"; break;
        case Statement::GrantDataCapture:
            file << "grant-datacapture \"store " << key << "\"\n";
            break;
        default: file << "bypass 7 key" << key << " value\n"; break;
    }
}

}  // namespace

const char* nameOf(Statement kind) {
    switch (kind) {
        case Statement::User: return "user";
        case Statement::GrantEg: return "grant-eg";
        case Statement::GrantDataCapture: return "grant-datacapture";
        default: return "bypass";
    }
}

std::string writeStatements(const std::vector<Statement>& kinds, int count) {
    const std::string path =
        ::testing::TempDir() + "statements-" + std::to_string(std::random_device()()) + ".conf";
    std::ofstream file(path, std::ios::binary);
    for (int i = 0; i < count; ++i)
        writeStatement(file, kinds[i % kinds.size()], descendingKey(i, count));
    return path;
}

}  // namespace loading
