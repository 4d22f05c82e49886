#pragma once

#include "app/Dialogs.h"

#include <QQueue>
#include <QStringList>

#include <memory>

/**
 * Dialogs that never block: message boxes are recorded and answered with OK,
 * file dialogs answer with the next queued name (empty = cancel) and record
 * the options they were opened with.
 */
class TFakeDialogs : public TDialogs {
public:
    struct Message {
        QString text;
        QString caption;
        QMessageBox::Icon icon;
    };

    /** Shared state, so a test keeps a handle after the window takes ownership. */
    struct State {
        QList<Message> messages;
        QQueue<QString> openAnswers;
        QQueue<QString> saveAnswers;
        QList<TFileDialogOptions> openRequests;
        QList<TFileDialogOptions> saveRequests;
    };

    explicit TFakeDialogs(std::shared_ptr<State> state)
        : m_state(std::move(state))
    {
    }

    QMessageBox::StandardButton messageBox(QWidget*, const QString& text, const QString& caption,
        QMessageBox::Icon icon, QMessageBox::StandardButtons) override
    {
        m_state->messages.append({ text, caption, icon });
        return QMessageBox::Ok;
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

private:
    std::shared_ptr<State> m_state;
};
