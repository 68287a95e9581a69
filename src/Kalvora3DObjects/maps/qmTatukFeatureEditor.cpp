/*
 * Edits the geometry of one vector feature, or creates a new one, as numbers in a table. The parts
 * are copied into FTmpParts when the window is first shown, and the grid holds one of them at a
 * time. Grid edits reach FTmpParts only through StoreGrid, which runs when another part is clicked
 * and when the user applies. FOldPartIndex names the part the grid belongs to and must change
 * together with the grid's contents. The layer's shape is untouched until ApplyCreate rebuilds it
 * from FTmpParts.
 */
#include "qmTatukFeatureEditor.h"
#include "qmHelp.h"

#include "kvGisViewerWnd.h"
#include "kvLog.h"
#include "kvUserQuestion.h"
#include "qmRegistry.h"
#include "qmTatukAttributes.h"
#include "qmTextEditor.h"
#include "qmWidgetUtils.h"

#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QSaveFile>
#include <QShowEvent>
#include <QTableWidget>
#include <QTextStream>
#include <QVBoxLayout>

namespace {
// The root of the settings of the dialogs shared between the programs.
const char kFeatureEditorSettingsRoot[] = "Software\\Ekor\\Shared";

// The switch has no default; a value outside the listed types gives an empty name.
QString FeatureTypeName(TkvGisShapeType AType)
{
    switch (AType) {
    case TkvGisShapeType::stUnknown: return QStringLiteral("Unknown");
    case TkvGisShapeType::stPoint: return QStringLiteral("Point");
    case TkvGisShapeType::stMultiPoint: return QStringLiteral("MultiPoint");
    case TkvGisShapeType::stArc: return QStringLiteral("Polyline");
    case TkvGisShapeType::stPolygon: return QStringLiteral("Polygon");
    }
    return {};
}

// AHint may be null for a button without a tooltip. The parent owns the button.
QPushButton *FeatureEditorButton(QWidget *AParent, const char *AName, const char *ACaption, const char *AHint)
{
    auto *b = new QPushButton(QString::fromLatin1(ACaption), AParent);
    b->setObjectName(QString::fromLatin1(AName));
    if (AHint)
        b->setToolTip(QString::fromLatin1(AHint));
    return b;
}
} // namespace

