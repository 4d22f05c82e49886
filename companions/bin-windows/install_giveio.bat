@rem The giveio driver is installed separately on Windows; nothing to do here.
@exit /b 0
