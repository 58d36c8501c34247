// What the support stand-in takes from its environment as it loads: the log
// filter (KEL_LOG_FILTER); and the loader of the configuration that the
// environment names, which runs at the first platform call.
#include "KelLogSink.h"
#include "KelNotices.h"
#include "KelRecords.h"

#include <cstdlib>
#include <mutex>

#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#endif

namespace {

// What KEL_LOG_FILTER gave, kept for the doctor; a value that is not an
// integer keeps the gate closed and says so once.
std::string& filterSetting() {
    static std::string setting;
    return setting;
}

KelLog::LogFilter filterFromEnvironment() {
    const char* text = std::getenv("KEL_LOG_FILTER");
    if (text == nullptr || *text == '\0')
        return static_cast<KelLog::LogFilter>(0);
    const std::string shown =
        "KEL_LOG_FILTER '" + kelstandin::shownText(text, kelstandin::kShownText) + "'";
    int level = 0;
    if (!kelstandin::parseInt32(text, level)) {
        filterSetting() = shown + " is not a 32-bit integer: level 0, the trace gate closed";
        kelstandin::sayAtFirstCall(kelstandin::Waiting::LogFilter, filterSetting());
        return static_cast<KelLog::LogFilter>(0);
    }
    filterSetting() = shown + ": level " + std::to_string(level);
    return static_cast<KelLog::LogFilter>(level);
}

}  // namespace

KelLog::LogFilter KelLog::iEffectiveLogFilter = filterFromEnvironment();

namespace kelstandin {

std::atomic<EnvironmentLoader> gEnvironmentLoader{nullptr};

void setEnvironmentLoader(EnvironmentLoader loader) {
    gEnvironmentLoader.store(loader, std::memory_order_release);
}

namespace {

// Recursive: the loader replaces the stores, which asks for it again.
std::recursive_mutex& loadingLock() {
    static std::recursive_mutex loading;
    return loading;
}

}  // namespace

void loadEnvironment() {
    static bool running = false;
    const std::lock_guard<std::recursive_mutex> lock(loadingLock());
    const EnvironmentLoader loader = gEnvironmentLoader.load();
    if (loader == nullptr || running)
        return;
    running = true;
    loader();
    gEnvironmentLoader.store(nullptr, std::memory_order_release);
}

void forgoEnvironmentConfig() {
    const std::lock_guard<std::recursive_mutex> lock(loadingLock());
    gEnvironmentLoader.store(nullptr, std::memory_order_release);
}

// The filter stays the plain static the platform declares, read by calls
// side by side with a change: both sides access it atomically (relaxed), as
// the compilers allow for a plain object.
void setLogFilter(int level) {
#if defined(_MSC_VER) && !defined(__clang__)
    __iso_volatile_store32(reinterpret_cast<volatile int*>(&KelLog::iEffectiveLogFilter), level);
#else
    __atomic_store_n(&KelLog::iEffectiveLogFilter, static_cast<KelLog::LogFilter>(level),
                     __ATOMIC_RELAXED);
#endif
}

int logFilter() {
#if defined(_MSC_VER) && !defined(__clang__)
    return __iso_volatile_load32(
        reinterpret_cast<const volatile int*>(&KelLog::iEffectiveLogFilter));
#else
    return static_cast<int>(__atomic_load_n(&KelLog::iEffectiveLogFilter, __ATOMIC_RELAXED));
#endif
}

std::string logFilterSetting() {
    return filterSetting();
}

}  // namespace kelstandin
