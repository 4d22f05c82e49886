// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <exception>

/**
 * An error raised by the program's own logic or by a platform call it wraps.
 *
 * Raising one ends the event handler it happens in; the window's central guard
 * (TMainForm) shows the message in the application's error box and the program
 * carries on.
 */
class QeltaError : public std::exception {
public:
    explicit QeltaError(QString message)
        : m_message(std::move(message))
        , m_utf8(m_message.toUtf8())
    {
    }

    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

/**
 * The text the error box shows for a message: a "." is appended when the last
 * character sorts after "." (so "Access denied" gains one, "Done." and "Failed!"
 * do not).
 */
QString ErrorBoxText(const QString& message);
