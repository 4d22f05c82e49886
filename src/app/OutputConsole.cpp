#include "app/OutputConsole.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <limits>

TOutputConsole::TOutputConsole(QWidget* parent)
    : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    m_syncTimer.setSingleShot(true);
    connect(&m_syncTimer, &QTimer::timeout, this, &TOutputConsole::syncStep);
}

void TOutputConsole::addLine(const QString& text, bool clear)
{
    if (clear) {
        m_lines.clear();
        m_shownCount = 0;
        m_lastShownStale = false;
        m_resetPending = true;
    }
    m_lines.append(text);
    scheduleSync();
}

void TOutputConsole::replaceLastLine(const QString& text)
{
    if (m_lines.isEmpty()) {
        addLine(text, false);
        return;
    }
    m_lines.last() = text;
    if (m_shownCount == m_lines.size())
        m_lastShownStale = true;
    scheduleSync();
}

void TOutputConsole::scheduleSync()
{
    if (!m_syncTimer.isActive())
        m_syncTimer.start(SyncDelayMs);
}

bool TOutputConsole::isSynced() const { return !m_resetPending && !m_lastShownStale && m_shownCount == m_lines.size(); }

void TOutputConsole::flush()
{
    m_syncTimer.stop();
    sync(std::numeric_limits<qsizetype>::max());
}

void TOutputConsole::syncStep()
{
    sync(SyncStepChars);
    if (!isSynced())
        m_syncTimer.start(0);
}

// Edits the document towards lines(), adding lines of at most about maxChars characters.
void TOutputConsole::sync(qsizetype maxChars)
{
    if (isSynced())
        return;
    if (m_resetPending) {
        m_resetPending = false;
        clear();
    }

    QTextCursor cursor(document());
    cursor.beginEditBlock();
    if (m_lastShownStale) {
        cursor.movePosition(QTextCursor::End);
        cursor.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
        cursor.insertText(m_lines.at(m_shownCount - 1));
        m_lastShownStale = false;
    }
    if (m_shownCount < m_lines.size()) {
        QString added;
        qsizetype i = m_shownCount;
        do {
            if (i > 0)
                added += QLatin1Char('\n');
            added += m_lines.at(i++);
        } while (i < m_lines.size() && added.size() < maxChars);
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(added);
        m_shownCount = i;
    }
    cursor.endEditBlock();

    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->maximum());
}
