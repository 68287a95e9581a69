/*
 * Hands the project's sources and fences to a separate toolbox program and adds the menus that
 * start it. ToolBoxApplicationExecute drives the hand-over: it removes the old file, asks the
 * installed collector for the sources, gathers the fences, writes the XML file and launches the
 * program with its path. The collector and the launcher are replaceable functions kept in
 * function-local statics; without a launcher QProcess starts the program. A collector has to be
 * installed first, or the file lists no sources.
 */
#include "kvToolboxHandOver.h"
#include "kvGridAdjustView.h"
#include "kvGridDifferenceView.h"
#include "kvAppDialogs.h"
#include "kvGridToolsProject.h"
#include "kvCapabilities.h"
#include "qmWidgetUtils.h"

#include "kvFormatSettings.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvSecrets.h"
#include "kvUserQuestion.h"
#include "kvFence.h"
#include "kvSource.h"
#include "qmColorScale.h"
#include "qmColorScaleEditor.h"
#include "qmSymbols.h"
#include "qmSymbolsEditor.h"
#include "qmTypes.h"
#include "qmUtils.h"
#include "qmXMLUtils.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>

namespace {

// A local static is built at its first use, so a collector may be installed from any start-up code
// regardless of the order in which files are initialised.
TToolboxSourceCollector &Collector()
{
    static TToolboxSourceCollector c;
    return c;
}

TToolboxLauncher &Launcher()
{
    static TToolboxLauncher l;
    return l;
}

} // namespace

TToolboxLauncher SetToolboxLauncher(TToolboxLauncher ALauncher)
{
    // The old launcher is moved out before the new one goes in, so a caller can put it back later.
    // Setting an empty function brings back the start through QProcess.
    TToolboxLauncher old = std::move(Launcher());
    Launcher() = std::move(ALauncher);
    return old;
}

void SetToolboxSourceCollector(TToolboxSourceCollector ACollector)
{
    Collector() = std::move(ACollector);
}

QList<TToolboxHandOverSource> CollectToolboxSources()
{
    return Collector() ? Collector()() : QList<TToolboxHandOverSource>();
}

// Lets the manager save into a document in memory and reads the sources back from its elements, so
// no second way of describing a source is needed. Without a manager the list is empty.
QList<TToolboxHandOverSource> ProjectToolboxSources()
{
    QList<TToolboxHandOverSource> list;
    TekKalvoraSourceManager *manager = KalvoraSourceManager();
    if (!manager)
        return list;
    // The sources write themselves with their located files while the flag is set.
    const bool old = manager->SaveRelativePaths();
    // The flag belongs to the manager and outlives this call, so the old value is put back after
    // the save and also when it throws; later saves would otherwise run with this setting.
    manager->SetSaveRelativePaths(true);
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("Root"));
    doc.appendChild(root);
    try {
        manager->SaveXML(doc, root);
    } catch (const std::exception &e) {
        // Logged and thrown on, so a failed save is not taken for a project without sources.
        manager->SetSaveRelativePaths(old);
        WriteLogLine(QStringLiteral("Collecting the sources for the toolbox failed: ") + QString::fromUtf8(e.what()));
        throw;
    }
    manager->SetSaveRelativePaths(old);
    const QDomElement sources = root.firstChildElement(QStringLiteral("Sources"));
    for (QDomElement e = sources.firstChildElement(QStringLiteral("Source")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("Source"))) {
        TToolboxHandOverSource s;
        // Sorts the child elements by tag. A tag without a field of its own goes to Extra as a
        // pair of name and text, but only if it has no child elements; nested ones are left out
        // because a pair cannot hold them. A number that does not parse becomes 0.
        for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
            const QString name = c.tagName(), text = c.text();
            if (name == QLatin1String("ClassName"))
                s.ClassName = text;
            else if (name == QLatin1String("SourceType"))
                s.SourceType = text.toInt();
            else if (name == QLatin1String("SourceSubType"))
                s.SourceSubType = text.toInt();
            else if (name == QLatin1String("SourceName"))
                s.SourceName = text;
            else if (name == QLatin1String("SrcMaxLimit"))
                s.SrcMaxLimit = text.toInt();
            else if (name == QLatin1String("Source"))
                s.Source = text;
            else if (c.firstChildElement().isNull())
                s.Extra << qMakePair(name, text);
        }
        list << s;
    }
    return list;
}

void InstallToolboxSourceCollector()
{
    SetToolboxSourceCollector(&ProjectToolboxSources);
}

