// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <thread>

// Loads the system's font configuration on a thread of its own while the program connects to the
// display. Reading fontconfig's configuration and caches is the largest single piece of work
// before the window can lay out its first caption, and it needs nothing from Qt; done beside the
// display connection, which mostly waits, it is off the start-up's path.
//
// finish() must come before the first font is used: fontconfig makes its configuration once, but
// two threads asking for it at the same moment would both build it. Without fontconfig (Windows,
// or a build without it) this does nothing.
class TFontWarmUp {
public:
    TFontWarmUp();
    ~TFontWarmUp();
    TFontWarmUp(const TFontWarmUp&) = delete;
    TFontWarmUp& operator=(const TFontWarmUp&) = delete;

    void finish();

private:
    std::thread m_thread;
};
