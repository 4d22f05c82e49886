#include "app/OutputConsole.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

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
    m_syncTimer.setInterval(SyncDelayMs);
    connect(&m_syncTimer, &QTimer::timeout, this, &TOutputConsole::flush);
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
        m_syncTimer.start();
}

void TOutputConsole::flush()
{
    m_syncTimer.stop();
    if (m_resetPending) {
        m_resetPending = false;
        setPlainText(m_lines.join(QLatin1Char('\n')));
        m_shownCount = m_lines.size();
        m_lastShownStale = false;
    } else if (m_lastShownStale || m_shownCount < m_lines.size()) {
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
            for (qsizetype i = m_shownCount; i < m_lines.size(); ++i) {
                if (i > 0)
                    added += QLatin1Char('\n');
                added += m_lines.at(i);
            }
            cursor.movePosition(QTextCursor::End);
            cursor.insertText(added);
            m_shownCount = m_lines.size();
        }
        cursor.endEditBlock();
    } else {
        return;
    }
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->maximum());
}
