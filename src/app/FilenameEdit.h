// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLineEdit>

class QMimeData;
class TDialogs;

/**
 * A file-name edit with a browse button: typing, a file dropped on it, the
 * button or Alt+Down (which open the file dialog) all set the path. The edit
 * never puts quotes around the path.
 */
class TFilenameEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit TFilenameEdit(QWidget* parent = nullptr);

    /** The path as stored in the settings file; the same text as text(). */
    QString FileName() const { return text(); }
    void setFileName(const QString& fileName) { setText(fileName); }

    void setDialogTitle(const QString& title) { m_title = title; }
    void setFilter(const QString& filter) { m_filter = filter; }
    void setDefaultExt(const QString& ext) { m_defaultExt = ext; }
    QString dialogTitle() const { return m_title; }
    QString filter() const { return m_filter; }
    QString defaultExt() const { return m_defaultExt; }

    /** The seam the browse dialog goes through. */
    void setDialogs(TDialogs* dialogs) { m_dialogs = dialogs; }

    /** Opens the file dialog; OK puts the chosen file's full path into the edit. */
    void browse();

    /** Takes the first local file of a drop as the path; false when it holds none. */
    bool takeDroppedFile(const QMimeData* mime);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QString m_title;
    QString m_filter;
    QString m_defaultExt;
    TDialogs* m_dialogs = nullptr;
};
