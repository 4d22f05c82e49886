@rem SPDX-License-Identifier: GPL-3.0-or-later
@echo off
rem Installs the giveio port driver, which avrdude needs for a parallel port
rem adapter on Windows: giveio.sys must lie beside this script, the system
rem must be one that can load it (32-bit Windows; 64-bit Windows loads no
rem unsigned 32-bit driver) and the script must run as administrator.
rem Otherwise it says in one line why it cannot. It never asks anything.
setlocal
set "arch=%PROCESSOR_ARCHITECTURE%"
if defined PROCESSOR_ARCHITEW6432 set "arch=%PROCESSOR_ARCHITEW6432%"
if /i not "%arch%"=="x86" (
    echo giveio not installed: 64-bit Windows cannot load the giveio driver; use a USBasp adapter instead.
    exit /b 1
)
if not exist "%~dp0giveio.sys" (
    echo giveio not installed: giveio.sys is not beside this script; use a USBasp adapter instead.
    exit /b 1
)
copy /y "%~dp0giveio.sys" "%SystemRoot%\System32\drivers\giveio.sys" >nul 2>&1
if errorlevel 1 (
    echo giveio not installed: giveio.sys could not be copied into %SystemRoot%\System32\drivers; run this script as administrator.
    exit /b 1
)
sc query giveio >nul 2>&1 || sc create giveio type= kernel start= auto binPath= System32\drivers\giveio.sys >nul 2>&1
sc start giveio >nul 2>&1
"%~dp0giveio_probe.exe"
if errorlevel 1 (
    echo giveio not installed: the giveio driver did not start.
    exit /b 1
)
echo giveio installed and running.
exit /b 0
