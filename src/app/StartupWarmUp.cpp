// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/StartupWarmUp.h"

#include <QCoreApplication>
#include <QImageReader>

#include <system_error>

#ifdef QELTA_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace {

// Without a thread to spare, the GUI thread does the work itself when it first needs it.
template <typename Work>
std::thread StartThread(Work work)
{
    try {
        return std::thread(work);
    } catch (const std::system_error&) {
        return {};
    }
}

void Join(std::thread& thread)
{
    if (thread.joinable())
        thread.join();
}

} // namespace

TStartupWarmUp::TStartupWarmUp()
{
#ifdef QELTA_FONTCONFIG
    m_fonts = StartThread([] { FcInit(); });
#endif
}

TStartupWarmUp::~TStartupWarmUp()
{
    Join(m_fonts);
    Join(m_imagePlugins);
}

void TStartupWarmUp::finishFonts() { Join(m_fonts); }

void TStartupWarmUp::loadImagePlugins()
{
    // The picture Qt's Fusion style reads first (group box frames); asking whether it can be read
    // is what loads the plugins.
    m_imagePlugins = StartThread([] {
        QImageReader(QStringLiteral(":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png")).canRead();
    });
    // Done long before, but never still at work while the application object goes away.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [this] { Join(m_imagePlugins); });
}
