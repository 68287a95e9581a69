#pragma once
// The hand-over of the project's sources and fences to the grid toolbox: the
// file "~ToolboxObjects.xml" in this instance's private toolbox folder and the
// start of the toolbox program with it.
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <vector>

class QWidget;
class TekKvFence;

// One data source as the hand-over file lists it; Source is the located file.
struct TToolboxHandOverSource
{
    QString ClassName;
    int SourceType = 0;
    int SourceSubType = 0;
    QString SourceName;
    int SrcMaxLimit = 0;
    QString Source;
    // Further elements the source's class writes (name, text).
    QList<QPair<QString, QString>> Extra;
};

// The sources of the open project, in the source manager's order. The data
// source library installs the collector; without one no sources are handed over.
using TToolboxSourceCollector = std::function<QList<TToolboxHandOverSource>()>;
void SetToolboxSourceCollector(TToolboxSourceCollector ACollector);
QList<TToolboxHandOverSource> CollectToolboxSources();
// The sources of the program's source manager as each writes itself into the
// project file, with its located file as "Source".
QList<TToolboxHandOverSource> ProjectToolboxSources();
// Makes the program's source manager the collector (the program does this at start).
void InstallToolboxSourceCollector();

// Writes the hand-over file (owner-only, through a temporary file renamed into
// place), without the secrets of the sources (kv::StripSecrets: elements
// named like a secret are left out, secrets in texts stripped); false with
// AError on failure.
bool WriteToolboxHandOver(const QString &APath, QChar ADecimalSep, const QList<TToolboxHandOverSource> &ASources,
                          const std::vector<TekKvFence *> &AFences, QString &AError);

// "~ToolboxObjects.xml" in the toolbox temporary folder of the program-wide object.
QString ToolboxHandOverPath();
// The toolbox program beside the running program.
QString ToolboxProgramPath();

// Starts the toolbox program with the hand-over path as its only argument,
// without waiting; false when it could not be started. Tests install one
// that runs the toolbox window in the test; the previous one is returned.
using TToolboxLauncher = std::function<bool(const QString &AProgram, const QString &AHandOverPath)>;
TToolboxLauncher SetToolboxLauncher(TToolboxLauncher ALauncher);

// The "Toolbox Standalone Application..." command: writes the hand-over file
// and starts the toolbox without waiting for it. Returns whether it started.
// AProgram is the toolbox program (default: beside the running program).
bool ToolBoxApplicationExecute(QWidget *AParent, const QString &AProgram = ToolboxProgramPath());

// Adds the "Toolbox" and "Utilities" menus of these commands to a main window.
class QMainWindow;
void AddToolboxMenus(QMainWindow *AMainWindow);
