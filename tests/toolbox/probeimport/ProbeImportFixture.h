#pragma once
// Probe logs on disk and the log tables of the geophysics schema (PROJECT,
// DATASET, LOGHEA, LOGCURVE, LOGDATA) beside the borehole fixture, and the
// import run through the toolbox window's "Operations" menu.
#include "ekKalvoraToolBox.h"
#include "ekToolboxProbeForms.h"
#include "kvUserQuestion.h"

#include "TestUtils.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

#include <functional>
#include <ostream>

// Readable values in the failure messages.
inline void PrintTo(const QString &AText, std::ostream *AOut)
{
    *AOut << '"' << AText.toStdString() << '"';
}

namespace probeimport {

// Two ".dat" rows of five columns (the depth "M" is the third) and one ".gas"
// row of four; AValue is the second column of the first row.
inline QString WriteProbeLog(const QDir &ADir, const QString &AId, double AX, double AY, int AValue = 20)
{
    const QString inf = ADir.filePath(AId + ".inf");
    kvtest::writeFile(inf, "GEOPROBE LOG\n"
                           "DATA FILE FORMAT:\n"
                           "(FT) (mS/M) (M) (M/MIN) (C_MIN)\n"
                           "GAS FILE FORMAT:\n"
                           "  D1MIN   D1MAX  D2MIN D2MAX\n"
                           "DETECTOR NAME: PID FID\n"
                           "LOG START TIME: TUE OCT 05 2021 09:41:27\n"
                           "LOG END TIME: TUE OCT 05 2021 10:05:00\n"
                           "LOG END DEPTH: 41.0 FT 12.5 M\n");
    kvtest::writeFile(ADir.filePath(AId + ".dat"),
                      QStringLiteral("1.0\t%1\t0.30\t0.5\t7\n2.0\t21\t0.61\t0.7\t8\n").arg(AValue).toUtf8());
    kvtest::writeFile(ADir.filePath(AId + ".gas"), "1\t2\t3\t4\n");
    QSettings ini(ADir.filePath(AId + ".ini"), QSettings::IniFormat);
    ini.beginGroup("Well");
    ini.setValue("BoreHoleNo", AId);
    ini.setValue("BoreHoleName", AId + " name");
    ini.setValue("Easting", AX);
    ini.setValue("Northing", AY);
    ini.setValue("Elevation", 12.25);
    ini.sync();
    return inf;
}

inline QStringList GerdaStatements(bool APostgres)
{
    const QString dt = APostgres ? "TIMESTAMP" : "DATETIME";
    return {
        "CREATE TABLE PROJECT (PROJECT VARCHAR(40), NAME VARCHAR(80), NOTE VARCHAR(200))",
        "CREATE TABLE DATASET (DATASET INTEGER, IDENT VARCHAR(80), DATATYPE VARCHAR(10), DATASETTYP INTEGER, "
        "PROJECT VARCHAR(40), CONTRACTOR VARCHAR(40), CLIENT VARCHAR(40), NAME VARCHAR(80), RECSTARTDA "
            + dt + ", RECENDDA " + dt + ", RECPERSON VARCHAR(40), NOTE VARCHAR(200))",
        "CREATE TABLE LOGHEA (DATASET INTEGER, BOREHOLENO VARCHAR(20), BSYNO VARCHAR(20), WELLCONDITION "
        "VARCHAR(20), DEPTHREF VARCHAR(2), MINDEPTH DOUBLE PRECISION, MAXDEPTH DOUBLE PRECISION, HEIGHTSYS "
        "VARCHAR(10))",
        "CREATE TABLE LOGCURVE (DATASET INTEGER, CURVENO INTEGER, LOGTYPE VARCHAR(20), LOGNAME VARCHAR(40), "
        "DESCRIPTION VARCHAR(80), UNIT VARCHAR(20), MINDEPTH DOUBLE PRECISION, MAXDEPTH DOUBLE PRECISION, "
        "DIRECTION VARCHAR(10))",
        "CREATE TABLE LOGDATA (DATASET INTEGER, CURVENO INTEGER, DEPTH DOUBLE PRECISION, VALUE DOUBLE PRECISION)",
    };
}

inline bool Exec(QSqlDatabase ADb, const QString &ASql, QString *AError)
{
    QSqlQuery q(ADb);
    if (q.exec(ASql))
        return true;
    if (AError)
        *AError = ASql + ": " + q.lastError().text();
    return false;
}

// Answers the next modal window (polling until one is up).
inline void AnswerNextModalOfProbeImport(std::function<void(QWidget *)> AAnswer, int ATries = 3000)
{
    QTimer::singleShot(10, qApp, [AAnswer = std::move(AAnswer), ATries]() mutable {
        if (QWidget *w = QApplication::activeModalWidget()) {
            AAnswer(w);
            return;
        }
        if (ATries > 0)
            AnswerNextModalOfProbeImport(std::move(AAnswer), ATries - 1);
    });
}

struct TProbeImportRun
{
    QStringList Messages;
    bool Accepted = false;
};

// Lists the probe logs in a toolbox window, selects them, starts "Import
// GeoProbe Data to GERDA/Jupiter (*.inf)..." (or "(*.nfo)...") from its menu and fills the form
// with both databases and the project, then presses "Import". Confirmations
// are answered with Yes; a form that stays open is cancelled.
inline TProbeImportRun RunProbeImportThroughMenu(const QStringList &AInfFiles, const QString &AJupiter,
                                                 const QString &AGerda, const QString &AProject, bool ANfo = false)
{
    TProbeImportRun run;
    auto old = SetMessageDlgHandler([&run](const QString &t, TMsgDlgType, TMsgDlgButtons) {
        run.Messages << t;
        return TModalResult::mrYes;
    });
    TfKalvoraToolBox tb;
    for (const QString &f : AInfFiles)
        tb.AddFile(f, false);
    tb.PrepareShow();
    for (int r = 0; r < tb.ItemList()->count(); ++r)
        if (tb.RowItem(r))
            tb.ItemList()->item(r)->setSelected(true);
    tb.UpdateActions();
    QAction *a = tb.Action(ANfo ? "aImportNFOToGerda" : "aImportINFToGerda");
    if (!a->isEnabled()) {
        run.Messages << "the import command is off: " + a->toolTip();
        SetMessageDlgHandler(old);
        return run;
    }
    AnswerNextModalOfProbeImport([&run, AJupiter, AGerda, AProject](QWidget *w) {
        auto *form = qobject_cast<TfKalvoraToolBoxProbeImport *>(w);
        if (!form) {
            run.Messages << "another window came up: " + w->objectName();
            w->close();
            return;
        }
        form->eJupiterPath->setText(AJupiter);
        form->eGerdaPath->setText(AGerda);
        form->RefreshProjects();
        form->cbProjectIdent->setEditText(AProject);
        form->RefreshProjectText();
        form->eProjectName->setText("Project " + AProject);
        form->bImport->click();
        if (form->isVisible())
            form->reject();
        else
            run.Accepted = form->result() == QDialog::Accepted;
    });
    a->trigger();
    SetMessageDlgHandler(old);
    return run;
}

} // namespace probeimport
