// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <thread>

// Work the window needs before its first paint that does not need the GUI thread, done on threads
// of their own while that thread is busy:
// - fontconfig's configuration (the largest single piece of work before the first caption can be
//   laid out) while the program connects to the display, which mostly waits;
// - Qt's image plugins, once the application object exists, while the window is being built: the
//   first picture read without a known format (the style's group box frame, at the first paint) has Qt
//   load every image plugin installed, and Qt SVG and libjpeg with them, to ask each one.
//
// finishFonts() must come before the first font is used: fontconfig makes its configuration once,
// but two threads asking for it at the same moment would both build it. Without fontconfig
// (Windows, or a build without it) there is no font thread.
class TStartupWarmUp {
public:
    TStartupWarmUp();
    ~TStartupWarmUp();
    TStartupWarmUp(const TStartupWarmUp&) = delete;
    TStartupWarmUp& operator=(const TStartupWarmUp&) = delete;

    void finishFonts();
    /** After the application object is made; the thread is joined when the application is about to quit. */
    void loadImagePlugins();

private:
    std::thread m_fonts;
    std::thread m_imagePlugins;
};
