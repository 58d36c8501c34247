// Internal to the support stand-in: the file a record sink appends to. Each
// write puts one whole line at the end, so that several processes may share
// the file; opening never blocks (a FIFO without a reader fails at once).
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace kelstandin {

class AppendFile {
public:
    // Null, and why, when the file cannot be opened.
    static std::unique_ptr<AppendFile> open(const std::string& path, std::string& why);
    ~AppendFile();
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    // One write of the whole line: a second write could land after another
    // process's record and tear this one. The bytes written; 0, and why, when none.
    std::size_t write(const std::string& line, std::string& why);

private:
    explicit AppendFile(void* handle) : iHandle(handle) {}

    void* iHandle;  // a HANDLE on Windows, else the descriptor
};

}  // namespace kelstandin
