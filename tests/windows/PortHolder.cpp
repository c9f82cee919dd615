// Holds a port open, without sharing, as a program that uses it does, until
// its standard input ends; prints "held" once it holds it. For the Windows
// programs' tests under Wine:
//   PortHolder.exe \\.\COMn
#include <windows.h>

#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: PortHolder.exe PORT\n");
        return 2;
    }
    HANDLE port = CreateFileA(argv[1], GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (port == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "PortHolder: %s cannot be opened (error %lu)\n", argv[1], GetLastError());
        return 1;
    }
    std::puts("held");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    CloseHandle(port);
    return 0;
}
