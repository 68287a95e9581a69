/*
 * Builds an editor window around a plain text box, loads a file into it through the ANSI codec and
 * writes it back with CRLF line ends. The constructor creates one set of actions that the toolbar
 * and menus share, and SetAllowEdit switches those that change the text or the file. SetFileName
 * has to run before a save, because it sets the path that is written. The window's stored state is
 * read at the end of construction and written in the destructor.
 */
#include "qmTextEditor.h"

#include "kvAnsiCodec.h"
#include "kvErrors.h"
#include "qmRegistry.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QToolBar>

QString SharedDialogKeyName(const QString &AFormName)
{
    // Only the last extension is dropped: Tool.v2.exe with form fTextEditor gives
    // \Tool.v2\fTextEditor.
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    return QLatin1Char('\\') + program + QLatin1Char('\\') + AFormName;
}

TfTextEditor::TfTextEditor(QWidget *AOwner)
    : QMainWindow(AOwner), FRegistry(std::make_unique<TqmRegistry>(QStringLiteral("Software\\Ekor\\Shared")))
{
    setObjectName(QStringLiteral("fTextEditor"));
    setWindowTitle(QStringLiteral("Text Editor"));
    setWindowFlag(Qt::Window);
    resize(640, 480);

    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    QFont font(QStringLiteral("Courier New"), 10);
    font.setStyleHint(QFont::TypeWriter);
    Memo->setFont(font);
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setCentralWidget(Memo);

    auto makeAction = [this](const char *name, const QString &text, const QKeySequence &key) {
        auto *a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        // Added to the window itself so that the shortcut does not depend on a toolbar or menu
        // holding the action.
        addAction(a);
        return a;
    };
    EditCut = makeAction("EditCut", QStringLiteral("Cu&t"), QKeySequence(QStringLiteral("Ctrl+X")));
    EditCopy = makeAction("EditCopy", QStringLiteral("&Copy"), QKeySequence(QStringLiteral("Ctrl+C")));
    EditPaste = makeAction("EditPaste", QStringLiteral("&Paste"), QKeySequence(QStringLiteral("Ctrl+V")));
    EditSelectAll = makeAction("EditSelectAll", QStringLiteral("Select &All"), QKeySequence(QStringLiteral("Ctrl+A")));
    EditUndo = makeAction("EditUndo", QStringLiteral("&Undo"), QKeySequence(QStringLiteral("Ctrl+Z")));
    EditDelete = makeAction("EditDelete", QStringLiteral("&Delete"), QKeySequence(QStringLiteral("Del")));
    aFileSave = makeAction("aFileSave", QStringLiteral("Save"), QKeySequence(QStringLiteral("Ctrl+S")));

    connect(EditCut, &QAction::triggered, Memo, &QPlainTextEdit::cut);
    connect(EditCopy, &QAction::triggered, Memo, &QPlainTextEdit::copy);
    connect(EditPaste, &QAction::triggered, Memo, &QPlainTextEdit::paste);
    connect(EditSelectAll, &QAction::triggered, Memo, &QPlainTextEdit::selectAll);
    connect(EditUndo, &QAction::triggered, Memo, &QPlainTextEdit::undo);
    // textCursor() returns a copy, but an edit through it changes the document itself. Without a
    // selection nothing is removed.
    connect(EditDelete, &QAction::triggered, Memo, [this] { Memo->textCursor().removeSelectedText(); });
    connect(aFileSave, &QAction::triggered, this, [this] { aFileSaveExecute(); });

    tbFile = addToolBar(QStringLiteral("File"));
    tbFile->setObjectName(QStringLiteral("tbFile"));
    tbFile->addAction(EditCut);
    tbFile->addAction(EditCopy);
    tbFile->addAction(EditPaste);
    tbFile->addAction(EditDelete);

    QMenu *file = menuBar()->addMenu(QStringLiteral("File"));
    file->addAction(aFileSave);
    // A second name for the same action, so both are enabled and disabled together.
    Save1 = aFileSave;
    QMenu *edit = menuBar()->addMenu(QStringLiteral("Edit"));
    edit->addAction(EditUndo);
    edit->addSeparator();
    edit->addAction(EditCut);
    edit->addAction(EditCopy);
    edit->addAction(EditPaste);
    edit->addAction(EditDelete);
    edit->addAction(EditSelectAll);

    // The key contains the object name, so setObjectName has to come first; SavePlacement builds
    // the same key from it.
    FRegistry->GetValue(SharedDialogKeyName(objectName()), this);
    // Runs last because it dereferences the memo and the actions created above.
    SetAllowEdit(true);
}

TfTextEditor::~TfTextEditor()
{
    // The registry object and the child widgets still exist in the destructor body; they are
    // destroyed after it.
    SavePlacement();
}

void TfTextEditor::SavePlacement()
{
    if (FPlacementSaved)
        return;
    FPlacementSaved = true;
    FRegistry->SetValue(SharedDialogKeyName(objectName()), this);
}

void TfTextEditor::closeEvent(QCloseEvent *AEvent)
{
    // Closing stores nothing here; the placement is written when the window is destroyed.
    QMainWindow::closeEvent(AEvent);
}

void TfTextEditor::SetFileName(const QString &AValue)
{
    // A failed open throws before any member changes, so the previous name, text and caption stay.
    QFile f(AValue);
    if (!f.open(QIODevice::ReadOnly))
        throw kv::EKvError(QStringLiteral("Cannot open file %1: %2").arg(AValue, f.errorString()));
    const QByteArray bytes = f.readAll();
    FFileName = AValue;
    Memo->setPlainText(kv::fromAnsi(bytes));
    setWindowTitle(AValue);
}

void TfTextEditor::SetAllowEdit(bool AValue)
{
    // Copy and Select All stay usable in read-only mode. A disabled action also ignores its
    // shortcut, so Ctrl+S does nothing then.
    FAllowEdit = AValue;
    Memo->setReadOnly(!AValue);
    for (QAction *a : {EditCut, EditPaste, EditDelete, EditUndo, aFileSave})
        a->setEnabled(AValue);
}

void TfTextEditor::aFileSaveExecute()
{
    // toPlainText() separates lines with a bare \n whatever line ends the file had, hence the
    // conversion.
    QString text = Memo->toPlainText();
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    if (!text.isEmpty())
        text += QStringLiteral("\r\n");
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // save leaves the old file intact.
    QSaveFile f(FFileName);
    const QByteArray bytes = kv::toAnsi(text);
    // The three steps run in this order and stop at the first failure; comparing sizes also
    // catches a short write.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw kv::EKvError(QStringLiteral("Cannot write file %1: %2").arg(FFileName, f.errorString()));
    Memo->document()->setModified(false);
}

void TfTextEditor::ShowModal()
{
    // Set before show(), since a change of modality has no effect on a window that is already
    // visible.
    setWindowModality(Qt::ApplicationModal);
    show();
    QEventLoop loop;
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    while (isVisible())
        loop.processEvents(QEventLoop::WaitForMoreEvents);
}
