#pragma once
// The toolbox program's hidden main object: on its first timer tick it reads
// the hand-over file, shows the toolbox window until it closes and ends the
// run; while the timer runs it makes the window's font and style ready.
#include <QObject>
#include <QString>
#include <QTimer>

class TfKalvoraToolBox;

class TfToolboxMain : public QObject
{
    Q_OBJECT
public:
    explicit TfToolboxMain(const QString &AArgument, QObject *AParent = nullptr);
    ~TfToolboxMain() override;
    // The window while it is shown (for the program's users and tests).
    TfKalvoraToolBox *ToolBox() const { return FToolBox; }
    // Builds the window from the hand-over (the first half of the timer tick).
    TfKalvoraToolBox *CreateToolBox();

signals:
    void Finished();

private:
    void TimerTimer();
    QString FArgument;
    QTimer FTimer;
    TfKalvoraToolBox *FToolBox = nullptr;
};
