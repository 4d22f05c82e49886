@echo giveio check skipped: ok.
