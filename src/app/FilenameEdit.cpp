// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/FilenameEdit.h"

#include "app/AppIcon.h"
#include "app/Dialogs.h"

#include <QAction>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QStyle>
#include <QUrl>

namespace {

// The open-folder picture Qt's own styles draw, taken straight from the images built into Qt
// Widgets: asking the style for it first searches the desktop's icon themes on the disk, which
// took a third of the program's start-up.
QIcon BrowseIcon(const QStyle* style)
{
    static const QIcon icon = [style] {
        QIcon builtIn;
        for (int size : { 16, 32 }) {
            const QPixmap picture = BuiltInPngPicture(
                QStringLiteral(":/qt-project.org/styles/commonstyle/images/diropen-%1.png").arg(size));
            if (!picture.isNull())
                builtIn.addPixmap(picture);
        }
        return builtIn.isNull() ? style->standardIcon(QStyle::SP_DirOpenIcon) : builtIn;
    }();
    return icon;
}

} // namespace

TFilenameEdit::TFilenameEdit(QWidget* parent)
    : QLineEdit(parent)
{
    setAcceptDrops(true);
    QAction* browseAction = addAction(BrowseIcon(style()), QLineEdit::TrailingPosition);
    browseAction->setObjectName(QStringLiteral("browse"));
    browseAction->setToolTip(tr("浏览 (Alt+Down)"));
    connect(browseAction, &QAction::triggered, this, &TFilenameEdit::browse);
}

void TFilenameEdit::browse()
{
    if (!m_dialogs)
        return;
    TFileDialogOptions options;
    options.title = m_title;
    options.filter = m_filter;
    options.defaultExt = m_defaultExt;
    options.initialPath = text();
    const QString chosen = m_dialogs->openFileName(this, options);
    if (!chosen.isEmpty())
        setText(QDir::toNativeSeparators(QFileInfo(chosen).absoluteFilePath()));
}

void TFilenameEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier)) {
        browse();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

static QString FirstDroppedFile(const QMimeData* mime)
{
    if (!mime || !mime->hasUrls())
        return {};
    const QList<QUrl> urls = mime->urls();
    for (const QUrl& url : urls) {
        if (url.isLocalFile())
            return url.toLocalFile();
    }
    return {};
}

void TFilenameEdit::dragEnterEvent(QDragEnterEvent* event)
{
    if (!FirstDroppedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        QLineEdit::dragEnterEvent(event);
}

void TFilenameEdit::dragMoveEvent(QDragMoveEvent* event)
{
    if (!FirstDroppedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        QLineEdit::dragMoveEvent(event);
}

bool TFilenameEdit::takeDroppedFile(const QMimeData* mime)
{
    const QString file = FirstDroppedFile(mime);
    if (file.isEmpty())
        return false;
    setText(QDir::toNativeSeparators(file));
    return true;
}

void TFilenameEdit::dropEvent(QDropEvent* event)
{
    if (takeDroppedFile(event->mimeData()))
        event->acceptProposedAction();
    else
        QLineEdit::dropEvent(event); // dropped text
}
