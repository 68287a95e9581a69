/*
 * Builds the dialog that edits a group object's name, visibility and remark, and gives TekKvObject
 * its legend windows and the showing and hiding of selected children. RegisterGroupObjectEditor
 * registers a factory that creates a dialog and binds it through SetKvObject; from then on the
 * controls hold copies, which reach the object only through bApplyClick. The dialog and the legend
 * windows delete themselves on close, so the object hears of their end: from the editor's
 * destructor, or from a legend's before-close callback.
 */
#include "kvObjectEditor.h"
#include "kvFormHost.h"
#include "kvObjectEditors.h"

#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraManagerTree.h"
#include "kvObject.h"
#include "qmColorScaleLegend.h"
#include "qmRegistry.h"
#include "qmSymbolsLegend.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

TfKvObjectEditor::TfKvObjectEditor(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("fKvObjectEditor"));
    setWindowTitle(QStringLiteral("Group Object"));
    // The factory creates the dialog without a parent, so closing it is what frees it and runs the
    // destructor.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    leName = new QLineEdit(this);
    form->addRow(QStringLiteral("Name:"), leName);
    cbVisible = new QCheckBox(QStringLiteral("Visible"), this);
    form->addRow(cbVisible);
    mRemark = new QPlainTextEdit(this);
    form->addRow(QStringLiteral("Remark:"), mRemark);
    layout->addLayout(form);
    bSort = new QPushButton(QStringLiteral("Sort Objects"), this);
    layout->addWidget(bSort, 0, Qt::AlignLeft);
    auto *buttons = new QHBoxLayout;
    bApply = new QPushButton(QStringLiteral("Apply"), this);
    bOK = new QPushButton(QStringLiteral("OK"), this);
    bOK->setDefault(true);
    bClose = new QPushButton(QStringLiteral("Close"), this);
    buttons->addStretch();
    buttons->addWidget(bApply);
    buttons->addWidget(bOK);
    buttons->addWidget(bClose);
    layout->addLayout(buttons);
    connect(bApply, &QPushButton::clicked, this, &TfKvObjectEditor::bApplyClick);
    connect(bOK, &QPushButton::clicked, this, [this] {
        bApplyClick();
        close();
    });
    connect(bClose, &QPushButton::clicked, this, &QWidget::close);
    connect(bSort, &QPushButton::clicked, this, &TfKvObjectEditor::bSortClick);
    // Runs last, when the object name is set and the controls exist; the destructor makes the
    // matching SetValue call.
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(this);
}

TfKvObjectEditor::~TfKvObjectEditor()
{
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(this);
    // The object is held by a bare pointer, so it must still exist here, or be unbound with
    // SetKvObject(nullptr) beforehand.
    if (FKvObject)
        FKvObject->OnBeforeEditorClose(this);
}

void TfKvObjectEditor::SetKvObject(TekKvObject *AValue)
{
    FKvObject = AValue;
    // Null unbinds: the controls keep their last contents, and Apply and Sort then do nothing.
    if (!FKvObject)
        return;
    leName->setText(FKvObject->DisplayName());
    cbVisible->setChecked(FKvObject->Visible());
    mRemark->setPlainText(FKvObject->Remark());
}

void TfKvObjectEditor::bApplyClick()
{
    if (!FKvObject)
        return;
    // A blank name is ignored and the object keeps its old one; a changed name is stored trimmed,
    // so " North " becomes "North".
    if (!leName->text().trimmed().isEmpty() && leName->text() != FKvObject->DisplayName())
        FKvObject->SetDisplayName(leName->text().trimmed());
    if (cbVisible->isChecked() != FKvObject->Visible())
        FKvObject->SetVisible(cbVisible->isChecked());
    FKvObject->SetRemark(mRemark->toPlainText());
    // Comes after the three writes, so the tree is refreshed with the new values.
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (TekKalvoraManager *m = g->KalvoraManager())
            m->RefreshTree();
}

void TfKvObjectEditor::bSortClick()
{
    if (FKvObject)
        FKvObject->SortChildren();
}

void RegisterGroupObjectEditor()
{
    KvObjectEditors().Register(QStringLiteral("TekKvObject"), [](TekKvObject *AObject) -> QObject * {
        auto *editor = new TfKvObjectEditor(nullptr);
        editor->SetKvObject(AObject);
        return editor;
    });
}

// ---- legend windows and child visibility of scene objects ---------------------------------

void TekKvObject::ShowLegendColorScale(TqmColorScale *AColorScale)
{
    // A legend of the other kind is closed first. LegendForm() is then asked again: a window still
    // there is shown as it is, and AColorScale is used only when a new one is built.
    if (LegendForm() && !qobject_cast<TfColorScaleLegend *>(LegendForm()))
        FormHost()->Close(LegendForm());
    if (LegendForm()) {
        FormHost()->Show(LegendForm());
        return;
    }
    auto *legend = new TfColorScaleLegend(nullptr);
    legend->setAttribute(Qt::WA_DeleteOnClose);
    legend->SetColorScale(AColorScale);
    legend->setWindowTitle(DisplayName());
    // The callback captures this object, so the object must outlive the window or close it first.
    legend->SetOnBeforeClose([this](QObject *) { LegendFormBeforeClose(); });
    FLegendForm = legend;
    legend->show();
}

void TekKvObject::ShowLegendSymbols(TqmSymbols *ASymbols)
{
    // Follows the same steps as ShowLegendColorScale, with the symbols legend as the kind that may
    // stay open.
    if (LegendForm() && !qobject_cast<TfSymbolsLegend *>(LegendForm()))
        FormHost()->Close(LegendForm());
    if (LegendForm()) {
        FormHost()->Show(LegendForm());
        return;
    }
    auto *legend = new TfSymbolsLegend(nullptr);
    legend->setAttribute(Qt::WA_DeleteOnClose);
    legend->SetSymbols(ASymbols);
    legend->setWindowTitle(DisplayName());
    legend->SetOnBeforeClose([this](QObject *, auto &) { LegendFormBeforeClose(); });
    FLegendForm = legend;
    legend->show();
}

namespace {
void SetSelectedChildrenVisible(TekKvObject *AObject, bool AVisible)
{
    TekKalvoraGlobal *g = KalvoraGlobal();
    auto *tree = g ? dynamic_cast<TekKalvoraManagerTree *>(g->KalvoraManager()) : nullptr;
    if (!tree)
        return;
    // A local copy, so a selection change caused by SetVisible can't disturb the loop.
    const std::vector<TekKvNode *> selected = tree->SelectedNodes();
    // Looks at direct children only, and calls SetVisible just where the state really changes.
    for (int i = 0; i < AObject->Count(); ++i)
        if (auto *c = dynamic_cast<TekKvObject *>(AObject->Children(i)))
            if (c->TreeNode() && std::find(selected.begin(), selected.end(), c->TreeNode()) != selected.end()
                && c->Visible() != AVisible)
                c->SetVisible(AVisible);
}
} // namespace

void TekKvObject::ShowChildrenSelected()
{
    SetSelectedChildrenVisible(this, true);
}

void TekKvObject::HideChildrenSelected()
{
    SetSelectedChildrenVisible(this, false);
}
