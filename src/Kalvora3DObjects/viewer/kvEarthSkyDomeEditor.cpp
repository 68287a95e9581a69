/*
 * Lets the user change the sky dome's name and visibility. The constructor fills the fields from
 * the dome, Apply writes them back, and OK is Apply followed by closing. Closing deletes the
 * dialog, and its destructor stores the placement and tells the dome that its editor is going, so
 * the dome has to outlive the dialog.
 */
#include "kvEarthSkyDomeEditor.h"
#include "kvDialogButtons.h"

#include "kvEarthSkyDome.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "qmRegistry.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfKvEarthSkyDomeEditor::TfKvEarthSkyDomeEditor(TekKvEarthSkyDome *ASkyDome) : QDialog(nullptr), FSkyDome(ASkyDome)
{
    setObjectName(QStringLiteral("fKvEarthSkyDomeEditor"));
    setWindowTitle(QStringLiteral("Sky Dome"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto *layout = new QVBoxLayout(this);
    // The window takes the size its layout asks for and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto *fields = new QFormLayout;
    leName = new QLineEdit(this);
    fields->addRow(QStringLiteral("Name:"), leName);
    cbVisible = new QCheckBox(QStringLiteral("Visible"), this);
    fields->addRow(QString(), cbVisible);
    layout->addLayout(fields);

    const TOkApplyCloseButtons buttons = CreateOkApplyCloseButtons(this);
    bOK = buttons.OK;
    bApply = buttons.Apply;
    bClose = buttons.Close;
    layout->addLayout(buttons.Layout);

    connect(bOK, &QPushButton::clicked, this, &TfKvEarthSkyDomeEditor::bOKClick);
    connect(bApply, &QPushButton::clicked, this, &TfKvEarthSkyDomeEditor::Apply);
    connect(bClose, &QPushButton::clicked, this, &TfKvEarthSkyDomeEditor::bCloseClick);

    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(this);
    // Without a dome the fields stay blank and Apply does nothing.
    if (FSkyDome) {
        leName->setText(FSkyDome->DisplayName());
        cbVisible->setChecked(FSkyDome->Visible());
    }
}

TfKvEarthSkyDomeEditor::~TfKvEarthSkyDomeEditor()
{
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(this);
    if (FSkyDome)
        FSkyDome->OnBeforeEditorClose(this);
}

void TfKvEarthSkyDomeEditor::Apply()
{
    if (!FSkyDome)
        return;
    FSkyDome->SetDisplayName(leName->text());
    // The dome may refuse this while a map hides it; the check box is not read back, so it can
    // then differ from the real state.
    FSkyDome->SetVisible(cbVisible->isChecked());
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (TekKalvoraManager *m = g->KalvoraManager())
            m->RefreshTree();
}

void TfKvEarthSkyDomeEditor::bOKClick()
{
    // Must come before close(), which sets off the deletion of this dialog.
    Apply();
    close();
}

void TfKvEarthSkyDomeEditor::bCloseClick()
{
    close();
}
