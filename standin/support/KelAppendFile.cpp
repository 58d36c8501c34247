#include "KelAppendFile.h"

#include "KelStandinControl.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kelstandin {

#ifdef _WIN32

namespace {

std::string lastError() {
    return "system error " + std::to_string(GetLastError());
}

}  // namespace

// Opened for appending only, so that the system puts each write at the end.
std::unique_ptr<AppendFile> AppendFile::open(const std::string& path, std::string& why) {
    Units units;
    if (!decodeUtf8(path, units)) {
        why = "its name is not valid UTF-8";
        return nullptr;
    }
    const std::wstring name(units.begin(), units.end());
    const HANDLE handle = CreateFileW(name.c_str(), FILE_APPEND_DATA,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        why = lastError();
        return nullptr;
    }
    return std::unique_ptr<AppendFile>(new AppendFile(handle));
}

AppendFile::~AppendFile() {
    CloseHandle(static_cast<HANDLE>(iHandle));
}

std::size_t AppendFile::write(const std::string& line, std::string& why) {
    DWORD written = 0;
    if (!WriteFile(static_cast<HANDLE>(iHandle), line.data(), static_cast<DWORD>(line.size()),
                   &written, nullptr))
        why = lastError();
    return written;
}

#else

namespace {

int descriptorOf(void* handle) {
    return static_cast<int>(reinterpret_cast<std::intptr_t>(handle));
}

// The process's standard output or error when the file just opened is the
// same file (/dev/stdout, /dev/fd/2, or another name of it), else -1: a
// record written through a descriptor of its own would land at that
// descriptor's offset, over what the process writes through its stream.
int standardStreamOf(int fd) {
    struct stat opened {};
    if (::fstat(fd, &opened) != 0)
        return -1;
    for (const int stream : {STDOUT_FILENO, STDERR_FILENO}) {
        struct stat standard {};
        if (::fstat(stream, &standard) == 0 && standard.st_dev == opened.st_dev &&
            standard.st_ino == opened.st_ino)
            return stream;
    }
    return -1;
}

// Records for a standard stream go through a copy of its descriptor, taken
// now: one description, one offset, in order with the process's own lines,
// whatever later becomes of the descriptor's number.
int throughStandardStream(int fd) {
    const int stream = standardStreamOf(fd);
    if (stream < 0)
        return fd;
    const int copy = ::fcntl(stream, F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        return fd;
    ::close(fd);
    return copy;
}

}  // namespace

// Opened with O_APPEND, so that the system puts each write at the end (the
// process's standard output or error excepted, written through its own
// descriptor), and without blocking: a FIFO without a reader, or one that is full, fails at
// once instead of holding up every call.
std::unique_ptr<AppendFile> AppendFile::open(const std::string& path, std::string& why) {
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        // Opened without blocking, a FIFO that nobody reads fails with ENXIO,
        // whose own text ("No such device or address") names nothing a user sees.
        why = errno == ENXIO ? "it is a FIFO with no reader" : std::strerror(errno);
        return nullptr;
    }
    return std::unique_ptr<AppendFile>(
        new AppendFile(reinterpret_cast<void*>(std::intptr_t(throughStandardStream(fd)))));
}

AppendFile::~AppendFile() {
    ::close(descriptorOf(iHandle));
}

std::size_t AppendFile::write(const std::string& line, std::string& why) {
    ssize_t written;
    do {
        written = ::write(descriptorOf(iHandle), line.data(), line.size());
    } while (written < 0 && errno == EINTR);
    if (written >= 0)
        return static_cast<std::size_t>(written);
    why = errno == EAGAIN || errno == EWOULDBLOCK ? "writing would block" : std::strerror(errno);
    return 0;
}

#endif

}  // namespace kelstandin
