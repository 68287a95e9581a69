// The dialogs of the file sources, installed in every program that links the
// sources' user-interface library: the text-file settings editor and the
// tabular viewer of the database utilities.
#include "kvASCIISourceSettingsForm.h"
#include "kvDatasetTabularViewer.h"
#include "kvDatabaseUtils.h"
#include "kvSourceASCII.h"

#include <QApplication>

namespace {
struct TInstall
{
    TInstall()
    {
        RegisterSourceEditor(QStringLiteral("TekKvSourceASCII"), [](TekKvSource *ASource, const auto &) {
            auto *s = dynamic_cast<TekKvSourceASCII *>(ASource);
            if (!s)
                return false;
            TfrmASCIISourceSettingsForm form(QApplication::activeWindow(), s->Source(), &s->SourceASCIISettings());
            return form.exec() == QDialog::Accepted;
        });
        TKalvoraDatabaseUtils::SetTablePreview([](TDataSet &ADataSet) { ShowDatasetTabularViewer(ADataSet); });
        TKalvoraDatabaseUtils::SetLazyTablePreview(
            [](TSqlConnection &AConnection, const QString &ASQL) { ShowQueryTabularViewer(AConnection, ASQL); });
    }
} gInstall;
} // namespace