// Builds the widgets and connections only; the shape and the layer are first read in showEvent.
// The object name has to be set before the settings are read at the end, because it forms their
// key.
TfTatukFeatureEditor::TfTatukFeatureEditor(QWidget *AOwner) : QDialog(AOwner)
{
    SetHelpContext(this, 5008);
    setObjectName(QStringLiteral("fTatukFeatureEditor"));
    setWindowTitle(QStringLiteral("Feature Editor"));
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout();
    grid->addWidget(new QLabel(QStringLiteral("Parts:"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Part Vertices:"), this), 0, 1);
    FParts = new QListWidget(this);
    FParts->setObjectName(QStringLiteral("lbParts"));
    grid->addWidget(FParts, 1, 0);
    FGrid = new QTableWidget(1, 2, this);
    FGrid->setObjectName(QStringLiteral("sgVertexes"));
    FGrid->horizontalHeader()->hide();
    FGrid->verticalHeader()->hide();
    FGrid->setColumnWidth(0, 100);
    FGrid->setColumnWidth(1, 100);
    FGrid->verticalHeader()->setDefaultSectionSize(18);
    // Makes a cell open for typing as soon as it is clicked or becomes current.
    FGrid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    grid->addWidget(FGrid, 1, 1);
    auto *partButtons = new QHBoxLayout();
    FAddPart = FeatureEditorButton(this, "bAddPart", "+", "Add shape part");
    FDeletePart = FeatureEditorButton(this, "bDeletePart", "-", "Delete selected shape part");
    partButtons->addWidget(FAddPart);
    partButtons->addWidget(FDeletePart);
    grid->addLayout(partButtons, 2, 0);
    auto *vertexButtons = new QHBoxLayout();
    QPushButton *add = FeatureEditorButton(this, "bAddVertex", "Add", "Add vertex");
    QPushButton *insert = FeatureEditorButton(this, "bInsertVertex", "Insert", "Insert vertex");
    QPushButton *del = FeatureEditorButton(this, "bDeleteVertex", "Delete", "Delete vertex");
    QPushButton *import =
        FeatureEditorButton(this, "bImport", "Import...", "Import vertices to selected part from file");
    QPushButton *exportB =
        FeatureEditorButton(this, "bExport", "Export...", "Export vertices from selected part to file");
    for (QPushButton *b : {add, insert, del, import, exportB})
        vertexButtons->addWidget(b);
    grid->addLayout(vertexButtons, 2, 1);
    layout->addLayout(grid);
    auto *bottom = new QHBoxLayout();
    bottom->addStretch();
    FApply = FeatureEditorButton(this, "bApplyCreate", "Apply", nullptr);
    QPushButton *close = FeatureEditorButton(this, "bClose", "Close", nullptr);
    bottom->addWidget(FApply);
    bottom->addWidget(close);
    layout->addLayout(bottom);

    connect(FAddPart, &QPushButton::clicked, this, &TfTatukFeatureEditor::AddPart);
    connect(FDeletePart, &QPushButton::clicked, this, &TfTatukFeatureEditor::DeletePart);
    connect(add, &QPushButton::clicked, this, &TfTatukFeatureEditor::AddVertex);
    connect(insert, &QPushButton::clicked, this, &TfTatukFeatureEditor::InsertVertex);
    connect(del, &QPushButton::clicked, this, &TfTatukFeatureEditor::DeleteVertex);
    connect(import, &QPushButton::clicked, this, &TfTatukFeatureEditor::ImportCsv);
    connect(exportB, &QPushButton::clicked, this, &TfTatukFeatureEditor::ExportCsv);
    connect(FApply, &QPushButton::clicked, this, &TfTatukFeatureEditor::ApplyCreate);
    // Closing does not apply: edits made since the last Apply or Create are dropped.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // itemClicked reports only the user's clicks, so the setCurrentRow calls in this class do not
    // run PartClicked again.
    connect(FParts, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *AItem) { PartClicked(FParts->row(AItem)); });
    // The editor opens where the user left it (the shared dialogs' settings).
    TqmRegistry(QString::fromLatin1(kFeatureEditorSettingsRoot)).GetValue(SharedDialogKeyName(objectName()), this);
}

// Saves the placement under the same key the constructor reads, so both must build it the same
// way.
TfTatukFeatureEditor::~TfTatukFeatureEditor()
{
    TqmRegistry(QString::fromLatin1(kFeatureEditorSettingsRoot)).SetValue(SharedDialogKeyName(objectName()), this);
}

void TfTatukFeatureEditor::showEvent(QShowEvent *AEvent)
{
    QDialog::showEvent(AEvent);
    // Loads once per window. Hiding and showing it again keeps the edits in progress instead of
    // reloading the shape.
    if (FShown)
        return;
    FShown = true;
    LoadParts();
    FillPartList();
    // Selecting a row in code does not count as a click, so the part index and the grid are set by
    // hand below.
    FParts->setCurrentRow(0);
    FOldPartIndex = 0;
    ShowPart(0);
    UpdateCaption();
}

// An existing shape's own type wins over the layer's default; with neither a shape nor a layer the
// type is unknown.
TkvGisShapeType TfTatukFeatureEditor::ShapeType() const
{
    if (FShape)
        return FShape->ShapeType;
    return FLayerVector ? FLayerVector->DefaultShapeType : TkvGisShapeType::stUnknown;
}

// Fills FTmpParts with copies of the shape's points. Without a shape it starts one part of zero
// points, with the fewest vertices the type needs: 2 for a polyline, 3 for a polygon, otherwise 1.
void TfTatukFeatureEditor::LoadParts()
{
    FTmpParts.clear();
    if (FShape) {
        for (int p = 0; p < FShape->PartCount(); ++p) {
            TqmTmpPart part;
            for (int i = 0; i < FShape->PartSize(p); ++i)
                part.push_back(FShape->PartPoint(p, i));
            // A ring that repeats its first point to close shows it once.
            if (FShape->ShapeType == TkvGisShapeType::stPolygon && part.size() > 2 && part.front().X == part.back().X
                && part.front().Y == part.back().Y)
                part.pop_back();
            FTmpParts.push_back(std::move(part));
        }
        return;
    }
    const TkvGisShapeType t = ShapeType();
    const std::size_t n = t == TkvGisShapeType::stArc ? 2 : (t == TkvGisShapeType::stPolygon ? 3 : 1);
    FTmpParts.push_back(TqmTmpPart(n, TkvGisPoint{0, 0}));
}

// Clears the list and with it the current row; callers that need a selection set it afterwards.
// Parts are numbered from 0, matching their index in FTmpParts.
void TfTatukFeatureEditor::FillPartList()
{
    FParts->clear();
    for (std::size_t i = 0; i < FTmpParts.size(); ++i)
        FParts->addItem(QString::number(i));
}

void TfTatukFeatureEditor::UpdateCaption()
{
    const QString type = FeatureTypeName(ShapeType());
    setWindowTitle((FShape ? QStringLiteral("Edit Shape: ") : QStringLiteral("Create Shape: ")) + type);
    FApply->setText(FShape ? QStringLiteral("Apply") : QStringLiteral("Create"));
    // The last part cannot be deleted; DeletePart checks the same limit itself.
    FDeletePart->setEnabled(FTmpParts.size() > 1);
}

// Replaces the grid's contents without storing them, so the caller must call StoreGrid first if
// the edits matter. A bad index or an empty part leaves one blank row, which gives the user a
// place to type.
void TfTatukFeatureEditor::ShowPart(int AIndex)
{
    FGrid->clearContents();
    FGrid->setRowCount(1);
    if (AIndex < 0 || AIndex >= static_cast<int>(FTmpParts.size()))
        return;
    const TqmTmpPart &part = FTmpParts[std::size_t(AIndex)];
    FGrid->setRowCount(std::max<int>(1, static_cast<int>(part.size())));
    const QLocale locale;
    for (int r = 0; r < static_cast<int>(part.size()); ++r)
        for (int c = 0; c < 2; ++c) {
            const double v = c == 0 ? part[std::size_t(r)].X : part[std::size_t(r)].Y;
            auto *item = new QTableWidgetItem(locale.toString(v, 'f', 1));
            // The cell shows one decimal; the full value stays with it until the cell is edited.
            item->setData(Qt::UserRole, v);
            FGrid->setItem(r, c, item);
        }
}

// Reads one cell, preferring the unrounded number behind it. A vertex at 12.3456 shows 12.3 in a
// locale with a decimal point; while the text still reads 12.3 the result is 12.3456, and after
// typing 12.4 it is 12.4. This way, storing a part that was only looked at does not round its
// coordinates. A blank or missing cell returns false.
bool TfTatukFeatureEditor::CellValue(int ARow, int ACol, double &AValue) const
{
    const QLocale locale;
    const QTableWidgetItem *item = FGrid->item(ARow, ACol);
    const QString text = item ? item->text().trimmed() : QString();
    if (item && item->data(Qt::UserRole).isValid()) {
        const double full = item->data(Qt::UserRole).toDouble();
        // The text has to be formatted exactly as in ShowPart; with another precision or locale,
        // untouched cells would count as edited and lose their decimals.
        if (text == locale.toString(full, 'f', 1)) {
            AValue = full;
            return true;
        }
    }
    bool ok = false;
    AValue = locale.toDouble(text, &ok);
    return ok;
}

// Stops at the first cell that is no number, moves the cursor there and tells the user the row,
// counted from 1. Blank rows fail too, so an added vertex must be filled in or deleted.
bool TfTatukFeatureEditor::CheckGrid()
{
    for (int r = 0; r < FGrid->rowCount(); ++r) {
        for (int c = 0; c < 2; ++c) {
            double v = 0;
            if (!CellValue(r, c, v)) {
                FGrid->setCurrentCell(r, c);
                MessageDlgOwnerCentered(this,
                                        QStringLiteral("Invalid numeric format in line ") + QString::number(r + 1),
                                        TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
                return false;
            }
        }
    }
    return true;
}

// Copies the grid into the part at FOldPartIndex. Returns false, with the part unchanged, when a
// cell is invalid.
bool TfTatukFeatureEditor::StoreGrid()
{
    if (!CheckGrid())
        return false;
    // A shape without parts has nothing to store into; this still counts as success so the caller
    // can go on.
    if (FOldPartIndex < 0 || FOldPartIndex >= static_cast<int>(FTmpParts.size()))
        return true;
    TqmTmpPart &part = FTmpParts[std::size_t(FOldPartIndex)];
    part.clear();
    for (int r = 0; r < FGrid->rowCount(); ++r) {
        TkvGisPoint p{0, 0};
        // The results need no check here because CheckGrid has just accepted these cells.
        CellValue(r, 0, p.X);
        CellValue(r, 1, p.Y);
        part.push_back(p);
    }
    return true;
}

// The part being left is stored before the grid is refilled. If that fails, the selection goes
// back to it, so the list and the grid keep showing the same part and the user can correct the
// cell.
void TfTatukFeatureEditor::PartClicked(int AIndex)
{
    if (!StoreGrid()) {
        FParts->setCurrentRow(FOldPartIndex);
        return;
    }
    FOldPartIndex = AIndex;
    ShowPart(AIndex);
}

// Appends an empty part. The grid and FOldPartIndex stay on the part shown before, so its pending
// edits are kept; the new part appears once it is clicked.
void TfTatukFeatureEditor::AddPart()
{
    FTmpParts.emplace_back();
    FillPartList();
    UpdateCaption();
}

// Needs a selected part, at least one other part and a Yes from the user.
void TfTatukFeatureEditor::DeletePart()
{
    const int i = FParts->currentRow();
    if (i < 0 || FTmpParts.size() < 2)
        return;
    if (MessageDlgOwnerCentered(this, QStringLiteral("Delete selected shape part?"), TMsgDlgType::mtConfirmation,
                                {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo})
        != TModalResult::mrYes)
        return;
    FTmpParts.erase(FTmpParts.begin() + i);
    FillPartList();
    // The indexes after the erased part have shifted, so the editor returns to part 0 and refills
    // the grid. StoreGrid is not called, since FOldPartIndex may now name a different part.
    FParts->setCurrentRow(0);
    FOldPartIndex = 0;
    ShowPart(0);
    UpdateCaption();
}

void TfTatukFeatureEditor::AddVertex()
{
    FGrid->setRowCount(FGrid->rowCount() + 1);
}

void TfTatukFeatureEditor::InsertVertex()
{
    // The blank row goes above the current one. With no current row the index is -1, which becomes
    // 0, the top of the grid.
    FGrid->insertRow(std::max(0, FGrid->currentRow()));
}

void TfTatukFeatureEditor::DeleteVertex()
{
    const int r = FGrid->currentRow();
    // The only row is emptied rather than removed, so the grid keeps at least one row to type in.
    if (FGrid->rowCount() <= 1) {
        FGrid->clearContents();
        return;
    }
    if (r >= 0)
        FGrid->removeRow(r);
}

// Writes a header and one line per vertex. QString::number ignores the user's locale and uses a
// decimal point, so a point (1.5, 2) becomes "1.5;2" everywhere and ReadVertexCsv can read it
// back. Up to 15 significant digits are kept, not the one decimal shown in the grid.
QString TfTatukFeatureEditor::VertexCsv(const TqmTmpPart &APart)
{
    QString text = QStringLiteral("X;Y\n");
    for (const TkvGisPoint &p : APart)
        text += QString::number(p.X, 'g', 15) + u';' + QString::number(p.Y, 'g', 15) + u'\n';
    return text;
}

// Appends the vertices to APart, so the caller passes an empty part. The first line is skipped as
// the header without looking at its text, and columns after the second are ignored. Numbers need a
// decimal point: "1,5;2" is refused.
bool TfTatukFeatureEditor::ReadVertexCsv(const QString &AText, TqmTmpPart &APart)
{
    const QStringList lines = AText.split(u'\n');
    for (int i = 1; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        // Text ending in a newline splits into an extra empty last line, which is accepted. A
        // blank line elsewhere has fewer than two fields and makes the read fail.
        if (line.isEmpty() && i == lines.size() - 1)
            break;
        const QStringList f = line.split(u';');
        bool okX = false, okY = false;
        const double x = f.size() >= 2 ? f[0].trimmed().toDouble(&okX) : 0;
        const double y = f.size() >= 2 ? f[1].trimmed().toDouble(&okY) : 0;
        if (!okX || !okY)
            return false;
        APart.push_back({x, y});
    }
    return true;
}

void TfTatukFeatureEditor::ImportCsv()
{
    const int i = FParts->currentRow();
    if (i < 0 || i >= static_cast<int>(FTmpParts.size()))
        return;
    TFileNameQuestion q;
    q.Title = QStringLiteral("Open CSV file");
    q.NameFilters = {QStringLiteral("CSV File (*.csv)")};
    q.Owner = this;
    if (!AskFileName(q))
        return;
    TqmTmpPart &part = FTmpParts[std::size_t(i)];
    // The file's vertices replace the selected part's; they are not added to it.
    part.clear();
    QFile f(q.FileName);
    const bool read = f.open(QIODevice::ReadOnly | QIODevice::Text);
    if (!read || !ReadVertexCsv(QString::fromUtf8(f.readAll()), part)) {
        WriteLog(QStringLiteral("Feature Editor: could not import %1").arg(q.FileName));
        MessageDlgOwnerCentered(this,
                                QStringLiteral("Could not import CSV file\nFile must contain the columns X and Y"),
                                TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
    // The part was written directly, not through the grid. Pointing FOldPartIndex at it and
    // refilling the grid keeps the next StoreGrid from writing older cells over it.
    FOldPartIndex = i;
    ShowPart(i);
}

// Exports what the grid shows, including edits not yet stored; FTmpParts stays as it is.
void TfTatukFeatureEditor::ExportCsv()
{
    if (!CheckGrid())
        return;
    TFileNameQuestion q;
    q.Save = true;
    q.Title = QStringLiteral("Export to CSV");
    q.NameFilters = {QStringLiteral("CSV File (*.csv)")};
    q.DefaultSuffix = QStringLiteral("csv");
    q.Owner = this;
    if (!AskFileName(q))
        return;
    TqmTmpPart shown;
    for (int r = 0; r < FGrid->rowCount(); ++r) {
        TkvGisPoint p{0, 0};
        CellValue(r, 0, p.X);
        CellValue(r, 1, p.Y);
        shown.push_back(p);
    }
    QSaveFile f(q.FileName);
    // QSaveFile replaces the target only on commit, so a failed write leaves an existing file with
    // its old contents.
    if (!f.open(QIODevice::WriteOnly) || f.write(VertexCsv(shown).toUtf8()) < 0 || !f.commit()) {
        WriteLog(QStringLiteral("Feature Editor: could not write %1").arg(q.FileName));
        MessageDlgOwnerCentered(this, QStringLiteral("Could not write %1").arg(q.FileName), TMsgDlgType::mtError,
                                {TMsgDlgBtn::mbOK});
    }
}

// Writes all parts into the shape, creating it first when there is none. The created shape is kept
// in FShape, so the button changes from Create to Apply and a second click updates that same
// shape.
void TfTatukFeatureEditor::ApplyCreate()
{
    if (!FLayerVector)
        return;
    // Runs before CreateShape, so an invalid number does not leave an empty shape in the layer.
    if (!StoreGrid())
        return;
    if (!FShape)
        FShape = FLayerVector->CreateShape(ShapeType());
    // Both lists are emptied together because the parts are rebuilt from nothing; each AddPart
    // must come before the points that belong to it.
    FShape->PartStarts.clear();
    FShape->Points.clear();
    for (const TqmTmpPart &part : FTmpParts) {
        FShape->AddPart();
        for (const TkvGisPoint &p : part)
            FShape->AddPoint(p.X, p.Y);
    }
    FShape->RecalcExtent();
    FLayerVector->RecalcExtent();
    // Only marks the layer as changed; nothing is written to a file here.
    FLayerVector->SetMustSave(true);
    if (FGIS)
        FGIS->update();
    UpdateCaption();
}
