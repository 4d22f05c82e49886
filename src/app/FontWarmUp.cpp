// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/FontWarmUp.h"

#include <system_error>

#ifdef QELTA_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

TFontWarmUp::TFontWarmUp()
{
#ifdef QELTA_FONTCONFIG
    try {
        m_thread = std::thread([] { FcInit(); });
    } catch (const std::system_error&) {
        // No thread: Qt loads the configuration itself when it first needs it.
    }
#endif
}

TFontWarmUp::~TFontWarmUp() { finish(); }

void TFontWarmUp::finish()
{
    if (m_thread.joinable())
        m_thread.join();
}
