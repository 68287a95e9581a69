/*
 * Builds two dialogs over a map layer, with small file-local helpers that create named widgets and
 * load and store form placement through the program registry. In the first, the chosen symbol file
 * and field name drive UpdateImportButton through textChanged, and ImportSymbols then applies the
 * symbols to the GIS layer, saves its configuration and redraws the viewer. In the second,
 * InitControls picks the one page that fits the layer's source kind and remembers the original
 * file name or address. Apply later compares against those originals and reloads the layer only on
 * a difference. The FInitializing flag keeps text set by the program from being treated as a file
 * chosen by the user.
 */
#include "kvMapLayerSourceEditors.h"
#include "qmHelp.h"

#include "kvDataset.h"
#include "kvDatasetFrames.h"
#include "kvDatasetManager.h"
#include "kvKalvoraGlobal.h"
#include "kvMap.h"
#include "kvMapLayerVector.h"
#include "kvUserQuestion.h"
#include "qmRegistry.h"
#include "qmSymbols.h"
#include "qmTatukAttributes.h"
#include "qmTatukUtils.h"

#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The parent passed in owns the button, so callers keep a plain pointer and never delete it. The
// object name is the same as the member's name, which lets the control be found by name.
QPushButton *SourceEditorsButton(const QString &AName, const QString &AText, QWidget *AParent)
{
    auto *b = new QPushButton(AText, AParent);
    b->setObjectName(AName);
    return b;
}

QRadioButton *SourceEditorsRadio(const QString &AName, const QString &AText, QWidget *AParent)
{
    auto *b = new QRadioButton(AText, AParent);
    b->setObjectName(AName);
    return b;
}

// A read-only edit still emits textChanged when setText is called, and both dialogs rely on that
// to react to values that come from a file or field dialog.
QLineEdit *SourceEditorsEdit(const QString &AName, QWidget *AParent, bool AReadOnly)
{
    auto *e = new QLineEdit(AParent);
    e->setObjectName(AName);
    e->setReadOnly(AReadOnly);
    return e;
}

// Reads under the key that SourceEditorsStorePlacement writes, since both get it from
// GetFormKeyName for the same form. Without a program registry the form just keeps its default
// placement.
void SourceEditorsRestorePlacement(QWidget *AForm)
{
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(TqmRegistry::GetFormKeyName(AForm), AForm);
}

// Falls back to dstNone both when there is no dataset manager and when the name is unknown, so the
// caller needs no null checks of its own.
TekKvDatasetType DatasetTypeNamed(const QString &AName)
{
    TekKalvoraDatasetManager *m = KalvoraDatasetManager();
    TekKvDataset *d = m ? m->GetDataset(AName) : nullptr;
    return d ? d->DatasetType() : TekKvDatasetType::dstNone;
}

void SourceEditorsStorePlacement(QWidget *AForm)
{
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(TqmRegistry::GetFormKeyName(AForm), AForm);
}

} // namespace

// ---------------------------------------------------------------- vector layer

