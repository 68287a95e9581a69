#pragma once
// Helpers for controls, actions and message boxes (widget code only; model
// code asks the user through AskUser, kvUserQuestion.h).
#include "qmUtils.h"

class QAction;
class QComboBox;
class QDialog;
class QLineEdit;
class QMenu;
class QObject;
class QPixmap;
class QTableView;
class QTableWidget;
class QWidget;

// ---- Controls, actions and messages ----

void PopupMenuBelowControl(QObject *ASender, QMenu *APopupMenu);
void DisableOEMConvert(QWidget *AEdit);
void AdjustComboDropDownWidth(QComboBox *ACombo);
// Widens every shown column of the table that is narrower than its title
// needs (the header's size hint of the section): a default or a stored
// width never cuts a column's title.
void KeepColumnTitlesWhole(QTableView *ATable);
// The pointing hand over the cells of column AColumn of the grid's rows that
// hold a text (cells that act as links, such as "+" and "-" cells).
void ShowHandOverTextCells(QTableWidget *AGrid, int AColumn);
// A 16 x 16 icon: a rounded square of AColour with ALetter in white bold.
QPixmap LetterIcon(QRgb AColour, char ALetter);

// Shows a modal message owned by and centred on AOwner. When a handler is set
// (tests, batch runs) it answers instead; without a display that can show
// windows (offscreen/minimal platform, no QApplication) the first of OK, Yes,
// Cancel found in AButtons is answered and the text goes to the debug log.
TModalResult MessageDlgOwnerCentered(QWidget *AOwner, const QString &AText, TMsgDlgType AType, TMsgDlgButtons AButtons);
// The same with ADefault as the default button (the answer of Enter).
TModalResult MessageDlgOwnerCentered(QWidget *AOwner, const QString &AText, TMsgDlgType AType, TMsgDlgButtons AButtons,
                                     TMsgDlgBtn ADefault);

// The window a question or message belongs to: AOwner's window when it is
// shown; else the innermost modal window the program waits on, else the
// active window, else the main window shown; never the progress window
// ("Process Info"), which is no window the user works in.
QWidget *QuestionOwnerWindow(QWidget *AOwner = nullptr);
// Runs a modal question or message box (owned by QuestionOwnerWindow) on
// top of the program's windows: raised and given the keyboard focus once
// shown, while the windows that stay on top of the others (the progress
// window, the editors' tool windows) give way until it closes. Returns the
// box's exec() result.
int ExecQuestionOnTop(QDialog &ABox);

// Keeps a top-level window wholly inside the work area of the screen nearest
// to its centre: larger than that area it is made as large as the area, and
// a window that reaches over an edge is moved back inside. A maximised or
// full-screen window is left alone.
void KeepWindowInsideScreen(QWidget *AWindow);
// The same for a dialog whose content may need more room than the screen
// has: its content then scrolls inside the dialog, which fits the area.
void KeepDialogInsideScreen(QWidget *ADialog);
// The title of a window as the window system shows it: the window's title
// followed by " \u2014 " and the program's display name when it has one (and
// the title is not that name).
QString ShownWindowTitle(const QWidget *AWindow);
// Makes a window at least as wide as its shown title in bold (the title
// bar's font) with room for the title bar's icon and buttons, so that the
// title is not cut.
void KeepWindowTitleShown(QWidget *AWindow);
// Puts a text the program made (a name from a file name) into an edit box,
// selected, so that what the user types replaces it; while the box holds
// that text, it is selected again whenever the box gets the focus (by the
// mouse too). Once the user changed the text it behaves as any text.
void SetFilledText(QLineEdit *AEdit, const QString &AText);

// A menu item that runs AAction under its own caption (and, when AHint is
// given, its own hint while the action is enabled; a disabled action's tool
// tip, which says what is missing, shows as it stands). The item follows the
// action's enabled, visible and checked state and bears its object name;
// AAction keeps its caption wherever else it is shown. The item is owned by
// AMenu.
QAction *AddMenuItem(QMenu *AMenu, QAction *AAction, const QString &ACaption, const QString &AHint = QString());

void SetActionTag(QAction *AAction, std::uint8_t ATag);
// The tag byte; 1 for nil.
std::uint8_t GetActionTag(const QAction *AAction);
void SetChildControlsEnabled(QWidget *AControl);
void ComboSelectText(QComboBox *ACombo, const QString &AText);
