// The web service's dialogs, installed in every program that links this
// library: the editor of web-service sources, the login dialog of the
// service's clients, and the capability of the commands that download from
// the service.
#include "kvCapabilities.h"
#include "kvObjectEditors.h"
#include "kvSourceRemote.h"
#include "kvWebServiceDialogs.h"

#include <QApplication>

namespace {
struct TWebServiceUiInstall
{
    TWebServiceUiInstall()
    {
        RegisterSourceEditor(QStringLiteral("TekKvSourceWebService"), [](TekKvSource *ASource, const auto &) {
            auto *source = dynamic_cast<TekKvSourceWebService *>(ASource);
            if (!source)
                return false;
            TfKalvoraSourceWebServiceEditor editor(QApplication::activeWindow());
            editor.SetKvSourceWebService(source);
            return editor.exec() == QDialog::Accepted;
        });
        // The login of clients that model code makes (a grid dataset's download).
        KvObjectEditors().RegisterRunOf<TekWSLoginRequest>(TekWSLoginRequest::Key(), RunWebServiceLogin);
        KvCapabilities().Provide(QString::fromLatin1(kvcap::WebServiceClient));
    }
} gWebServiceUiInstall;
} // namespace
