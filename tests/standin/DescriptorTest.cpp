// What the stand-ins open for a caller is theirs alone: held standard error
// and the record sink's file are closed when given back, and a child process
// started meanwhile inherits neither, nor the configuration file being read.
// Held standard error keeps a megabyte.
#include "KelHeldStandardError.h"
#include "KelStandinControl.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <thread>

extern char** environ;

namespace {

constexpr std::size_t kMostKept = std::size_t(1) << 20;

std::set<int> openDescriptors() {
    std::set<int> open;
    DIR* const directory = opendir("/proc/self/fd");
    if (directory == nullptr) {
        ADD_FAILURE() << "cannot list /proc/self/fd";
        return open;
    }
    const int own = dirfd(directory);
    while (const dirent* entry = readdir(directory)) {
        const int fd = std::atoi(entry->d_name);
        if (entry->d_name[0] != '.' && fd != own)
            open.insert(fd);
    }
    closedir(directory);
    return open;
}

std::set<int> openedSince(const std::set<int>& before) {
    std::set<int> opened;
    for (const int fd : openDescriptors())
        if (before.count(fd) == 0)
            opened.insert(fd);
    return opened;
}

// The exit status of a shell that tells whether any of `descriptors` is open in it.
int childSeesAnyOf(const std::set<int>& descriptors) {
    std::string script = "for fd in";
    for (const int fd : descriptors)
        script += " " + std::to_string(fd);
    script += "; do [ -e /proc/self/fd/$fd ] && exit 1; done; exit 0";
    const char* const argv[] = {"/bin/sh", "-c", script.c_str(), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, "/bin/sh", nullptr, nullptr, const_cast<char* const*>(argv), environ) !=
        0)
        return -1;
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

TEST(DescriptorTest, HeldStandardErrorIsNeitherInheritedNorKept) {
    const std::set<int> before = openDescriptors();
    ASSERT_TRUE(kelstandin::holdStandardError());
    const std::set<int> held = openedSince(before);
    std::fputs("kept\n", stderr);
    EXPECT_EQ(held.size(), 2u) << "the saved descriptor and the file it is kept in";
    EXPECT_EQ(childSeesAnyOf(held), 0) << "a child inherits a descriptor of the held error";
    EXPECT_EQ(kelstandin::releaseStandardError(), "kept\n");
    EXPECT_EQ(openDescriptors(), before);
}

TEST(DescriptorTest, TheSinkFileIsNeitherInheritedNorKept) {
    char path[] = "/tmp/standin-sink-XXXXXX";
    const int made = mkstemp(path);
    ASSERT_GE(made, 0);
    close(made);
    const std::set<int> before = openDescriptors();
    kelstandin::setSink(kelstandin::Sink::File, path);
    const std::set<int> sink = openedSince(before);
    EXPECT_EQ(sink.size(), 1u) << "the sink's file";
    EXPECT_EQ(childSeesAnyOf(sink), 0) << "a child inherits the sink's file";
    kelstandin::setSink(kelstandin::Sink::Discard);
    EXPECT_EQ(openDescriptors(), before);
    std::remove(path);
}

// The configuration is a FIFO, so that the reader holds it open, waiting for
// its lines, while a child starts.
TEST(DescriptorTest, TheConfigurationFileIsNotInherited) {
    char directory[] = "/tmp/standin-config-XXXXXX";
    ASSERT_NE(mkdtemp(directory), nullptr);
    const std::string fifo = std::string(directory) + "/config";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
    const std::set<int> before = openDescriptors();
    std::string error;
    bool loaded = false;
    std::thread reader([&] { loaded = kelstandin::loadConfig(fifo, &error); });
    const int writer = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    std::set<int> config;
    // The reader's open returns after the writer's: wait until its descriptor is there.
    for (int tries = 0; writer >= 0 && config.empty() && tries < 10000; ++tries) {
        config = openedSince(before);
        config.erase(writer);
        if (config.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(config.size(), 1u) << "the configuration file";
    EXPECT_EQ(childSeesAnyOf(config), 0) << "a child inherits the configuration file";
    const char text[] = "user webusers alice role admin\n";
    EXPECT_EQ(write(writer, text, sizeof text - 1), static_cast<ssize_t>(sizeof text - 1));
    close(writer);
    reader.join();
    EXPECT_TRUE(loaded) << error;
    EXPECT_EQ(openDescriptors(), before);
    kelstandin::clearUsers();
    unlink(fifo.c_str());
    rmdir(directory);
}

// Standard error is written past the C library as well, as the JVM writes it.
TEST(DescriptorTest, HeldStandardErrorKeepsAMegabyteExactly) {
    for (const std::size_t written : {kMostKept - 1, kMostKept, kMostKept + 1, kMostKept + 4097}) {
        ASSERT_TRUE(kelstandin::holdStandardError());
        std::string text(written, 'x');
        for (std::size_t i = 0; i < written; i += 997)
            text[i] = static_cast<char>('a' + i % 26);
        ASSERT_EQ(write(2, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        const std::string kept = kelstandin::releaseStandardError();
        EXPECT_EQ(kept.size(), std::min(written, kMostKept)) << written << " bytes written";
        EXPECT_TRUE(kept == text.substr(0, kMostKept)) << written << " bytes written";
    }
}

}  // namespace
