@rem SPDX-License-Identifier: GPL-3.0-or-later
@echo off
rem Tells the program whether the parallel port can be used for programming.
rem avrdude reaches the port through the giveio driver; its one line says
rem "ok." only when giveio's device can really be opened (giveio_probe.exe
rem tries), and otherwise what is missing.
setlocal
if not exist "%~dp0giveio_probe.exe" (
    echo giveio cannot be checked: giveio_probe.exe is missing beside this script
    exit /b 1
)
"%~dp0giveio_probe.exe"
if errorlevel 1 (
    echo giveio driver not running: the parallel port cannot be used
    exit /b 1
)
echo giveio driver running: ok.
exit /b 0
