// The configuration file's handle is not inheritable while it is read: a
// process that another thread creates with inherited handles meanwhile gets
// none of it. The configuration is a named pipe, so that the reader holds it
// open, waiting for its lines; its handle is found among the C runtime's
// descriptors, which the stand-ins share with this program.
#include "KelStandinControl.h"

#include <gtest/gtest.h>

#include <io.h>
#include <windows.h>

#include <set>
#include <string>
#include <thread>

namespace {

constexpr int kMostDescriptors = 256;

std::set<int> openDescriptors() {
    std::set<int> open;
    for (int fd = 0; fd < kMostDescriptors; ++fd)
        if (_get_osfhandle(fd) != -1)
            open.insert(fd);
    return open;
}

class Handle {
public:
    explicit Handle(HANDLE handle) : iHandle(handle) {}
    ~Handle() { close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    HANDLE get() const { return iHandle; }
    void close() {
        if (iHandle != INVALID_HANDLE_VALUE)
            CloseHandle(iHandle);
        iHandle = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE iHandle;
};

TEST(ConfigHandleTest, TheConfigurationFileIsNotInheritable) {
    const std::string pipe = "\\\\.\\pipe\\standin-config-" + std::to_string(GetCurrentProcessId());
    Handle server(CreateNamedPipeA(pipe.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT,
                                   1, 4096, 4096, 0, nullptr));
    ASSERT_NE(server.get(), INVALID_HANDLE_VALUE) << GetLastError();
    const std::set<int> before = openDescriptors();
    std::string error;
    bool loaded = false;
    std::thread reader([&] { loaded = kelstandin::loadConfig(pipe, &error); });
    const bool connected =
        ConnectNamedPipe(server.get(), nullptr) || GetLastError() == ERROR_PIPE_CONNECTED;
    EXPECT_TRUE(connected) << GetLastError();
    // The reader's descriptor is made after the pipe connects: wait until it is there.
    std::set<int> config;
    for (int tries = 0; connected && config.empty() && tries < 10000; ++tries) {
        for (const int fd : openDescriptors())
            if (before.count(fd) == 0)
                config.insert(fd);
        if (config.empty())
            Sleep(1);
    }
    EXPECT_EQ(config.size(), 1u) << "the configuration file";
    for (const int fd : config) {
        DWORD flags = 0;
        const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
        EXPECT_TRUE(GetHandleInformation(handle, &flags)) << GetLastError();
        EXPECT_EQ(flags & HANDLE_FLAG_INHERIT, 0u) << "a child inherits the configuration file";
    }
    const char text[] = "user webusers alice role admin\n";
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(server.get(), text, sizeof text - 1, &written, nullptr));
    // Closed, not disconnected: the reader still gets what was written, then the end.
    server.close();
    reader.join();
    EXPECT_TRUE(loaded) << error;
    kelstandin::clearUsers();
}

}  // namespace
