#include "ekKalvoraToolBoxIsoline.h"

#include "ekToolboxGridEngines.h"
#include "kvKalvoraGlobal.h"
#include "kvLog.h"
#include "kvUserQuestion.h"
#include "qmGrid.h"
#include "qmProgress.h"
#include "qmRegistry.h"
#include "qmWidgetUtils.h"

#include <QDir>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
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
    // The form is small; its title and the program's name beside it stay whole.
    KeepWindowTitleShown(this);
}

TfKalvoraToolBoxIsoline::~TfKalvoraToolBoxIsoline()
{
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(TqmRegistry::GetFormKeyName(this), this);
}

TekContourSettings TfKalvoraToolBoxIsoline::ContourSettings(double AInterval)
{
    // The blank nodes are the file's own no-data value as GDAL reads it from
    // the grid's header: a blank value written out in decimal digits misses
    // the stored one (1.70141e38 against its single-precision form), and the
    // blank nodes would then be contoured as values.
    TekContourSettings s;
    s.Interval = AInterval;
    s.ElevationField = QStringLiteral("elev");
    s.ThreeD = true;
    return s;
}

bool TfKalvoraToolBoxIsoline::CreateContours(const QString &AGridFile, double AInterval)
{
    TfProgress progress(this);
    struct TRunning
    {
        TfKalvoraToolBoxIsoline &F;
        TfProgress &P;
        ~TRunning()
        {
            P.Hide();
            F.FProgress = nullptr;
            F.FRunning = false;
        }
    } running{*this, progress};
    FProgress = &progress;
    FRunning = true;
    FFailure.clear();
    try {
        // Stop on the progress form asks what Cancel asks.
        if (!ToolboxContourFile(AGridFile, FOutputFilename, ContourSettings(AInterval), &progress))
            FAbortCreateIsoline = true;
        return !FAbortCreateIsoline;
    } catch (const kv::EKvError &e) {
        LogCaught(QStringLiteral("TfKalvoraToolBoxIsoline"), QStringLiteral("CreateContours"));
        FFailure = e.Message();
        return false;
    }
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
    // A shape file of that name from before is replaced (the dialog asked) only by a run that ends well.
    FAbortCreateIsoline = false;
    if (CreateContours(Grid->FileName(), seDistance->value())) {
        FSuccess = true;
        accept();
        return;
    }
    if (FAbortCreateIsoline) {
        reject();
        return;
    }
    // The reason (GDAL's own message) on a line of its own.
    AskUser(QStringLiteral("Error in creating the isoline, please check your parameters or file")
                + (FFailure.isEmpty() ? QString() : QStringLiteral("\r") + FFailure),
            TMsgDlgType::mtError, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel});
}

void TfKalvoraToolBoxIsoline::bCancelClick()
{
    FAbortCreateIsoline = true;
    if (FProgress)
        FProgress->SetStopped(true); // the run ends at its next progress point and closes the form
    if (!FRunning)
        reject();
}
