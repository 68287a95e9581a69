#pragma once
// Help pages of the programs. "HelpIds.txt" in the program folder holds one
// line per page, a help context number, "=" and the page's web address. Every
// form carries its help context number in the property "HelpContext"; a
// widget without one takes the number of the nearest parent that has one.
// F1 on any window asks the program's help handler for the page of that
// number; the handler opens the page's address in the user's browser.
#include <QHash>
#include <QString>

#include <functional>

class QObject;
class QUrl;
class QWidget;

// The name of the widget property that holds a form's help context number.
inline constexpr const char *kvHelpContextProperty = "HelpContext";
void SetHelpContext(QWidget *AWidget, int AHelpContext);
// The help context of the widget or of its nearest parent widget that has
// one; 0 when none of them has.
int HelpContextOf(const QWidget *AWidget);

// The lines of "HelpIds.txt": help context number to address.
class TqmHelpIds
{
public:
    // Reads "HelpIds.txt" from AFolder; a missing file leaves the list empty.
    void Load(const QString &AFolder);
    // The address of the context; empty when the file has no such line.
    QString Address(int AHelpContext) const;
    // The address of the context, or of AFallback when the context has none.
    QString AddressOr(int AHelpContext, int AFallback) const;
    int Count() const { return int(FAddresses.size()); }

private:
    QHash<QString, QString> FAddresses;
};

// F1 pressed on a widget of the application calls AHandler with the help
// context of the widget (HelpContextOf; 0 when it has none) and takes the
// key; the "Help" button of a question (AskUser with a help context) goes to
// the same handler. The watch lives as long as AOwner.
using THelpHandler = std::function<void(int AHelpContext)>;
void InstallHelpKey(QObject *AOwner, THelpHandler AHandler);
// What F1 does, for the "Help" buttons of forms: the help handler installed
// last (and still alive) gets the context. False when no program installed one.
bool ShowHelp(int AHelpContext);

// Opens a web address in the user's browser: the programs install the
// desktop's opener at start, tests a recorder. True when it was opened.
using TWebOpener = std::function<bool(const QUrl &AUrl)>;
// Returns the previous opener.
TWebOpener SetWebOpener(TWebOpener AOpener);
// The desktop's browser (the programs' opener).
void InstallDesktopWebOpener();
// Opens an http(s) address; anything else (files, programs, other schemes)
// is refused and written to the log. True when opened.
bool OpenWebAddress(const QString &AAddress);
// Opens a help page: without an address, or when no browser could be
// started, the user is told so (with the address, to open it by hand).
bool OpenHelpAddress(const QString &AAddress);
