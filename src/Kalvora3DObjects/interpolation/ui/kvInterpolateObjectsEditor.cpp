/*
 * Builds a small modal dialog in which list row i stands for FObjects[i].
 * ShowInterpolateObjectsEditor fills the rows, and Execute walks them, looks up the interpolation
 * source of each object and starts its wizard. Dialog values are read from the program registry at
 * construction and written back at destruction.
 */
#include "kvInterpolateObjectsEditor.h"

#include "kvInterpolation.h"
#include "kvInterpolationSources.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraSettings.h"
#include "kvObject.h"
#include "qmRegistry.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TfKalvoraInterpolateObjectsEditor::TfKalvoraInterpolateObjectsEditor(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("fKalvoraInterpolateObjectsEditor"));
    setWindowTitle(QStringLiteral("Interpolate Objects"));
    auto *layout = new QVBoxLayout(this);
    FList = new QListWidget(this);
    layout->addWidget(FList);
    FSceneExtent = new QCheckBox(QStringLiteral("Interpolate Grids Using Current Scene Extent Values"), this);
    layout->addWidget(FSceneExtent);
    auto *buttons = new QHBoxLayout();
    buttons->addStretch();
    FExecute = new QPushButton(QStringLiteral("Execute"), this);
    FExecute->setDefault(true);
    FClose = new QPushButton(QStringLiteral("Close"), this);
    buttons->addWidget(FExecute);
    buttons->addWidget(FClose);
    layout->addLayout(buttons);
    connect(FExecute, &QPushButton::clicked, this, [this]() { Execute(); });
    connect(FClose, &QPushButton::clicked, this, &QDialog::accept);
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(this);
}

TfKalvoraInterpolateObjectsEditor::~TfKalvoraInterpolateObjectsEditor()
{
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(this);
}

void TfKalvoraInterpolateObjectsEditor::SetObjects(const std::vector<TekKvObject *> &AObjects)
{
    FObjects = AObjects;
    FList->clear();
    for (TekKvObject *o : FObjects) {
        // A null object still gets a row, with an empty name. Leaving it out would shift the later
        // rows against FObjects, and Execute would then run the wrong object.
        auto *item = new QListWidgetItem(o ? o->DisplayName() : QString(), FList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
}

void TfKalvoraInterpolateObjectsEditor::Execute()
{
    for (int i = 0; i < FList->count() && i < int(FObjects.size()); ++i) {
        QListWidgetItem *item = FList->item(i);
        IekKvInterpolation *interpolation = InterpolationSourceOf(FObjects[std::size_t(i)]);
        if (item->checkState() != Qt::Checked || !interpolation)
            continue;
        // Selecting the row shows which object is being handled while its wizard is open.
        FList->setCurrentRow(i);
        // The extent goes into the object's interpolation before the wizard starts, so the wizard
        // works from it. Nothing here puts the earlier extent back afterwards, and the spacing is
        // not touched.
        if (FSceneExtent->isChecked())
            if (TekKalvoraSettings *settings = ProjectSettings())
                if (TekKalvoraInterpolation *ip = interpolation->InterpInterpolation())
                    ip->GridExtent.Assign(&settings->SceneExtent());
        interpolation->InterpShowWizardFast();
    }
}

void ShowInterpolateObjectsEditor(const std::vector<TekKvObject *> &AObjects, QWidget *AParent)
{
    if (AObjects.empty())
        return;
    TfKalvoraInterpolateObjectsEditor editor(AParent);
    editor.SetObjects(AObjects);
    editor.exec();
}
