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

namespace {

// The toolbox's interpolation settings file, in the toolbox temporary folder;
// empty without that folder.
QString ToolboxSettingsFile()
{
    const TekKalvoraGlobal *g = KalvoraGlobal();
    return g && !g->TempDirToolbox().isEmpty() ? QDir(g->TempDirToolbox()).filePath(QStringLiteral("~Toolbox.xml"))
                                               : QString();
}

QString InterpolationFolder()
{
    const TekKalvoraGlobal *g = KalvoraGlobal();
    return g && !g->TempDirToolbox().isEmpty() ? g->TempDirToolbox() : QDir::tempPath();
}

} // namespace

QString TfKalvoraToolBox::InterpolationSettingsFile() const
{
    return ToolboxSettingsFile();
}

void TfKalvoraToolBox::InstallInterpolationLaunch()
{
    // The settings of the last session's interpolations; a missing or unreadable file leaves the defaults.
    FInterpolation = std::make_unique<TekKalvoraInterpolation>(InterpolationFolder());
    if (const QString file = ToolboxSettingsFile(); !file.isEmpty() && QFileInfo::exists(file)) {
        try {
            FInterpolation->LoadXML(file);
        } catch (const kv::EKvError &) {
            LogCaught(QStringLiteral("Kalvora3D Toolbox"), QStringLiteral("reading ") + file);
            FInterpolation = std::make_unique<TekKalvoraInterpolation>(InterpolationFolder());
        }
    }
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
    if (const QString file = ToolboxSettingsFile(); FInterpolation && !file.isEmpty()) {
        try {
            FInterpolation->SaveXML(file);
        } catch (const kv::EKvError &) {
            LogCaught(QStringLiteral("Kalvora3D Toolbox"), QStringLiteral("writing ") + file);
        }
    }
    FInterpolation.reset();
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
    TekKalvoraInterpolation &settings = *FInterpolation;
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
    // The items may be removed later: the settings keep no reader of them.
    settings.SetPointReader({});
    UpdateActions();
}
