/*
 * Shows and edits the basic settings of one voxel model. SetKvVoxels copies the model's values
 * into the controls, and Apply checks them, writes them back and updates the displays and the
 * object tree. RefreshData builds on both: it applies, reloads the voxels, then fills the controls
 * again. The form deletes itself on close and tells the model so from its destructor, and
 * RegisterVoxelsEditor hands voxel models the function that creates it.
 */
#include "kvVoxelsEditor.h"

#include "kvDatasetManager.h"
#include "kvDatasetVoxels.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvUserQuestion.h"
#include "kvVoxels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfKvVoxelsEditor::TfKvVoxelsEditor(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("fKvVoxelsEditor"));
    setWindowTitle(QStringLiteral("Voxels"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    leName = new QLineEdit(this);
    form->addRow(QStringLiteral("Name:"), leName);
    cbDataset = new QComboBox(this);
    form->addRow(QStringLiteral("Dataset:"), cbDataset);
    cbPoints = new QCheckBox(QStringLiteral("Show Voxel Points"), this);
    cbCubes = new QCheckBox(QStringLiteral("Show Voxel Cubes"), this);
    cbNodeCubes = new QCheckBox(QStringLiteral("Show Octree Node Cubes"), this);
    form->addRow(cbPoints);
    form->addRow(cbCubes);
    form->addRow(cbNodeCubes);
    layout->addLayout(form);
    auto *buttons = new QHBoxLayout;
    bRefresh = new QPushButton(QStringLiteral("Refresh Data..."), this);
    bApply = new QPushButton(QStringLiteral("Apply"), this);
    bOK = new QPushButton(QStringLiteral("OK"), this);
    bOK->setDefault(true);
    bClose = new QPushButton(QStringLiteral("Close"), this);
    buttons->addWidget(bRefresh);
    buttons->addStretch();
    buttons->addWidget(bApply);
    buttons->addWidget(bOK);
    buttons->addWidget(bClose);
    layout->addLayout(buttons);
    connect(bApply, &QPushButton::clicked, this, [this] { Apply(); });
    // A failed check keeps the form open, so nothing typed is lost.
    connect(bOK, &QPushButton::clicked, this, [this] {
        if (Apply())
            close();
    });
    connect(bClose, &QPushButton::clicked, this, &QWidget::close);
    connect(bRefresh, &QPushButton::clicked, this, [this] { RefreshData(); });
}

TfKvVoxelsEditor::~TfKvVoxelsEditor()
{
    // A form that was never bound, or was bound to null, has no model to tell.
    if (FKvVoxels)
        FKvVoxels->OnBeforeEditorClose(this);
}

void TfKvVoxelsEditor::SetKvVoxels(TekKvVoxels *AValue)
{
    FKvVoxels = AValue;
    if (!AValue)
        return;
    leName->setText(AValue->DisplayName());
    cbDataset->clear();
    if (TekKalvoraDatasetManager *dm = KalvoraDatasetManager())
        for (int i = 0; i < dm->Count(); ++i)
            if (auto *ds = dynamic_cast<TekKvDatasetVoxels *>(dm->GetItem(i)))
                cbDataset->addItem(ds->DatasetName());
    // findText returns -1 when the model's dataset is not in the list, which leaves the box
    // without a choice, and Apply then asks for a dataset.
    cbDataset->setCurrentIndex(cbDataset->findText(AValue->DatasetName()));
    cbPoints->setChecked(AValue->VoxelPoints()->Visible());
    cbCubes->setChecked(AValue->VoxelCubes()->Visible());
    cbNodeCubes->setChecked(AValue->NodeCubes()->Visible());
}

bool TfKvVoxelsEditor::Apply()
{
    if (!FKvVoxels)
        return false;
    if (leName->text().trimmed().isEmpty()) {
        AskUser(QStringLiteral("Enter object name"), TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK});
        return false;
    }
    if (cbDataset->currentText().isEmpty()) {
        AskUser(QStringLiteral("Select a voxel dataset"), TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK});
        return false;
    }
    if (leName->text().trimmed() != FKvVoxels->DisplayName())
        FKvVoxels->SetDisplayName(leName->text().trimmed());
    FKvVoxels->SetDatasetName(cbDataset->currentText());
    // Compared before SetVisible below overwrites the old state; afterwards the two would always
    // be equal and the points would never be updated.
    const bool points = cbPoints->isChecked() != FKvVoxels->VoxelPoints()->Visible();
    FKvVoxels->VoxelPoints()->SetVisible(cbPoints->isChecked());
    FKvVoxels->VoxelCubes()->SetVisible(cbCubes->isChecked());
    FKvVoxels->NodeCubes()->SetVisible(cbNodeCubes->isChecked());
    // The points are updated only when their switch changed, while both kinds of cubes are updated
    // at each Apply.
    if (points)
        FKvVoxels->UpdateVoxelPoints();
    FKvVoxels->UpdateVoxelCubes();
    FKvVoxels->UpdateNodeCubes();
    FKvVoxels->UpdateOnline();
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (TekKalvoraManager *m = g->KalvoraManager())
            m->RefreshTree();
    return true;
}

void TfKvVoxelsEditor::RefreshData()
{
    // Apply also returns false without a model, so FKvVoxels is not null below this check.
    if (!Apply())
        return;
    FKvVoxels->RefreshData();
    // Reloading the data may have changed what the controls show, so they are filled again from
    // the model.
    SetKvVoxels(FKvVoxels);
}

void RegisterVoxelsEditor()
{
    TekKvVoxels::SetEditorFactory([](TekKvVoxels *AModel) -> QObject * {
        auto *editor = new TfKvVoxelsEditor(nullptr);
        editor->SetKvVoxels(AModel);
        return editor;
    });
}