TfKvMapLayerVectorEditor::TfKvMapLayerVectorEditor(TekKvMapLayerVector *ALayer, QWidget *AParent)
    : QDialog(AParent), FKvMapLayerVector(ALayer), FGISLayerVector(ALayer ? ALayer->GISLayerVector() : nullptr)
{
    // The GIS layer is fetched once, in the initializer list, and is null when there is no layer.
    // The dialog still opens then, and SelectField and ImportSymbols return at once.
    SetHelpContext(this, 10280);
    setObjectName(QStringLiteral("fKvMapLayerVectorEditor"));
    setWindowTitle(QStringLiteral("Vector Layer"));
    auto *layout = new QVBoxLayout(this);
    auto *import = new QGroupBox(QStringLiteral("Import Symbols"), this);
    import->setObjectName(QStringLiteral("gbImportSymbols"));
    auto *il = new QVBoxLayout(import);
    auto *intro = new QLabel(QStringLiteral("With this feature colors from a symbol file can be imported and assigned "
                                            "to features based on a field value in the vector layer."),
                             import);
    intro->setObjectName(QStringLiteral("lImportSymbols"));
    intro->setWordWrap(true);
    il->addWidget(intro);

    auto *file = new QGroupBox(QStringLiteral("Symbol File"), import);
    file->setObjectName(QStringLiteral("gbSymbolFile"));
    auto *fl = new QFormLayout(file);
    eSymbolFile = SourceEditorsEdit(QStringLiteral("eSymbolFile"), file, true);
    bSymbolFile = SourceEditorsButton(QStringLiteral("bSymbolFile"), QStringLiteral("..."), file);
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(eSymbolFile);
    fileRow->addWidget(bSymbolFile);
    fl->addRow(new QLabel(QStringLiteral("Symbol File (*.csv):"), file), fileRow);
    rbSymbolFileCode = SourceEditorsRadio(QStringLiteral("rbSymbolFileCode"), QStringLiteral("Match Code"), file);
    // Matching by code is the default. Radio buttons exclude each other only among siblings of one
    // parent, so this pair has to stay inside its own group box, apart from the pair under
    // Settings.
    rbSymbolFileCode->setChecked(true);
    rbSymbolFileValue = SourceEditorsRadio(QStringLiteral("rbSymbolFileValue"), QStringLiteral("Match Value"), file);
    fl->addRow(rbSymbolFileCode);
    fl->addRow(rbSymbolFileValue);
    il->addWidget(file);

    auto *vector = new QGroupBox(QStringLiteral("Vector Layer"), import);
    vector->setObjectName(QStringLiteral("gbVectorLayer"));
    auto *vl = new QFormLayout(vector);
    eVectorLayerField = SourceEditorsEdit(QStringLiteral("eVectorLayerField"), vector, true);
    bVectorLayerField = SourceEditorsButton(QStringLiteral("bVectorLayerField"), QStringLiteral("Select..."), vector);
    auto *fieldRow = new QHBoxLayout;
    fieldRow->addWidget(eVectorLayerField);
    fieldRow->addWidget(bVectorLayerField);
    vl->addRow(new QLabel(QStringLiteral("Match Field:"), vector), fieldRow);
    il->addWidget(vector);

    auto *settings = new QGroupBox(QStringLiteral("Settings"), import);
    settings->setObjectName(QStringLiteral("gbSettings"));
    auto *sl = new QVBoxLayout(settings);
    rbSettingsAll =
        SourceEditorsRadio(QStringLiteral("rbSettingsAll"), QStringLiteral("Import All Symbols In File"), settings);
    // The default imports the whole file. ImportSymbols reads only rbSettingsUsed, so this button
    // matters just as the other state of that pair.
    rbSettingsAll->setChecked(true);
    rbSettingsUsed = SourceEditorsRadio(QStringLiteral("rbSettingsUsed"),
                                        QStringLiteral("Import Only Symbols Currently Used In Layer"), settings);
    sl->addWidget(rbSettingsAll);
    sl->addWidget(rbSettingsUsed);
    il->addWidget(settings);
    bSymbolsImport = SourceEditorsButton(QStringLiteral("bSymbolsImport"), QStringLiteral("Import"), import);
    il->addWidget(bSymbolsImport);
    layout->addWidget(import);

    auto *buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("pnlButtons"));
    buttons->addStretch();
    bClose = SourceEditorsButton(QStringLiteral("bClose"), QStringLiteral("Close"), this);
    buttons->addWidget(bClose);
    layout->addLayout(buttons);

    // Both edits are read-only, so these signals come from the setText calls in SelectSymbolFile
    // and SelectField. That makes them enough to keep the Import button up to date.
    connect(eSymbolFile, &QLineEdit::textChanged, this, &TfKvMapLayerVectorEditor::UpdateImportButton);
    connect(eVectorLayerField, &QLineEdit::textChanged, this, &TfKvMapLayerVectorEditor::UpdateImportButton);
    connect(bSymbolFile, &QPushButton::clicked, this, &TfKvMapLayerVectorEditor::SelectSymbolFile);
    connect(bVectorLayerField, &QPushButton::clicked, this, &TfKvMapLayerVectorEditor::SelectField);
    connect(bSymbolsImport, &QPushButton::clicked, this, &TfKvMapLayerVectorEditor::ImportSymbols);
    connect(bClose, &QPushButton::clicked, this, &QDialog::accept);
    SourceEditorsRestorePlacement(this);
    // Both edits are still empty here and have sent no signal, so this call is what disables
    // Import at the start.
    UpdateImportButton();
    bClose->setFocus();
}

