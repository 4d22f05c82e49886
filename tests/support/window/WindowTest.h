// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/MainForm.h"
#include "support/AppFolder.h"
#include "support/window/FakeDialogs.h"

#include <QLatin1String>
#include <QObject>

#include <memory>

/**
 * What every window test starts from: a window over a throw-away application
 * folder, its modal dialogs answered by TFakeDialogs, whose record the test
 * reads through m_dialogs. Test classes derive from it.
 */
class TWindowTest : public QObject {
    Q_OBJECT

protected:
    /**
     * The window's control (or action) of that object name, which is the name the program
     * knows it by: Widget<QComboBox>(form, "cbMCU"). A name the window lacks ends the test run
     * at once, naming it, rather than leaving a null pointer to crash on later.
     */
    template <class W>
    static W* Widget(const TMainForm& form, const QString& name)
    {
        W* found = form.findChild<W*>(name);
        if (!found)
            qFatal("The window has no %s named \"%s\"", W::staticMetaObject.className(), qPrintable(name));
        return found;
    }
    template <class W>
    static W* Widget(const TMainForm& form, const char* name)
    {
        return Widget<W>(form, QLatin1String(name));
    }

    /** A new window over the folder; m_dialogs then records that window's dialogs. */
    std::unique_ptr<TMainForm> makeForm(const TAppFolder& folder);
    /** The same with explicit file places (an installed copy, say). */
    std::unique_ptr<TMainForm> makeForm(const TAppPaths& paths);

    /** Clears what the previous test told the fake avrdude (FAKE_AVRDUDE_*), so each test starts from its default. */
    static void resetFakeAvrdude();

    /**
     * Puts the real avrdude beside the built program into the folder's bin/
     * in place of the fake; false when the build has none.
     */
    static bool useRealAvrdude(const TAppFolder& folder);

    /**
     * Selects the device by name and runs the device-change handler, as a user's choice does;
     * the setup model then names its part.
     */
    static void chooseDevice(TMainForm& form, const QString& device);

    /** Waits (guarded against a hang) until the programmer process has ended and the console caught up. */
    static void waitForEnd(TMainForm& form);

    /** Waits (guarded against a hang) until the avrdude version probe has answered. */
    static void waitForVersionProbe(TMainForm& form);

    /**
     * The arguments of each fake avrdude run logged to the folder's avrdude.log
     * (FAKE_AVRDUDE_LOG), in order; the version probes ("-?"), programmer lists ("-c ?") and part lists left out.
     */
    static QList<QStringList> loggedRuns(const TAppFolder& folder);

    /** The console's lines, as the user reads them. */
    static QStringList consoleLines(const TMainForm& form);

    /** The four value labels, "low high ext lock". */
    static QString labels(const TMainForm& form);

    /** The four bytes the window's setup model holds, written as the labels write them. */
    static QString modelBytes(const TMainForm& form);

    std::shared_ptr<TFakeDialogs::State> m_dialogs;
};
