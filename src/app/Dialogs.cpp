// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>

#include <algorithm>

QString QtFileFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString& text = parts[i];
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // Qt takes the patterns from the last parentheses of an entry; an entry
        // that is only patterns is shown as it is.
        if (text == parts[i + 1] || text == patterns)
            filters << patterns;
        else if (text.endsWith(QLatin1Char(')')) && text.contains(QLatin1Char('(')))
            filters << text.left(text.lastIndexOf(QLatin1Char('('))) + QLatin1Char('(') + patterns + QLatin1Char(')');
        else
            filters << text + QLatin1String(" (") + patterns + QLatin1Char(')');
    }
    return filters.join(QLatin1String(";;"));
}

namespace {

QString RunFileDialog(QWidget* parent, const TFileDialogOptions& options, QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(parent, options.title);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setNameFilter(QtFileFilter(options.filter));
    dialog.setDefaultSuffix(options.defaultExt);
    // Saving over an existing file is what the user picked; no second question.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);

    const QFileInfo initial(options.initialPath);
    if (!options.initialPath.isEmpty()) {
        if (initial.isDir()) {
            dialog.setDirectory(initial.absoluteFilePath());
        } else if (initial.absoluteDir().exists()) {
            dialog.setDirectory(initial.absolutePath());
            dialog.selectFile(initial.fileName());
        }
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
}

} // namespace

QMessageBox::StandardButton TQtDialogs::messageBox(QWidget* parent, const QString& text, const QString& caption,
    QMessageBox::Icon icon, QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, caption, text, buttons, parent);
    if (defaultButton != QMessageBox::NoButton) {
        box.setDefaultButton(defaultButton);
        box.setEscapeButton(defaultButton);
    }
    const int answer = box.exec();
    // Closing the box from its title bar answers like Escape.
    if (defaultButton != QMessageBox::NoButton && box.clickedButton() == nullptr)
        return defaultButton;
    return static_cast<QMessageBox::StandardButton>(answer);
}

QString TQtDialogs::openFileName(QWidget* parent, const TFileDialogOptions& options)
{
    return RunFileDialog(parent, options, QFileDialog::AcceptOpen);
}

QString TQtDialogs::saveFileName(QWidget* parent, const TFileDialogOptions& options)
{
    return RunFileDialog(parent, options, QFileDialog::AcceptSave);
}

QString TQtDialogs::chooseItem(
    QWidget* parent, const QString& caption, const QString& label, const QStringList& items, const QString& current)
{
    bool ok = false;
    const QString item
        = QInputDialog::getItem(parent, caption, label, items, std::max(0, int(items.indexOf(current))), false, &ok);
    return ok ? item : QString();
}