// Placement is stored on destruction, so it is kept however the dialog was closed. The edits and
// buttons still exist while this body runs, because QWidget deletes its children later.
TfKvMapLayerVectorEditor::~TfKvMapLayerVectorEditor()
{
    SourceEditorsStorePlacement(this);
}

// Import needs an existing regular file and a field name. An empty path or a folder fails isFile:
// with a file chosen but no field the button stays disabled, and choosing the field enables it.
// The file is tested only when one of the texts changes, so ImportSymbols must still cope with a
// file that has gone since.
void TfKvMapLayerVectorEditor::UpdateImportButton()
{
    bSymbolsImport->setEnabled(QFileInfo(eSymbolFile->text()).isFile() && !eVectorLayerField->text().isEmpty());
}

void TfKvMapLayerVectorEditor::SelectSymbolFile()
{
    TFileNameQuestion q;
    q.Title = QStringLiteral("Select Symbol File");
    q.NameFilters = {QStringLiteral("CSV File (*.csv)")};
    q.Owner = this;
    if (AskFileName(q) && !q.FileName.isEmpty())
        eSymbolFile->setText(q.FileName);
}

void TfKvMapLayerVectorEditor::SelectField()
{
    if (!FGISLayerVector)
        return;
    TfTatukSelectField dlg(this);
    dlg.SetLayerVector(FGISLayerVector);
    if (dlg.exec() != QDialog::Accepted)
        return;
    // An accepted dialog can still return no field, and in that case the field chosen earlier
    // stays.
    if (const TkvGisField *field = dlg.FieldInfo())
        eVectorLayerField->setText(field->Name);
}

// Each radio pair becomes one flag: rbSettingsUsed unchecked means the whole file,
// rbSymbolFileValue unchecked means matching by code. FKvMapLayerVector is used without a check
// because FGISLayerVector can only be set when the layer itself was given.
void TfKvMapLayerVectorEditor::ImportSymbols()
{
    if (!FGISLayerVector)
        return;
    TqmSymbols symbols;
    if (!symbols.OpenCSV(eSymbolFile->text()))
        return; // nothing to import
    if (symbols.Count() > 0)
        Tatuk_ApplySymbols(FGISLayerVector, &symbols, eVectorLayerField->text(), rbSettingsUsed->isChecked(),
                           rbSymbolFileValue->isChecked());
    // Reached also when the file opened but held no symbols. The configuration is saved before the
    // viewer check, so a layer without a viewer keeps its new symbols too.
    FKvMapLayerVector->SaveGISConfig();
    if (FGISLayerVector->Viewer)
        FGISLayerVector->Viewer->Update();
}

// ---------------------------------------------------------------- layer source

