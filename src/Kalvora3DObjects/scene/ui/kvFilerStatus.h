#pragma once
// The project filer's status window: while a project is saved or loaded (and
// while its restore copy is written or read back) it shows what runs, the
// file name and every status text of the program as a line of its memo.
// The filer asks for it through the scene's user-interface service, so a
// program without windows saves and loads without it.
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QPlainTextEdit;
class TekKalvoraGlobal;

class TfKalvoraFilerStatus : public QWidget
{
public:
    explicit TfKalvoraFilerStatus(QWidget *AParent = nullptr);
    ~TfKalvoraFilerStatus() override;

    // Shows the window (or, when it is already showing, only its texts);
    // each Begin is ended by one End, the last of which closes it.
    void Begin(const QString &ACaption, const QString &ATitle, const QString &AFileName);
    void End();

    QLabel *lLabel1, *lLabel2;
    QPlainTextEdit *mStatusText;

private:
    void DoShowStatusText(TekKalvoraGlobal *AGlobal);
    void PlaceAboveProgress();
    int FDepth = 0;
    std::function<void(TekKalvoraGlobal *)> FPreviousHandler;
};

// The program's status window, made on first use (ACreate) with no owner;
// nullptr when it was not made yet and ACreate is false.
TfKalvoraFilerStatus *KalvoraFilerStatus(bool ACreate = true);
