// SPDX-License-Identifier: GPL-3.0-or-later
// giveio_probe.exe: exit code 0 when the giveio port driver's device can be
// opened (the parallel port is then usable by avrdude), 1 otherwise. The
// port driver scripts in bin\ ask it; it prints nothing itself.
#include <windows.h>

int main()
{
    const HANDLE device = CreateFileA("\\\\.\\giveio", GENERIC_READ, 0, nullptr, OPEN_EXISTING,
        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (device == INVALID_HANDLE_VALUE)
        return 1;
    CloseHandle(device);
    return 0;
}