TfKvMapLayerDataEditor::TfKvMapLayerDataEditor(TekKvMapLayer *ALayer, QWidget *AParent)
    : QDialog(AParent), FKvMapLayer(ALayer)
{
    SetHelpContext(this, 10274);
    setObjectName(QStringLiteral("fKvMapLayerDataEditor"));
    setWindowTitle(QStringLiteral("Layer Source Data"));
    auto *layout = new QVBoxLayout(this);
    // One page per source kind. A stacked widget has no tabs, so the user sees only the page that
    // InitControls selects.
    PageControl = new QStackedWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    layout->addWidget(PageControl);

    tsDataset = new QWidget(PageControl);
    tsDataset->setObjectName(QStringLiteral("tsDataset"));
    auto *dl = new QVBoxLayout(tsDataset);
    // The layer's dataset is shown, not chosen here.
    frDataset = new TfrKalvoraDataset(tsDataset);
    frDataset->setObjectName(QStringLiteral("frDataset"));
    frDataset->bSelect->setEnabled(false);
    frDataset->bSelect->hide();
    frDataset->bClear->hide();
    dl->addWidget(frDataset);
    dl->addStretch();
    PageControl->addWidget(tsDataset);

    tsObject = new QWidget(PageControl);
    tsObject->setObjectName(QStringLiteral("tsObject"));
    auto *ol = new QFormLayout(tsObject);
    leObject = SourceEditorsEdit(QStringLiteral("leObject"), tsObject, true);
    ol->addRow(new QLabel(QStringLiteral("Object Name:"), tsObject), leObject);
    PageControl->addWidget(tsObject);

    tsExternal = new QWidget(PageControl);
    tsExternal->setObjectName(QStringLiteral("tsExternal"));
    auto *el = new QFormLayout(tsExternal);
    eExternalSource = SourceEditorsEdit(QStringLiteral("eExternalSource"), tsExternal, true);
    bExternalSource = SourceEditorsButton(QStringLiteral("bExternalSource"), QStringLiteral("..."), tsExternal);
    auto *row = new QHBoxLayout;
    row->addWidget(eExternalSource);
    row->addWidget(bExternalSource);
    el->addRow(new QLabel(QStringLiteral("Source File:"), tsExternal), row);
    PageControl->addWidget(tsExternal);

    tsWeb = new QWidget(PageControl);
    tsWeb->setObjectName(QStringLiteral("tsWeb"));
    auto *wl = new QFormLayout(tsWeb);
    // Unlike the file name, the address is typed by hand, so this edit is writable and has no
    // button beside it.
    eWebURL = SourceEditorsEdit(QStringLiteral("eWebURL"), tsWeb, false);
    wl->addRow(new QLabel(QStringLiteral("Web Service URL:"), tsWeb), eWebURL);
    auto *type = new QGroupBox(QStringLiteral("Web Service Type (read only)"), tsWeb);
    type->setObjectName(QStringLiteral("gbWebServiceType"));
    auto *tl = new QVBoxLayout(type);
    rbWebServiceTypeWMS =
        SourceEditorsRadio(QStringLiteral("rbWebServiceTypeWMS"), QStringLiteral("Web Map Service (WMS)"), type);
    rbWebServiceTypeWFS =
        SourceEditorsRadio(QStringLiteral("rbWebServiceTypeWFS"), QStringLiteral("Web Feature Service (WFS)"), type);
    // The type is only displayed: the buttons are disabled here, InitControls ticks them and Apply
    // never reads them.
    for (QRadioButton *rb : {rbWebServiceTypeWMS, rbWebServiceTypeWFS}) {
        rb->setEnabled(false);
        tl->addWidget(rb);
    }
    wl->addRow(type);
    PageControl->addWidget(tsWeb);

    auto *buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("pButtons"));
    buttons->addStretch();
    bOK = SourceEditorsButton(QStringLiteral("bOK"), QStringLiteral("OK"), this);
    bApply = SourceEditorsButton(QStringLiteral("bApply"), QStringLiteral("Apply"), this);
    bClose = SourceEditorsButton(QStringLiteral("bClose"), QStringLiteral("Close"), this);
    for (QPushButton *b : {bOK, bApply, bClose})
        buttons->addWidget(b);
    layout->addLayout(buttons);

    connect(bExternalSource, &QPushButton::clicked, this, &TfKvMapLayerDataEditor::SelectSourceFile);
    connect(eExternalSource, &QLineEdit::textChanged, this, &TfKvMapLayerDataEditor::SourceFileChanged);
    connect(bApply, &QPushButton::clicked, this, &TfKvMapLayerDataEditor::Apply);
    // OK applies first and then closes. Close merely rejects, which does not take back what an
    // earlier Apply has already sent to the layer.
    connect(bOK, &QPushButton::clicked, this, [this] {
        Apply();
        accept();
    });
    connect(bClose, &QPushButton::clicked, this, &QDialog::reject);
    SourceEditorsRestorePlacement(this);
    // Runs last because it fills widgets from all pages. The signals are already connected by now,
    // which is why it has to raise FInitializing. It dereferences the layer, so this dialog must
    // be given one.
    InitControls();
}

