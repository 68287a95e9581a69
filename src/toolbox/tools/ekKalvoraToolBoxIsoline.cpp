#include "ekKalvoraToolBoxIsoline.h"

#include "kvKalvoraGlobal.h"
#include "kvLog.h"
#include "kvUserQuestion.h"
#include "qmGrid.h"
#include "qmRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QProcess>
#include <QPushButton>
#include <QVBoxLayout>

TfKalvoraToolBoxIsoline::TfKalvoraToolBoxIsoline(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("fKalvoraToolBoxIsoline"));
    setWindowTitle(QStringLiteral("Isoline Generator"));
    seDistance = new QDoubleSpinBox;
    seDistance->setObjectName(QStringLiteral("seDistance"));
    seDistance->setRange(0, 1e12);
    seDistance->setDecimals(4);
    seDistance->setValue(10);
    bExecute = new QPushButton(QStringLiteral("Execute"));
    bExecute->setObjectName(QStringLiteral("bExecute"));
    bCancel = new QPushButton(QStringLiteral("Cancel"));
    bCancel->setObjectName(QStringLiteral("bCancel"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Contours distance:"), seDistance);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bExecute);
    buttons->addWidget(bCancel);
    auto *top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addLayout(buttons);
    connect(bExecute, &QPushButton::clicked, this, &TfKalvoraToolBoxIsoline::bExecuteClick);
    connect(bCancel, &QPushButton::clicked, this, &TfKalvoraToolBoxIsoline::bCancelClick);
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(TqmRegistry::GetFormKeyName(this), this);
}

TfKalvoraToolBoxIsoline::~TfKalvoraToolBoxIsoline()
{
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(TqmRegistry::GetFormKeyName(this), this);
}

QStringList TfKalvoraToolBoxIsoline::ContourArguments(const TGrid &AGrid, const QString &AOutput, double AInterval)
{
    // The blank nodes are the file's own no-data value as the program reads it
    // from the grid's header: a blank value written out in decimal digits
    // misses the stored one (1.70141e38 against its single-precision form), and
    // the blank nodes would then be contoured as values.
    // The interval in the general format with up to 15 digits and "." whatever the locale.
    return {QStringLiteral("-a"), QStringLiteral("elev"),
            AGrid.FileName(),     AOutput,
            QStringLiteral("-i"), QString::number(AInterval, 'g', 15),
            QStringLiteral("-3d")};
}

int TfKalvoraToolBoxIsoline::RunContourProgram(const QStringList &AArguments)
{
    // The program folder first, then the search path.
    QString program = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("gdal_contour"));
    if (!QFileInfo(program).isExecutable())
        program = QStringLiteral("gdal_contour");
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, AArguments);
    if (!p.waitForStarted(10000)) {
        WriteLog(QStringLiteral("TfKalvoraToolBoxIsoline: gdal_contour did not start: ") + p.errorString());
        return -1;
    }
    FRunning = true;
    while (!p.waitForFinished(50)) {
        p.readAll(); // the program's output is not shown
        QCoreApplication::processEvents();
        if (FAbortCreateIsoline) {
            p.kill();
            p.waitForFinished(5000);
            FRunning = false;
            return -1;
        }
        if (p.state() == QProcess::NotRunning)
            break;
    }
    FRunning = false;
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

void TfKalvoraToolBoxIsoline::bExecuteClick()
{
    FSuccess = false;
    if (!Grid)
        return;
    TFileNameQuestion q;
    q.Save = true;
    q.Title = QStringLiteral("Save your contour file");
    q.NameFilters = {QStringLiteral("Shape file (*.shp)")};
    q.DefaultSuffix = QStringLiteral("shp");
    q.ConfirmOverwrite = true;
    q.Owner = this;
    if (TqmRegistry *reg = ProgramRegistry())
        q.Directory = reg->GetValue(TekKalvoraGlobal::GeneralSettingsKey(), QStringLiteral("LastDirAddLayer"),
                                    QDir::currentPath());
    if (!AskFileName(q))
        return;
    FOutputFilename = q.FileName;
    // A shape file of that name from before would make the program fail: it is replaced (the dialog asked).
    if (QFileInfo::exists(FOutputFilename))
        for (const char *ext : {"shp", "shx", "dbf", "prj"})
            QFile::remove(QFileInfo(FOutputFilename)
                              .dir()
                              .filePath(QFileInfo(FOutputFilename).completeBaseName() + QStringLiteral(".")
                                        + QString::fromLatin1(ext)));
    FAbortCreateIsoline = false;
    const int rc = RunContourProgram(ContourArguments(*Grid, FOutputFilename, seDistance->value()));
    if (rc == 0) {
        FSuccess = true;
        accept();
        return;
    }
    if (FAbortCreateIsoline) {
        reject();
        return;
    }
    AskUser(QStringLiteral("Error in creating the isoline, please check your parameters or file"), TMsgDlgType::mtError,
            {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel});
}

void TfKalvoraToolBoxIsoline::bCancelClick()
{
    FAbortCreateIsoline = true;
    if (!FRunning)
        reject();
}
