// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMessageBox>
#include <QStringList>
#include <QString>

class QWidget;

/** What a file dialog is asked to show; the filter is in "Text|*.ext|Text|*.ext" form. */
struct TFileDialogOptions {
    QString title;
    QString filter;
    QString defaultExt;
    QString initialPath; // directory, or a file whose directory is used and whose name is preset
};

/**
 * Every modal window the program opens goes through this seam, so tests can
 * answer dialogs without a window ever blocking.
 */
class TDialogs {
public:
    virtual ~TDialogs() = default;

    /**
     * Shows a modal message box and returns the button pressed. A defaultButton other than
     * NoButton is the safe answer: Return and Escape both give it.
     */
    virtual QMessageBox::StandardButton messageBox(QWidget* parent, const QString& text, const QString& caption,
        QMessageBox::Icon icon, QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
        = 0;

    /** Asks for an existing file to open; an empty result means the user cancelled. */
    virtual QString openFileName(QWidget* parent, const TFileDialogOptions& options) = 0;

    /** Asks for a file to save to; an empty result means the user cancelled. */
    virtual QString saveFileName(QWidget* parent, const TFileDialogOptions& options) = 0;

    /** Asks for one of items, current chosen at first; an empty result means the user cancelled. */
    virtual QString chooseItem(QWidget* parent, const QString& caption, const QString& label, const QStringList& items,
        const QString& current)
        = 0;
};

/**
 * The real dialogs, on screen: the platform's own file dialogs where it has
 * them. They list read-only files too: an image on a read-only medium is as
 * good to program from as any other.
 */
class TQtDialogs : public TDialogs {
public:
    QMessageBox::StandardButton messageBox(QWidget* parent, const QString& text, const QString& caption,
        QMessageBox::Icon icon, QMessageBox::StandardButtons buttons,
        QMessageBox::StandardButton defaultButton) override;
    QString openFileName(QWidget* parent, const TFileDialogOptions& options) override;
    QString saveFileName(QWidget* parent, const TFileDialogOptions& options) override;
    QString chooseItem(QWidget* parent, const QString& caption, const QString& label, const QStringList& items,
        const QString& current) override;
};

/**
 * Turns a "Text|pattern|Text|pattern" filter into Qt's "Text (pattern);;..." form.
 * Patterns separated by ";" become space separated.
 */
QString QtFileFilter(const QString& filter);