TfKvMapLayerDataEditor::~TfKvMapLayerDataEditor()
{
    SourceEditorsStorePlacement(this);
}

void TfKvMapLayerDataEditor::InitControls()
{
    // Setting the file name below emits textChanged while FExternalExt is still empty. Without the
    // flag, SourceFileChanged would compare "shp" with "" for a file such as roads.shp, show the
    // type message and put back an empty FOldSource.
    FInitializing = true;
    // Only external and web layers have something to apply. For the other kinds OK and Apply are
    // hidden at the end and Close remains.
    bool editable = false;
    switch (FKvMapLayer->MapLayerBase()) {
    case TekKvMapLayerBase::mlbDataset:
        PageControl->setCurrentWidget(tsDataset);
        // Whatever its type.
        frDataset->InitControls(FKvMapLayer->DatasetName(), DatasetTypeNamed(FKvMapLayer->DatasetName()));
        // Set once more after the frame's own InitControls, so the button ends up disabled
        // whatever that call does with it.
        frDataset->bSelect->setEnabled(false);
        break;
    case TekKvMapLayerBase::mlbObject:
        PageControl->setCurrentWidget(tsObject);
        leObject->setText(FKvMapLayer->ObjectDisplayName());
        break;
    case TekKvMapLayerBase::mlbExternal: {
        PageControl->setCurrentWidget(tsExternal);
        editable = true;
        // Two originals are kept, the name as stored and the name as resolved. Apply treats either
        // one as unchanged.
        FOrigFileName = FKvMapLayer->ExternalFileNameOrig();
        const QString file = FKvMapLayer->ExternalFileName();
        eExternalSource->setText(file);
        FOrigResolved = file;
        // This suffix fixes the type that a replacement file must have. It is kept in its original
        // case, and SourceFileChanged compares without regard to case, so SHP accepts shp.
        FExternalExt = QFileInfo(file).suffix();
        QPalette p = eExternalSource->palette();
        // Red marks a source that is not online, and that test comes first. Blue marks one that is
        // online and was found locally. Otherwise the normal text colour stays.
        if (!FKvMapLayer->Online())
            p.setColor(QPalette::Text, Qt::red);
        else if (FKvMapLayer->SourceFoundLocal())
            p.setColor(QPalette::Text, Qt::blue);
        eExternalSource->setPalette(p);
        break;
    }
    case TekKvMapLayerBase::mlbWeb:
        PageControl->setCurrentWidget(tsWeb);
        editable = true;
        FOrigURL = FKvMapLayer->URL();
        eWebURL->setText(FOrigURL);
        rbWebServiceTypeWMS->setChecked(FKvMapLayer->MapWebType() == TekKvMapWebType::mwtWMS);
        rbWebServiceTypeWFS->setChecked(FKvMapLayer->MapWebType() == TekKvMapWebType::mwtWFS);
        // The program's own world map service keeps its address to itself.
        if (TekKalvoraGlobal *g = KalvoraGlobal())
            if (FKvMapLayer->GISLayer() && !g->URL_OpenStreetMap_World().isEmpty()
                && FKvMapLayer->GISLayer()->Path == g->URL_OpenStreetMap_World())
                eWebURL->setVisible(false);
        break;
    case TekKvMapLayerBase::mlbNone: break;
    }
    bOK->setVisible(editable);
    bApply->setVisible(editable);
    FInitializing = false;
}

