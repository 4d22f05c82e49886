// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/Dialogs.h"

#include <QQueue>
#include <QStringList>

#include <memory>

/**
 * Dialogs that never block: message boxes are recorded and answered with the
 * next queued answer, or else with their default button (the answer Return
 * gives) or OK; file dialogs answer with the next queued name (empty =
 * cancel) and record the options they were opened with.
 */
class TFakeDialogs : public TDialogs {
public:
    struct Message {
        QString text;
        QString caption;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton;
    };

    /** Shared state, so a test keeps a handle after the window takes ownership. */
    struct State {
        QList<Message> messages;
        QQueue<QMessageBox::StandardButton> messageAnswers;
        QQueue<QString> openAnswers;
        QQueue<QString> saveAnswers;
        QList<TFileDialogOptions> openRequests;
        QList<TFileDialogOptions> saveRequests;
        QQueue<QString> itemAnswers;
        QList<QStringList> itemRequests; // the items each choice offered
    };

    explicit TFakeDialogs(std::shared_ptr<State> state)
        : m_state(std::move(state))
    {
    }

    QMessageBox::StandardButton messageBox(QWidget*, const QString& text, const QString& caption,
        QMessageBox::Icon icon, QMessageBox::StandardButtons buttons,
        QMessageBox::StandardButton defaultButton) override
    {
        m_state->messages.append({ text, caption, icon, buttons, defaultButton });
        if (!m_state->messageAnswers.isEmpty())
            return m_state->messageAnswers.dequeue();
        return defaultButton != QMessageBox::NoButton ? defaultButton : QMessageBox::Ok;
    }

    QString openFileName(QWidget*, const TFileDialogOptions& options) override
    {
        m_state->openRequests.append(options);
        return m_state->openAnswers.isEmpty() ? QString() : m_state->openAnswers.dequeue();
    }

    QString saveFileName(QWidget*, const TFileDialogOptions& options) override
    {
        m_state->saveRequests.append(options);
        return m_state->saveAnswers.isEmpty() ? QString() : m_state->saveAnswers.dequeue();
    }

    QString chooseItem(QWidget*, const QString&, const QString&, const QStringList& items, const QString&) override
    {
        m_state->itemRequests.append(items);
        return m_state->itemAnswers.isEmpty() ? QString() : m_state->itemAnswers.dequeue();
    }

private:
    std::shared_ptr<State> m_state;
};
