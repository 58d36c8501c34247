#include "KelHeldStandardError.h"

#include <cstdio>
#include <mutex>

#ifdef _WIN32
#include <io.h>
#define dup _dup
#define dup2 _dup2
#define close _close
#define fileno _fileno
#else
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace kelstandin {
namespace {

constexpr int kStandardError = 2;
constexpr std::size_t kMostKept = std::size_t(1) << 20;

struct Held {
    std::mutex mutex;
    std::FILE* file = nullptr;  // what is written meanwhile
    int saved = -1;             // the descriptor to give back
};

Held& held() {
    static Held state;
    return state;
}

// What was written meanwhile, up to its first megabyte.
std::string contentsOf(std::FILE* file) {
    std::string text(kMostKept, '\0');
    std::rewind(file);
    text.resize(std::fread(text.data(), 1, text.size(), file));
    return text;
}

// The saved descriptor and the file's own are the process's alone: a child
// started while standard error is held inherits standard error only. On
// Linux the file lives in memory, so that a full or missing temporary
// directory loses nothing written meanwhile. On Windows it is a temporary
// file, and both stay as _dup and tmpfile make them, inheritable.
#ifdef _WIN32
std::FILE* keptFile() {
    return std::tmpfile();
}
int savedStandardError() {
    return dup(kStandardError);
}
#else
std::FILE* keptFile() {
    const int fd = memfd_create("held standard error", MFD_CLOEXEC);
    if (fd < 0)
        return nullptr;
    std::FILE* file = fdopen(fd, "w+");
    if (file == nullptr)
        close(fd);
    return file;
}
int savedStandardError() {
    return fcntl(kStandardError, F_DUPFD_CLOEXEC, 0);
}
#endif

}  // namespace

bool holdStandardError() {
    Held& state = held();
    const std::lock_guard<std::mutex> lock(state.mutex);
    if (state.file != nullptr)
        return false;
    std::FILE* file = keptFile();
    if (file == nullptr)
        return false;
    std::fflush(stderr);
    const int saved = savedStandardError();
    if (saved < 0 || dup2(fileno(file), kStandardError) < 0) {
        if (saved >= 0)
            close(saved);
        std::fclose(file);
        return false;
    }
    state.file = file;
    state.saved = saved;
    return true;
}

std::string releaseStandardError() {
    Held& state = held();
    const std::lock_guard<std::mutex> lock(state.mutex);
    if (state.file == nullptr)
        return std::string();
    std::fflush(stderr);
    dup2(state.saved, kStandardError);
    close(state.saved);
    std::string text = contentsOf(state.file);
    std::fclose(state.file);
    state.file = nullptr;
    state.saved = -1;
    return text;
}

}  // namespace kelstandin