void TfKvMapLayerDataEditor::SelectSourceFile()
{
    // Must be taken before setText below, because SourceFileChanged runs inside that call and puts
    // this value back when it refuses the new file.
    FOldSource = eExternalSource->text();
    TFileNameQuestion q;
    q.Title = QStringLiteral("Select Source File");
    q.NameFilters = Tatuk_LayerFileFilterQt().split(QStringLiteral(";;"));
    q.Owner = this;
    const QString ext = QFileInfo(FOldSource).suffix();
    if (!ext.isEmpty()) {
        q.DefaultSuffix = ext;
        // Patterns are the 2nd, 4th, ... parts of the filter.
        const QStringList parts = Tatuk_LayerFileFilter().split(QLatin1Char('|'));
        // Parts alternate between caption and pattern, and the filter index counts from 1. With
        // "A|*.shp|B|*.dxf" and the extension dxf, the match is at i = 3, giving 3 / 2 + 1 = 2.
        // The whole pattern is compared, so an entry that joins several patterns does not match
        // and the index keeps its default.
        for (int i = 1; i < parts.size(); i += 2)
            if (parts[i].compare(QStringLiteral("*.") + ext, Qt::CaseInsensitive) == 0) {
                q.FilterIndex = i / 2 + 1;
                break;
            }
    }
    if (AskFileName(q) && !q.FileName.isEmpty())
        eExternalSource->setText(q.FileName);
    // The red or blue set by InitControls described the file shown at opening, so the text goes
    // back to the dialog's normal colour.
    QPalette p = eExternalSource->palette();
    p.setColor(QPalette::Text, palette().color(QPalette::WindowText));
    eExternalSource->setPalette(p);
}

// Called synchronously from setText in SelectSourceFile. A file with the same suffix is simply
// left in the edit and reaches the layer only through Apply.
void TfKvMapLayerDataEditor::SourceFileChanged(const QString &AFileName)
{
    if (FInitializing)
        return;
    if (QFileInfo(AFileName).suffix().compare(FExternalExt, Qt::CaseInsensitive) != 0) {
        AskUser(QStringLiteral("New source file must be of same type!"), TMsgDlgType::mtInformation,
                {TMsgDlgBtn::mbOK});
        // Putting the old name back emits textChanged again and re-enters this method. The raised
        // flag makes that inner call return at once.
        const bool wasInitializing = FInitializing;
        FInitializing = true;
        eExternalSource->setText(FOldSource);
        FInitializing = wasInitializing;
    }
}

// Sets the new source first and then refreshes, since the refresh reads from the source the layer
// holds. Dataset and object layers fall to the default and change nothing.
void TfKvMapLayerDataEditor::Apply()
{
    switch (FKvMapLayer->MapLayerBase()) {
    case TekKvMapLayerBase::mlbExternal:
        // Both comparisons must differ. If the stored name is roads.shp and it was resolved to
        // C:/gis/roads.shp, the edit shows the long form at opening. Comparing with the stored
        // name alone would count that as a change and replace the short name, although the user
        // chose nothing.
        if (eExternalSource->text().compare(FOrigFileName, Qt::CaseInsensitive) != 0
            && eExternalSource->text().compare(FOrigResolved, Qt::CaseInsensitive) != 0) {
            FKvMapLayer->SetExternalFileName(eExternalSource->text());
            FKvMapLayer->RefreshData();
        }
        break;
    case TekKvMapLayerBase::mlbWeb:
        if (eWebURL->text().compare(FOrigURL, Qt::CaseInsensitive) != 0) {
            FKvMapLayer->SetURL(eWebURL->text());
            FKvMapLayer->RefreshData();
        }
        break;
    default: break;
    }
}