bool WriteToolboxHandOver(const QString &APath, QChar ADecimalSep, const QList<TToolboxHandOverSource> &ASources,
                          const std::vector<TekKvFence *> &AFences, QString &AError)
{
    // Stays in force until the function returns, so that numbers formatted while the fences save
    // themselves use the separator announced in DecimalSep.
    TScopedDecimalSeparator sep(ADecimalSep);
    QDomDocument doc;
    doc.appendChild(
        doc.createProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    QDomElement root = doc.createElement(QStringLiteral("Root"));
    doc.appendChild(root);
    XMLWriteString(root, QStringLiteral("DecimalSep"), QString(ADecimalSep));
    QDomElement sources = doc.createElement(QStringLiteral("Sources"));
    root.appendChild(sources);
    for (const TToolboxHandOverSource &s : ASources) {
        QDomElement e = doc.createElement(QStringLiteral("Source"));
        sources.appendChild(e);
        XMLWriteString(e, QStringLiteral("ClassName"), s.ClassName);
        XMLWriteString(e, QStringLiteral("SourceType"), QString::number(s.SourceType));
        XMLWriteString(e, QStringLiteral("SourceSubType"), QString::number(s.SourceSubType));
        XMLWriteString(e, QStringLiteral("SourceName"), s.SourceName);
        XMLWriteString(e, QStringLiteral("SrcMaxLimit"), QString::number(s.SrcMaxLimit));
        XMLWriteString(e, QStringLiteral("Source"), kv::StripSecrets(s.Source));
        // Only these names come from the sources' own classes, so only here is the name tested as
        // well as the text.
        for (const auto &x : s.Extra)
            if (!kv::IsSecretName(x.first))
                XMLWriteString(e, x.first, kv::StripSecrets(x.second));
    }
    QDomElement objects = doc.createElement(QStringLiteral("Objects"));
    root.appendChild(objects);
    for (TekKvFence *f : AFences) {
        QDomElement o = doc.createElement(QStringLiteral("Object"));
        objects.appendChild(o);
        XMLWriteString(o, QStringLiteral("DecimalSep"), QString(ADecimalSep));
        XMLWriteString(o, QStringLiteral("ClassName"), f->ClassName());
        XMLWriteString(o, QStringLiteral("DisplayName"), f->DisplayName());
        // The node list itself: the toolbox reads each node's elevation and value.
        f->FenceNodes()->SaveXML(doc, o, QStringLiteral("FenceNodes"));
    }
    const QFileInfo fi(APath);
    QDir().mkpath(fi.absolutePath());
    QFile::setPermissions(fi.absolutePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // A return before commit leaves a file already at APath as it was.
    QSaveFile out(APath);
    if (!out.open(QIODevice::WriteOnly)) {
        AError = out.errorString();
        return false;
    }
    // Set before the first byte is written, so the content does not sit in the temporary file
    // under wider default permissions.
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    out.write(doc.toByteArray(2));
    // commit also fails when an earlier write did, so the result of write needs no test of its
    // own.
    if (!out.commit()) {
        AError = out.errorString();
        return false;
    }
    QFile::setPermissions(APath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

QString ToolboxHandOverPath()
{
    TekKalvoraGlobal *g = KalvoraGlobal();
    const QString dir = g ? g->TempDirToolbox() : QDir::tempPath();
    return QDir(dir).filePath(QStringLiteral("~ToolboxObjects.xml"));
}

QString ToolboxProgramPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Kalvora3DToolbox"));
}

// A missing program or a failed launch shows a message and returns false. A failed write is only
// logged: the toolbox starts all the same, with an empty path if there is no file.
bool ToolBoxApplicationExecute(QWidget *AParent, const QString &AProgram)
{
    const QString program = AProgram;
    if (!QFileInfo(program).isExecutable()) {
        MessageDlgOwnerCentered(AParent, QStringLiteral("Could not find Kalvora3D Toolbox: ") + program,
                                TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return false;
    }
    QString path = ToolboxHandOverPath();
    // With the old file gone, the existence test further down tells whether this call produced a
    // new one.
    if (QFile::exists(path) && !QFile::remove(path))
        WriteLogLine(QStringLiteral("Could not delete the old toolbox hand-over file ") + path);
    std::vector<TekKvFence *> fences;
    if (KalvoraGlobal() && KalvoraGlobal()->KalvoraManager())
        fences = TekKalvoraManager::GetKvObjectsOf<TekKvFence>();
    QString error;
    if (!WriteToolboxHandOver(path, ProgramFormatSettings().DecimalSeparator, CollectToolboxSources(), fences, error))
        WriteLogLine(QStringLiteral("Writing the toolbox hand-over file failed: ") + error);
    if (!QFile::exists(path))
        path.clear();
    // True means that the process was started, not that it has read the file, so the file is left
    // in place.
    const bool started = Launcher() ? Launcher()(program, path) : QProcess::startDetached(program, {path});
    if (!started) {
        MessageDlgOwnerCentered(AParent, QStringLiteral("Could not launch Kalvora3D Toolbox"), TMsgDlgType::mtError,
                                {TMsgDlgBtn::mbOK});
        return false;
    }
    return true;
}

void AddToolboxMenus(QMainWindow *AMainWindow)
{
    QMenu *toolbox = AMainWindow->menuBar()->addMenu(QStringLiteral("Toolbox"));
    QAction *app = toolbox->addAction(QStringLiteral("Toolbox Standalone Application..."));
    app->setObjectName(QStringLiteral("aToolBoxApplication"));
    app->setStatusTip(QStringLiteral("Toolbox that operates directly on source files"));
    app->setToolTip(QStringLiteral("Toolbox that operates directly on source files"));
    // AProgram is left to its default, which is worked out at each trigger.
    QObject::connect(app, &QAction::triggered, AMainWindow, [AMainWindow] { ToolBoxApplicationExecute(AMainWindow); });
    for (const auto &[name, caption] : {std::pair{"aToolboxGridToolsAdjust", "Grid Adjustment and Evaluation..."},
                                        std::pair{"aToolboxGridToolsDifference", "Grid Difference Calculation..."}}) {
        QAction *a = toolbox->addAction(QString::fromLatin1(caption));
        a->setObjectName(QString::fromLatin1(name));
        if (QString::fromLatin1(name) == QLatin1String("aToolboxGridToolsAdjust")) {
            // Connected only if the binding succeeds; otherwise the entry is in the menu without
            // any work behind it.
            if (KvBindCommand(a, {kvcap::GridAdjustment}))
                QObject::connect(a, &QAction::triggered, AMainWindow, [AMainWindow] {
                    TfKalvoraGridAdjustmentView view(AMainWindow);
                    view.KvGridAdjustment = KvGridAdjustmentController();
                    view.FormShow();
                    ExecModal(view);
                });
        } else if (KvBindCommand(a, {kvcap::ProjectGridTools})) {
            QObject::connect(a, &QAction::triggered, AMainWindow, [AMainWindow] {
                TfKalvoraGridDifferenceView view(AMainWindow);
                view.KvGridDifference = KvGridDifferenceController();
                view.FormShow();
                ExecModal(view);
            });
        }
    }
    // Index 1 is the grid adjustment entry, the first after the standalone application; an entry
    // put before it would take the shortcut over.
    toolbox->actions().at(1)->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_A));
    toolbox->setToolTipsVisible(true);

    // One "Utilities" menu: the editors join the menu the window has.
    QMenu *util = nullptr;
    // The title has to match exactly. Without such a menu a new one is added, so the editors are
    // reachable in both cases.
    for (QAction *a : AMainWindow->menuBar()->actions())
        if (a->menu() && a->text() == QLatin1String("Utilities"))
            util = a->menu();
    if (util)
        util->addSeparator();
    else
        util = AMainWindow->menuBar()->addMenu(QStringLiteral("Utilities"));
    QAction *cs = util->addAction(QStringLiteral("Color Scale Editor..."));
    cs->setObjectName(QStringLiteral("aUtilColorScaleEditor"));
    QObject::connect(cs, &QAction::triggered, AMainWindow, [] {
        ShowStandAloneColorScaleEditor(ProgramRegistry(), TekKalvoraGlobal::GeneralSettingsKey(),
                                       QStringLiteral("LastDirColorScale"));
    });
    QAction *sy = util->addAction(QStringLiteral("Symbol List Editor..."));
    sy->setObjectName(QStringLiteral("aUtilSymbolsEditor"));
    QObject::connect(sy, &QAction::triggered, AMainWindow, [] {
        ShowStandAloneSymbolsEditor(ProgramRegistry(), TekKalvoraGlobal::GeneralSettingsKey(),
                                    QStringLiteral("LastDirSymbols"));
    });
}
