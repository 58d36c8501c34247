/* Loads a DLL as the JVM does (LoadLibrary, then GetProcAddress for each
   native method by its JNI name) and says what it found; exit code 0 when
   every method was found.
   Usage: LoadExports DLL */
#include <windows.h>

#include <stdio.h>

static const char* const kNativeMethods[] = {
    "Java_com_tevo_broker_config_webadmin_WebAdminBrokerProxy_getWebUserRole",
    "Java_com_tevo_broker_config_webadmin_WebAdminBrokerProxy__1isBrokerEGReadAuthorized",
    "Java_com_tevo_broker_config_webadmin_WebAdminBrokerProxy__1isDataCaptureReadAuthorized",
    "Java_com_tevo_broker_config_webadmin_WebAdminBrokerProxy__1processWebByPassRequest",
};

int main(int argc, char** argv) {
    if (argc != 2) {
        fputs("usage: LoadExports DLL\n", stderr);
        return 2;
    }
    HMODULE const library = LoadLibraryA(argv[1]);
    if (library == NULL) {
        fprintf(stderr, "LoadExports: %s does not load (error %lu)\n", argv[1], GetLastError());
        return 1;
    }
    int missing = 0;
    for (size_t i = 0; i < sizeof kNativeMethods / sizeof kNativeMethods[0]; ++i) {
        int const found = GetProcAddress(library, kNativeMethods[i]) != NULL;
        printf("%s %s\n", found ? "found" : "MISSING", kNativeMethods[i]);
        missing += !found;
    }
    FreeLibrary(library);
    return missing == 0 ? 0 : 1;
}
