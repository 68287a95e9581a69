// The launch commands of the analysis themes: each asks the theme's factory in
// the program-wide object for a new controller and shows its view. A command
// whose theme this program does not hold stays disabled and says so.
#include "ekKalvoraTheme.h"
#include "kvCapabilities.h"
#include "kvEditor.h"
#include "kvKalvoraGlobal.h"
#include "kvMainForm.h"
#include "kvUserQuestion.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

// Fills four menus with commands that share one pattern: the local helper creates the action, ties
// it to a capability and, when triggered, hands the global object to a lambda. The File menu and
// the action aSimProbabilityGridBorehole have to exist before this runs, since both are looked up
// here and not created.
void TfMain::BuildThemeCommands()
{
    // Taken once and captured by the commands, so it has to outlive them. Where it is null the
    // menus are still built, and a triggered command skips its work.
    TekKalvoraGlobal *g = KalvoraGlobal();
    // The command in AMenu, bound to its theme's capability, running AWork with the global object.
    auto command = [this, g](QMenu *AMenu, const char *AName, const char *ACaption, const char *ANeed,
                             std::function<void(TekKalvoraGlobal &)> AWork) {
        // AWork is copied into the closure because the helper's parameter is gone long before the
        // command is triggered.
        QAction *a = AddAction(AMenu, QString::fromLatin1(AName), QString::fromUtf8(ACaption), [this, g, AWork] {
            if (g)
                AWork(*g);
            // Runs after the work, or without it when g is null, so the command states follow
            // whatever the view changed.
            EnableDisable(true);
        });
        BindCommand(QString::fromLatin1(AName), {QString::fromLatin1(ANeed)});
        return a;
    };
    QMenu *themes = menuBar()->addMenu(QStringLiteral("Themes"));
    // A null factory or controller ends the command silently. The two shared pointers live until
    // the show call returns, so a view that stays open longer cannot count on them to keep its
    // controller alive.
    command(themes, "aThemeLocateLayer", "Locate Model Layer...", kvcap::ThemeLocateLayer, [this](TekKalvoraGlobal &G) {
        if (std::shared_ptr<IThemeFactory> f = G.ThemeFactory())
            if (std::shared_ptr<IThemeInterface> c = f->GetThemeController(TThemeType::ttLocateLayer))
                c->ShowWizardView(this);
    });
    command(themes, "aCluster", "Cluster 1D Models...", kvcap::ThemeCluster, [this](TekKalvoraGlobal &G) {
        if (std::shared_ptr<IClusterFactory> f = G.ClusterFactory())
            if (std::shared_ptr<IClusterInterface> c = f->GetClusterController())
                c->ShowView(this);
    });
    // Looked up, not created: the same action is placed here and in the QC menu, so its text and
    // state agree in both. If it is null, both places skip it.
    QAction *transfer = Action(QStringLiteral("aSimProbabilityGridBorehole"));
    if (transfer)
        themes->addAction(transfer);

    QMenu *hydro = menuBar()->addMenu(QStringLiteral("Hydro"));
    QAction *feflow = command(hydro, "aFileExportFeflow", "Export Layer Model to FEFLOW...", kvcap::ThemeFeflow,
                              [this](TekKalvoraGlobal &G) {
                                  if (std::shared_ptr<IFeflowFactory> f = G.FeflowFactory())
                                      if (std::shared_ptr<IFeflowInterface> c = f->GetFeflowController())
                                          c->ShowView(this);
                              });
    // Puts the same FEFLOW action into the Export submenu of File too. The titles are matched as
    // text: remove() works on a copy, so "&File" matches while the menu keeps its mnemonic;
    // "Export" has to match exactly.
    for (QAction *m : menuBar()->actions())
        if (m->menu() && m->text().remove(QLatin1Char('&')) == QLatin1String("File"))
            for (QAction *sub : m->menu()->actions())
                if (sub->menu() && sub->text() == QLatin1String("Export"))
                    sub->menu()->addAction(feflow);
    command(hydro, "aAquifer", "Aquifer Vulnerability Maps...", kvcap::ThemeAquifer, [this](TekKalvoraGlobal &G) {
        if (std::shared_ptr<IAquiferFactory> f = G.AquiferFactory())
            if (std::shared_ptr<IAquiferInterface> c = f->GetAquiferController())
                c->ShowView(this);
    });
    command(hydro, "aDDTheis", "Drawdown Theis Calculation...", kvcap::ThemeDrawdown, [this](TekKalvoraGlobal &G) {
        if (std::shared_ptr<IDrawdownFactory> f = G.DrawDownFactory())
            if (std::shared_ptr<IDrawdownInterface> c = f->GetDrawdownController())
                c->ShowView(this);
    });
    command(hydro, "aScreen", "Analyse Screens Wizard...", kvcap::ThemeScreens, [this](TekKalvoraGlobal &G) {
        if (std::shared_ptr<IScreenFactory> f = G.ScreenFactory())
            if (std::shared_ptr<IScreenInterface> c = f->GetScreenController())
                c->ShowView(this);
    });
    command(hydro, "aClayThick", "Cumulate Thickness (Particle Trace) ...", kvcap::ThemeCumulativeThickness,
            [this](TekKalvoraGlobal &G) {
                if (std::shared_ptr<ICCTFactory> f = G.CCTFactory())
                    if (std::shared_ptr<ICCTInterface> c = f->GetCCTController())
                        c->ShowView(this);
            });

    QMenu *qc = menuBar()->addMenu(QStringLiteral("QC and Statistics"));
    command(qc, "aHisto", "3D Grid Histogram...", kvcap::ThemeHisto, [this](TekKalvoraGlobal &G) {
        if (std::shared_ptr<IHistoFactory> f = G.HistoFactory())
            if (std::shared_ptr<IHistoInterface> c = f->GetHistoController())
                c->ShowView(this);
    });
    command(qc, "aThickQC", "3D Grid Thickness QC...", kvcap::ThemeThickQC, [this](TekKalvoraGlobal &G) {
        if (std::shared_ptr<IThickQCFactory> f = G.ThickQCFactory())
            if (std::shared_ptr<IThickQCInterface> c = f->GetThickQCController())
                c->ShowView(this);
    });
    command(qc, "aLayerModelQC", "Layer Model QC...", kvcap::ThemeWellQC, [this](TekKalvoraGlobal &G) {
        if (std::shared_ptr<IWellQCFactory> f = G.WellQCFactory())
            if (std::shared_ptr<IWellQCInterface> c = f->GetWellQCController())
                c->ShowView(this);
    });
    command(qc, "aIntpQC", "Interpretation Database QC...", kvcap::ThemeIntpQC, [this](TekKalvoraGlobal &G) {
        if (std::shared_ptr<IIntpQCFactory> f = G.IntpQCFactory())
            if (std::shared_ptr<IIntpQCInterface> c = f->GetintpQCController())
                c->ShowView(this);
    });
    if (transfer)
        qc->addAction(transfer);

    QMenu *dormek = menuBar()->addMenu(QStringLiteral("DORMEK"));
    command(dormek, "aInterpretDBsTool", "Interpretation Databases Tool...", kvcap::ThemeInterpretDBsTool,
            [this](TekKalvoraGlobal &G) {
                std::shared_ptr<IInterpretDBsToolFactory> f = G.InterpretDBsToolFactory();
                // f is tested before use, so a missing factory and a missing controller both end
                // up as a null c and leave at the same test.
                std::shared_ptr<IInterpretDBsToolInterface> c = f ? f->GetInterpretDBsToolController() : nullptr;
                if (!c)
                    return;
                // Checked after the controller test, so the user is asked to stop editing only
                // when there is a tool to open. The command does not stop the session itself; it
                // has to be triggered again afterwards.
                if (TekKalvoraEditor *editor = KalvoraEditor(); editor && editor->Editing()) {
                    AskUser(QStringLiteral("Stop editing before opening DORMEK tool"), TMsgDlgType::mtInformation,
                            {TMsgDlgBtn::mbOK});
                    return;
                }
                c->ShowView(this);
            });
}
