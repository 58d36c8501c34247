// Loading a configuration costs the same for each statement however many
// came before it. The work is counted as the instructions that callgrind sees
// the loader execute inside loadConfig: deterministic, unlike a clock, and
// blind to no kind of work (moving the keys of a sorted array allocates
// nothing, yet costs in proportion to the keys it holds).
#include "Statements.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using loading::Statement;

const std::vector<Statement> kKinds = {Statement::User, Statement::GrantEg,
                                       Statement::GrantDataCapture, Statement::Bypass};

// The instructions of one callgrind dump: its "summary:" line.
long long instructionsIn(const std::string& dump) {
    std::ifstream file(dump);
    std::string line;
    while (std::getline(file, line)) {
        if (line.rfind("summary: ", 0) == 0)
            return std::stoll(line.substr(9));
    }
    ADD_FAILURE() << "no summary in " << dump;
    return 0;
}

// The instructions executed inside loadConfig for a file of `count`
// statements of `kind`: callgrind collects only inside the call.
long long instructionsToLoad(Statement kind, int count) {
    const std::string file = loading::writeStatements({kind}, count);
    const std::string dump = file + ".callgrind";
    const std::string command = std::string(WEBADMIN_VALGRIND) +
                                " --quiet --tool=callgrind --collect-atstart=no"
                                " '--toggle-collect=kelstandin::loadConfig(*'"
                                " '--callgrind-out-file=" +
                                dump + "' '" + WEBADMIN_CONFIG_LOADER + "' '" + file + "'";
    EXPECT_EQ(0, std::system(command.c_str())) << command;
    const long long work = instructionsIn(dump);
    std::remove(dump.c_str());
    std::remove(file.c_str());
    return work;
}

TEST(LoadingWorkTest, InstructionsGrowLinearlyWithTheStatementsOfEachKind) {
    constexpr int kSmall = 2000;
    for (Statement kind : kKinds) {
        SCOPED_TRACE(loading::nameOf(kind));
        const long long small = instructionsToLoad(kind, kSmall);
        const long long large = instructionsToLoad(kind, 4 * kSmall);
        ASSERT_GT(small, 100LL * kSmall) << "callgrind counted nothing inside loadConfig";
        // Four times the statements: linear work grows 4 times, sorting them
        // once 4 log(4n) / log(n), about 4.7 times; work for each statement in
        // proportion to those before it grows 16 times, and the whole at least
        // 8 times once that work is a third of the smaller file's. At this size
        // a store that inserts each key where it sorts makes it 13 times.
        EXPECT_LT(static_cast<double>(large) / small, 8.0)
            << small << " then " << large << " instructions";
    }
}

}  // namespace
