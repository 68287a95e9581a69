// The tool window as the toolbox program's main object makes and shows it.
#include "ekKalvoraToolBox.h"
#include "ekToolboxHandOver.h"
#include "ekToolboxMain.h"
#include "kvKalvora.h"
#include "kvUserQuestion.h"

#include <QDebug>

namespace {

// A hand-over file that cannot be read is reported, but the window is still made with whatever the
// result holds.
TfKalvoraToolBox *CreateToolBox(const QString &AArgument)
{
    RegisterToolboxKvObjectClasses();
    TToolboxHandOver h = ReadToolboxHandOver(AArgument);
    if (!h.Error.isEmpty())
        AskUser(QStringLiteral("The hand-over file could not be read: ") + h.Error, TMsgDlgType::mtError,
                {TMsgDlgBtn::mbOK});
    auto *toolBox = new TfKalvoraToolBox();
    // The window must outlive its closing, because FreeToolBox deletes it afterwards; deletion on
    // close would free it twice.
    toolBox->setAttribute(Qt::WA_DeleteOnClose, false);
    toolBox->Sources() = h.Sources;
    toolBox->SetSourceManager(h.SourceManager);
    for (TekKvObject *o : h.Objects)
        toolBox->KvObjects()->Add(o);
    return toolBox;
}

void ShowToolBoxModal(TfKalvoraToolBox *AToolBox)
{
    // Exceptions end here, so the caller can go on to free the window.
    try {
        AToolBox->ShowModal();
    } catch (const std::exception &e) {
        qWarning() << "Toolbox window ended with" << e.what();
        AskUser(QStringLiteral("Exception error raised, with message : ") + QString::fromUtf8(e.what()),
                TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
}

void FreeToolBox(TfKalvoraToolBox *AToolBox)
{
    delete AToolBox;
}

// The constant exists for its initialiser, which registers the three calls during static
// initialisation, without anyone calling into this code.
const bool installed = [] {
    SetToolboxWindowCalls({CreateToolBox, ShowToolBoxModal, FreeToolBox});
    return true;
}();

} // namespace
