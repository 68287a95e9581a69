// The toolbox window's "Interpolate...": the interpolation wizard in toolbox
// mode on the selected text files; the grid it writes comes into the list.
#include "ekKalvoraToolBox.h"

#include "kvCapabilities.h"
#include "kvInterpolation.h"
#include "kvKalvoraGlobal.h"
#include "kvLog.h"
#include "kvUserQuestion.h"
#include "qmTypes.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>

void TfKalvoraToolBox::InstallInterpolationLaunch()
{
    SetToolboxItemNamer([](TekToolboxItem *AItem, QString &ADisplayName, QString &AClassName) {
        ADisplayName = AItem ? QFileInfo(AItem->FileName()).fileName() : QString();
        AClassName = dynamic_cast<TekToolboxItemCSV *>(AItem) ? QStringLiteral("TekToolboxItemCSV") : QString();
    });
    // The grid goes beside the text file, under its name.
    SetToolboxItemFileNamer([](TekToolboxItem *AItem) {
        if (!AItem || AItem->FileName().isEmpty())
            return QString();
        const QFileInfo fi(AItem->FileName());
        return fi.absolutePath() + u'/' + fi.completeBaseName() + QStringLiteral(".grd");
    });
    const QString need = QStringLiteral("ToolboxTool:aItemInterpolate");
    KvCapabilities().SetProbe(need, [] { return InterpolationWizardInstalled(); });
    QAction *a = Action(QStringLiteral("aItemInterpolate"));
    KvBindCommand(a, {need});
    connect(a, &QAction::triggered, this, &TfKalvoraToolBox::RunInterpolation);
}

void TfKalvoraToolBox::UninstallInterpolationLaunch()
{
    SetToolboxItemNamer({});
    SetToolboxItemFileNamer({});
}

void TfKalvoraToolBox::RunInterpolation()
{
    auto *first = dynamic_cast<TekToolboxItemCSV *>(FSelectedItem);
    if (!first)
        return;
    // A text file not configured yet is read with the default column names.
    if (!first->Configured())
        first->SetConfigured(true);
    std::vector<TekToolboxItem *> items;
    for (int i = 0; i < FSelectedItems->Count(); ++i)
        if (auto *csv = dynamic_cast<TekToolboxItemCSV *>(FSelectedItems->Items(i)))
            items.push_back(csv);
    const TekKalvoraGlobal *g = KalvoraGlobal();
    const QString dir = g && !g->TempDirToolbox().isEmpty() ? g->TempDirToolbox() : QDir::tempPath();
    TekKalvoraInterpolation settings(dir);
    // The points of every selected text file, in list order.
    settings.SetPointReader([items](bool AShowDialog, QString &AInfo) {
        auto all = std::make_unique<TqmCoords>(true);
        for (TekToolboxItem *item : items) {
            std::unique_ptr<TqmCoords> own(item->GetPointData(AShowDialog, AInfo));
            if (own)
                for (int i = 0; i < own->Count(); ++i)
                    all->AddNew(own->GetItem(i));
        }
        return all;
    });
    try {
        settings.ShowEditor(
            items, [this](TekToolboxItem *AItem, const QString &AFile) { FileSaved(AItem, AFile); },
            [this](TekToolboxItem *AItem, const QString &AFile) { FileHide(AItem, AFile); });
    } catch (const kv::EKvError &e) {
        LogCaught(QStringLiteral("Kalvora3D Toolbox"), QStringLiteral("Interpolate..."));
        AskUser(e.Message(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
    UpdateActions();
}
