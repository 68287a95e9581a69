// The dialogs of the file sources, installed in every program that links the
// sources' user-interface library: the text-file settings editor and the
// tabular viewer of the database utilities; the cloud source dialog and the
// cloud client's login dialog.
#include "kvASCIISourceSettingsForm.h"
#include "kvCapabilities.h"
#include "kvDatasetTabularViewer.h"
#include "kvDatabaseUtils.h"
#include "kvNbClient.h"
#include "kvNbDialogs.h"
#include "kvObjectEditors.h"
#include "kvSourceASCII.h"
#include "kvSourceRemote.h"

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
        RegisterSourceEditor(QStringLiteral("TekKvSourceNimbora"), [](TekKvSource *ASource, const auto &) {
            auto *s = dynamic_cast<TekKvSourceNimbora *>(ASource);
            return s && ShowNimboraSourceEditor(s);
        });
        KvObjectEditors().RegisterRunOf<TekNbLoginRequest>(TekNbLoginRequest::Key(), RunNbClientLogin);
        // The cloud data service's client and its dialogs are here.
        KvCapabilities().Provide(QString::fromLatin1(kvcap::CloudClient));
        // With the client, a new project can take its terrain from the service.
        KvCapabilities().Provide(QString::fromLatin1(kvcap::CloudTerrain));
        TKalvoraDatabaseUtils::SetTablePreview([](TDataSet &ADataSet) { ShowDatasetTabularViewer(ADataSet); });
        TKalvoraDatabaseUtils::SetLazyTablePreview(
            [](TSqlConnection &AConnection, const QString &ASQL) { ShowQueryTabularViewer(AConnection, ASQL); });
    }
} gInstall;
} // namespace
