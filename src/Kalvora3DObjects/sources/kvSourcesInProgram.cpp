/*
 * Connects the source layer to the running program by creating the one source manager and filling
 * the source context with callbacks. The callbacks look up the program's global objects when they
 * are called, so these may appear or vanish later. Removal undoes this in an order that keeps the
 * manager from being reached once it is destroyed.
 */
#include "kvSourcesInProgram.h"

#include "kvAccessSql.h"
#include "kvConvertedFiles.h"
#include "kvFilerEditor.h"
#include "kvKalvoraGlobal.h"
#include "kvSource.h"
#include "kvSourceDBX.h"

#include <QDir>

#include <memory>

namespace {
std::unique_ptr<TekKalvoraSourceManager> g_manager;
}

void InstallSourcesInProgram()
{
    // A second call keeps the existing manager and only sets the callbacks again.
    if (!g_manager) {
        g_manager = std::make_unique<TekKalvoraSourceManager>();
        SetKalvoraSourceManager(g_manager.get());
    }
    TekSourceContext &c = SourceContext();
    c.ProjectDir = [] {
        TfKalvoraFilerEditor *f = KalvoraFilerEditor();
        return f && !f->FileName().isEmpty() ? f->Directory() : QString();
    };
    // Without the global object, checking counts as on and the timeout is 5000.
    c.CheckOnline = [] { return KalvoraGlobal() ? KalvoraGlobal()->CheckOnline() : true; };
    c.OnlineTimeout = [] { return KalvoraGlobal() ? KalvoraGlobal()->OnlineTimeout() : 5000; };
    c.IsLoading = [] { return KalvoraFilerEditor() && KalvoraFilerEditor()->IsLoading(); };
    c.KvMODVersionRead = [] {
        return KalvoraFilerEditor() ? KalvoraFilerEditor()->KvMODVersionRead()
                                    : TfKalvoraFilerEditor::KvMODVersionWrite;
    };
    c.WriteLogLine = [](const QString &t) { WriteLogLine(t); };
    kv::sources::SetConversionDirFn([] { return KalvoraGlobal() ? KalvoraGlobal()->TempDirTemp() : QString(); });
    c.ShowStatusText = [](const QString &t) {
        if (KalvoraGlobal())
            KalvoraGlobal()->ShowStatusText(t);
    };
    TekProjectSectionHandler h;
    h.Save = [](QDomDocument &doc, QDomElement &root, QStringList &) {
        if (KalvoraSourceManager())
            KalvoraSourceManager()->SaveXML(doc, root);
    };
    h.Load = [](QDomDocument &doc, const QDomElement &root, QChar sep) {
        if (KalvoraSourceManager())
            KalvoraSourceManager()->LoadXML(doc, root, sep);
    };
    TfKalvoraFilerEditor::SetProjectSectionHandler(TekProjectSection::psSources, std::move(h));
}

void RemoveSourcesFromProgram()
{
    TfKalvoraFilerEditor::SetProjectSectionHandler(TekProjectSection::psSources, {});
    // The global pointer is cleared before the manager it points to is destroyed.
    SetKalvoraSourceManager(nullptr);
    g_manager.reset();
    TekKvSQLConnectionCheck::WaitForAll();
    // The callbacks are dropped only after WaitForAll has returned.
    SourceContext() = TekSourceContext();
}
