/*
 * Shows the sources a manager holds in a modal grid dialog, lets the user filter, edit, locate,
 * create, move, convert or delete them, and installs that dialog and the per-class edit dialogs
 * into the program. The filter and the sets given by the caller decide through Listed which
 * sources become rows; a row carries its source as a raw pointer, so after a change to the manager
 * the grid is refilled, the selection put back and the actions updated, in that order. Changes go
 * straight into the manager, so Cancel declines the choice of a source but undoes nothing. From
 * construction to destruction the dialog replaces the shared online-check setting, so refills use
 * remembered answers and Update Online switches real checks on for a moment. The caller's sets,
 * dataset type and preselected name must be set before the dialog is first shown, because the
 * lists are filled then.
 */
#include "kvSourceManagerEditor.h"

#include "kvCapabilities.h"
#include "kvColor.h"
#include "kvKalvoraGlobal.h"
#include "kvSourceADO.h"
#include "kvSourceDBX.h"
#include "kvSourceDHI.h"
#include "kvSourceRemote.h"
#include "kvSourceSegy.h"
#include "kvSourceCreateWizard.h"
#include "kvSourceEditors.h"
#include "kvSpatiaLiteDB.h"
#include "kvSourceMappings.h"
#include "kvUserQuestion.h"
#include "kvWaitCursor.h"
#include "qmRegistry.h"
#include "qmWidgetUtils.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <type_traits>

// Gives a null pixmap for a type without a picture, such as stGeoSoft, stLasFile or stASCIIFile;
// callers have to test isNull before drawing. A new source type shows no icon until it gets a case
// here.
QPixmap SourceTypeIcon(TekKvSourceType AType)
{
    using T = TekKvSourceType;
    struct TLook
    {
        char Letter;
        QRgb Colour;
    };
    // One picture per kind of source; the cloud sources share one.
    TLook look{};
    switch (AType) {
    case T::stFile: look = {'F', 0x3070C0}; break;
    case T::stAccess:
    case T::stSpatiaLite: look = {'A', 0xA04040}; break;
    case T::stCSV: look = {'C', 0x40A060}; break;
    case T::stFirebird: look = {'B', 0xC06020}; break;
    case T::stODBC: look = {'O', 0x606060}; break;
    case T::stDFS:
    case T::stPFS: look = {'D', 0x2090A0}; break;
    case T::stWebService: look = {'W', 0x8060A0}; break;
    case T::stNb:
    case T::stNbAccess:
    case T::stNbFirebird:
    case T::stNbMSSQL:
    case T::stNbFile:
    case T::stNbOracle: look = {'N', 0x20A0C0}; break;
    case T::stOracle: look = {'R', 0xB03030}; break;
    case T::stMSSQL: look = {'M', 0x705090}; break;
    case T::stFileSegy: look = {'Y', 0x505050}; break;
    default: return {};
    }
    return LetterIcon(look.Colour, look.Letter);
}

namespace {

// The first column: the row number, and the source type's icon 20 pixels from
// the cell's left edge and 2 from its top.
class TSmeNumberDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The base class draws the number, selection and background first, so the icon lands on top of
    // them. The source is read through the pointer kept in the cell, with no look into the
    // manager, so rows must be rebuilt after a source is deleted and before the grid paints again.
    // A cell without that data yields 0 and gets no icon.
    void paint(QPainter *APainter, const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const override
    {
        QStyledItemDelegate::paint(APainter, AOption, AIndex);
        const auto *s = reinterpret_cast<const TekKvSource *>(AIndex.data(Qt::UserRole).value<quintptr>());
        if (!s)
            return;
        const QPixmap icon = SourceTypeIcon(s->SourceType());
        if (!icon.isNull())
            APainter->drawPixmap(AOption.rect.left() + 20, AOption.rect.top() + 2, icon);
    }
};

const QString kGeneralSettings = QStringLiteral("\\GeneralSettings");
const QString kLastDirSource = QStringLiteral("LastDirSource");

// The filter list: caption and type, in the order of the list.
struct TFilterEntry
{
    const char *Caption;
    TekKvSourceType Type;
};
// An entry appears in the combo box only when FilterTypes finds its type both allowed and
// creatable, so a type may stand here that the program cannot make. The stNb entry stands for the
// cloud variants as well; they have no entries of their own.
const TFilterEntry kFilterEntries[] = {
    {"File", TekKvSourceType::stFile},
    {"CSV File", TekKvSourceType::stCSV},
    {"Access Database", TekKvSourceType::stAccess},
    {"Firebird Database", TekKvSourceType::stFirebird},
    {"SQL Server", TekKvSourceType::stMSSQL},
    {"Oracle Database", TekKvSourceType::stOracle},
    {"Nimbora", TekKvSourceType::stNb},
    {"Web Service", TekKvSourceType::stWebService},
    {"ODBC", TekKvSourceType::stODBC},
    {"DHI File System", TekKvSourceType::stDFS},
    {"DHI PFS File", TekKvSourceType::stPFS},
    {"Segy File", TekKvSourceType::stFileSegy},
    {"GeoSoft File", TekKvSourceType::stGeoSoft},
    {"LAS ASCII File", TekKvSourceType::stLasFile},
    {"ASCII File", TekKvSourceType::stASCIIFile},
    {"SpatiaLite Database", TekKvSourceType::stSpatiaLite},
};

// Types that Locate can add: the file and database sources this program has.
bool canLocate(TekKvSourceType AType)
{
    using T = TekKvSourceType;
    // Each type accepted here needs a matching case in SelectNewSourceLocation, or locating it
    // ends without a result. stASCIIFile and stSpatiaLite can be filtered on but not located.
    switch (AType) {
    case T::stFile:
    case T::stCSV:
    case T::stAccess:
    case T::stFirebird:
    case T::stMSSQL:
    case T::stOracle:
    case T::stODBC:
    case T::stDFS:
    case T::stPFS:
    case T::stFileSegy:
    case T::stLasFile:
    case T::stGeoSoft:
    case T::stWebService:
    case T::stNb: return true;
    default: return false;
    }
}

// Finds out by making a source and throwing it away at once, so the answer follows the manager's
// factory and needs no second list of supported types. The trial source never enters a manager.
bool programHasType(TekKvSourceType AType)
{
    return TekKalvoraSourceManager::CreateNewSource(AType) != nullptr;
}

// The online-check setting as the sources read it, switched for a while.
class TCheckOnlineSwitch
{
public:
    // Keeps the function that was in force, not its answer, so the end of the scope brings back
    // whatever was there before. Inside this dialog that is the constructor's function that
    // answers false. Switches may nest as long as they end in reverse order.
    explicit TCheckOnlineSwitch(bool AValue) : FSaved(SourceContext().CheckOnline)
    {
        SourceContext().CheckOnline = [AValue] { return AValue; };
    }
    ~TCheckOnlineSwitch() { SourceContext().CheckOnline = FSaved; }

private:
    std::function<bool()> FSaved;
};

// Turns a grid row back into the source whose address column 0 holds. Row -1, which the grid
// reports when nothing is current, and a row without an item give null. The pointer is not checked
// against the manager here; Source and GetSources do that before they hand it out.
TekKvSource *rowSource(const QTableWidget *AGrid, int ARow)
{
    const QTableWidgetItem *item = ARow >= 0 ? AGrid->item(ARow, 0) : nullptr;
    return item ? reinterpret_cast<TekKvSource *>(item->data(Qt::UserRole).value<quintptr>()) : nullptr;
}

// The folder of the file located last, or the current directory when nothing is stored or the
// program has no registry.
QString lastDirSource()
{
    if (TqmRegistry *reg = ProgramRegistry())
        return reg->GetValue(kGeneralSettings, kLastDirSource, QDir::currentPath());
    return QDir::currentPath();
}

void setLastDirSource(const QString &AFolder)
{
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(kGeneralSettings, kLastDirSource, AFolder);
}

} // namespace

// A null manager means the program's own one. That may be null too, which is why the methods test
// FManager before they use it.
TfKalvoraSourceManagerEditor::TfKalvoraSourceManagerEditor(TekKalvoraSourceManager *AManager, QWidget *parent)
    : QDialog(parent),
      FManager(AManager ? AManager : KalvoraSourceManager()),
      FSourceSubTypeSet(DefaultSourceSubTypeSet())
{
    setObjectName(QStringLiteral("fKalvoraSourceManagerEditor"));
    setWindowTitle(QStringLiteral("Source Manager"));
    setModal(true);
    FSourceTypeSet = AllSourceTypeSet();
    using T = TekKvSourceType;
    // stNone serves as the "no filter" value in this dialog and the three _Old types are not
    // offered, so they leave the default set. A caller's set replaces this one as a whole.
    for (T t : {T::stNone, T::stKvDAT_Old, T::stDirFiles_Old, T::stDBASE_Old})
        FSourceTypeSet.remove(t);

    // The sources answer from their last check while the dialog is open.
    FSavedCheckOnline = SourceContext().CheckOnline;
    // Without this, each refill of the grid could set off real connection tests and stall the
    // dialog. The destructor puts the saved function back, so dialogs of this class that overlap
    // must be destroyed in reverse order of their creation.
    SourceContext().CheckOnline = [] { return false; };

    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Type:"), this));
    cboSourceType = new QComboBox(this);
    cboSourceType->setToolTip(QStringLiteral("Select source type (press F1 for description of source types)"));
    top->addWidget(cboSourceType, 1);
    bLocate = new QPushButton(QStringLiteral("Locate Source..."), this);
    bLocate->setAutoDefault(false);
    top->addWidget(bLocate);
    layout->addLayout(top);

    sgSources = new QTableWidget(0, colCount, this);
    sgSources->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgSources->setSelectionMode(QAbstractItemView::SingleSelection);
    sgSources->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgSources->verticalHeader()->hide();
    sgSources->setHorizontalHeaderLabels({QString(), QStringLiteral("Type"), QStringLiteral("SubType"),
                                          QStringLiteral("Used"), QStringLiteral("Online"), QStringLiteral("Source")});
    sgSources->horizontalHeader()->setStretchLastSection(true);
    const int widths[colCount] = {50, 50, 50, 50, 40, 400};
    for (int c = 0; c < colCount; ++c)
        sgSources->setColumnWidth(c, widths[c]);
    // A view does not take ownership of its delegate; the grid is passed as parent so that the
    // delegate is freed with it.
    sgSources->setItemDelegateForColumn(colNo, new TSmeNumberDelegate(sgSources));
    sgSources->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(sgSources, 1);

    aEdit = new QAction(QStringLiteral("Edit..."), this);
    aEdit->setToolTip(QStringLiteral("Edit selected source"));
    aDelete = new QAction(QStringLiteral("Delete..."), this);
    aDelete->setToolTip(QStringLiteral("Delete selected source"));
    aDelete->setShortcut(QKeySequence::Delete);
    // Ties the Delete key to the widget that holds the action, so that pressing it elsewhere in
    // the dialog does not ask to delete a source. It takes effect through adding aDelete to the
    // grid below.
    aDelete->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    aDeleteAllUnused = new QAction(QStringLiteral("Delete All Sources Not in Use..."), this);
    aMakePermanent = new QAction(QStringLiteral("Make Relative Paths Permanent..."), this);
    aMakePermanent->setToolTip(QStringLiteral("Approves relative paths and makes them permanent"));
    aLocateSource = new QAction(QStringLiteral("Locate Source..."), this);
    aDeleteWithDatasetsAndObjects = new QAction(QStringLiteral("Delete With Datasets And Objects..."), this);
    aUsedBy = new QAction(QStringLiteral("Used By..."), this);
    aUsedBy->setToolTip(QStringLiteral("Show a list of all the client datasets using this source"));
    aMoveUp = new QAction(QStringLiteral("Move Source Up"), this);
    aMoveUp->setToolTip(QStringLiteral("Move source up in list"));
    aMoveDown = new QAction(QStringLiteral("Move Source Down"), this);
    aMoveDown->setToolTip(QStringLiteral("Move source down in list"));
    aCreateSource = new QAction(QStringLiteral("Create Source..."), this);
    aConvertToSpatiaLite = new QAction(QStringLiteral("Convert To Spatialite..."), this);
    const std::pair<QAction *, const char *> names[] = {
        {aEdit, "aEdit"},
        {aDelete, "aDelete"},
        {aDeleteWithDatasetsAndObjects, "aDeleteWithDatasetsAndObjects"},
        {aDeleteAllUnused, "aDeleteAllUnused"},
        {aMakePermanent, "aMakePermanent"},
        {aUsedBy, "aUsedBy"},
        {aMoveUp, "aMoveUp"},
        {aMoveDown, "aMoveDown"},
        {aLocateSource, "aLocateSource"},
        {aCreateSource, "aCreateSource"},
        {aConvertToSpatiaLite, "aConvertToSpatiaLite"}};
    for (const auto &[a, n] : names)
        a->setObjectName(QString::fromLatin1(n));
    pmActions = new QMenu(this);
    pmActions->setObjectName(QStringLiteral("pmActions"));
    pmActions->addAction(aEdit);
    pmActions->addAction(aDelete);
    pmActions->addAction(aDeleteWithDatasetsAndObjects);
    pmActions->addAction(aDeleteAllUnused);
    pmActions->addAction(aMakePermanent);
    pmActions->addAction(aUsedBy);
    pmActions->addSeparator();
    pmActions->addAction(aMoveUp);
    pmActions->addAction(aMoveDown);
    pmActions->addSeparator();
    pmActions->addAction(aLocateSource);
    pmActions->addAction(aCreateSource);
    pmActions->addAction(aConvertToSpatiaLite);
    sgSources->addAction(aDelete);

    auto *bottom = new QHBoxLayout;
    bUpdateOnline = new QPushButton(QStringLiteral("Update Online"), this);
    bActions = new QPushButton(QStringLiteral("Actions..."), this);
    bOK = new QPushButton(QStringLiteral("OK"), this);
    bCancel = new QPushButton(QStringLiteral("Cancel"), this);
    // Push buttons in a QDialog are auto-default, so Enter would press whichever of them has the
    // focus. Switching that off leaves Enter to the default button.
    for (QPushButton *b : {bUpdateOnline, bActions, bCancel})
        b->setAutoDefault(false);
    bOK->setDefault(true);
    bottom->addWidget(bUpdateOnline);
    bottom->addWidget(bActions);
    bottom->addStretch();
    bottom->addWidget(bOK);
    bottom->addWidget(bCancel);
    layout->addLayout(bottom);
    resize(760, 420);

    // The activated signal comes only from a choice by the user. SetFilter itself sets the combo
    // box's index, and with currentIndexChanged it would be entered again from there.
    connect(cboSourceType, &QComboBox::activated, this,
            [this](int AIndex) { SetFilter(TekKvSourceType(cboSourceType->itemData(AIndex).toInt())); });
    connect(bLocate, &QPushButton::clicked, this, &TfKalvoraSourceManagerEditor::aLocateSourceExecute);
    connect(aLocateSource, &QAction::triggered, this, &TfKalvoraSourceManagerEditor::aLocateSourceExecute);
    connect(aEdit, &QAction::triggered, this, &TfKalvoraSourceManagerEditor::aEditExecute);
    connect(aDelete, &QAction::triggered, this, &TfKalvoraSourceManagerEditor::aDeleteExecute);
    connect(aDeleteAllUnused, &QAction::triggered, this, &TfKalvoraSourceManagerEditor::aDeleteAllUnusedExecute);
    connect(aMakePermanent, &QAction::triggered, this, &TfKalvoraSourceManagerEditor::aMakePermanentExecute);
    connect(bUpdateOnline, &QPushButton::clicked, this, &TfKalvoraSourceManagerEditor::bUpdateOnlineClick);
    connect(aDeleteWithDatasetsAndObjects, &QAction::triggered, this,
            &TfKalvoraSourceManagerEditor::aDeleteWithDatasetsAndObjectsExecute);
    connect(aUsedBy, &QAction::triggered, this, &TfKalvoraSourceManagerEditor::aUsedByExecute);
    connect(aMoveUp, &QAction::triggered, this, [this] { aMoveExecute(-1); });
    connect(aMoveDown, &QAction::triggered, this, [this] { aMoveExecute(1); });
    connect(aCreateSource, &QAction::triggered, this, &TfKalvoraSourceManagerEditor::aCreateSourceExecute);
    connect(aConvertToSpatiaLite, &QAction::triggered, this,
            &TfKalvoraSourceManagerEditor::aConvertToSpatiaLiteExecute);
    connect(bActions, &QPushButton::clicked, this,
            [this] { pmActions->popup(bActions->mapToGlobal(QPoint(0, bActions->height()))); });
    connect(bOK, &QPushButton::clicked, this, &TfKalvoraSourceManagerEditor::bOKClick);
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Keeps the actions in step when the user moves through the rows. FillSourcesGrid blocks this
    // signal while it adds rows, so code that refills has to call UpdateActions itself.
    connect(sgSources, &QTableWidget::currentCellChanged, this, [this] { UpdateActions(); });
    // Tests the action rather than the source, so a double click obeys the same rule as the menu:
    // a SpatiaLite source, for instance, does not open an editor.
    connect(sgSources, &QTableWidget::cellDoubleClicked, this, [this] {
        if (aEdit->isEnabled())
            aEditExecute();
    });
    connect(sgSources, &QWidget::customContextMenuRequested, this, [this](const QPoint &APos) {
        // A right click makes the row under the mouse current before the menu opens, so the
        // actions apply to the row the user sees under the pointer. Below the last row rowAt gives
        // -1 and the current row stays.
        const int row = sgSources->rowAt(APos.y());
        if (row >= 0)
            sgSources->setCurrentCell(row, colType);
        UpdateActions();
        pmActions->popup(sgSources->viewport()->mapToGlobal(APos));
    });

    if (TqmRegistry *reg = ProgramRegistry()) {
        reg->GetValue(this);
        reg->GetColWidths(this, QStringLiteral("SourcesGrid"), sgSources);
        // The first column is set back to 50 after the stored widths are read, because the
        // delegate draws its icon at a fixed 20 pixels from the left and a narrower column would
        // cut it off.
        sgSources->setColumnWidth(colNo, 50);
    }
    KeepColumnTitlesWhole(sgSources);
}

// Stores placement and column widths however the dialog was closed, then ends the
// remembered-answer mode begun in the constructor.
TfKalvoraSourceManagerEditor::~TfKalvoraSourceManagerEditor()
{
    if (TqmRegistry *reg = ProgramRegistry()) {
        reg->SetValue(this);
        reg->SetColWidths(this, QStringLiteral("SourcesGrid"), sgSources);
    }
    SourceContext().CheckOnline = FSavedCheckOnline;
}

// Browse mode: without OK there is nothing to choose, so the remaining button reads "Close" and
// takes over Enter. It still rejects the dialog. Other methods look at bOK's visibility to decide
// which of the two buttons gets the focus after an action.
void TfKalvoraSourceManagerEditor::SetShowCloseButton(bool AValue)
{
    FShowCloseButton = AValue;
    bOK->setVisible(!AValue);
    bCancel->setText(AValue ? QStringLiteral("Close") : QStringLiteral("Cancel"));
    bCancel->setDefault(AValue);
}

// Gives the filter types in the order of kFilterEntries. A type needs both to be in the caller's
// set and to be creatable; the cloud entry counts as present as soon as one of its five tested
// variants meets both conditions. With a set of stCSV and stNbAccess, both creatable, the result
// is stCSV and stNb.
QList<TekKvSourceType> TfKalvoraSourceManagerEditor::FilterTypes() const
{
    QList<TekKvSourceType> types;
    using T = TekKvSourceType;
    for (const TFilterEntry &e : kFilterEntries) {
        bool present;
        if (e.Type == T::stNb) {
            present = false;
            for (T t : {T::stNb, T::stNbAccess, T::stNbFirebird, T::stNbMSSQL, T::stNbFile})
                present = present || (FSourceTypeSet.contains(t) && programHasType(t));
        } else {
            present = FSourceTypeSet.contains(e.Type) && programHasType(e.Type);
        }
        if (present)
            types << e.Type;
    }
    return types;
}

// Each entry carries its type as item data, which is what SetFilter searches for; the index alone
// says nothing, since absent types leave no gap. "(All Types)" must stay first, because SetFilter
// falls back to index 0.
void TfKalvoraSourceManagerEditor::FillFilterList()
{
    cboSourceType->clear();
    cboSourceType->addItem(QStringLiteral("(All Types)"), int(TekKvSourceType::stNone));
    const QList<TekKvSourceType> types = FilterTypes();
    for (const TFilterEntry &e : kFilterEntries)
        if (types.contains(e.Type))
            cboSourceType->addItem(QString::fromLatin1(e.Caption), int(e.Type));
}

// A type that the list does not offer turns into "(All Types)": findData gives -1, the filter
// becomes stNone and the index max(0, -1) = 0. FSourceType has to be set before the refill,
// because Listed reads it.
void TfKalvoraSourceManagerEditor::SetFilter(TekKvSourceType AType)
{
    const int i = cboSourceType->findData(int(AType));
    FSourceType = i >= 0 ? AType : TekKvSourceType::stNone;
    cboSourceType->setCurrentIndex(qMax(0, i));
    FillSourcesGrid();
    UpdateActions();
}

// The subtype set applies under each filter. With no filter the type set decides as well; with one
// type chosen it needs no second test, as the list offers only allowed types. The cloud filter
// goes by the source's domain, so a stNbAccess source passes although its type is not stNb.
bool TfKalvoraSourceManagerEditor::Listed(TekKvSource *ASource) const
{
    const TekKvSourceType type = ASource->SourceType();
    if (!FSourceSubTypeSet.contains(ASource->SourceSubType()))
        return false;
    if (FSourceType == TekKvSourceType::stNone)
        return FSourceTypeSet.contains(type);
    if (FSourceType == TekKvSourceType::stNb)
        return FSourceTypeSet.contains(type) && ASource->SourceDomain() == TekSourceDomainType::sdtNimbora;
    return type == FSourceType;
}

// Rebuilds the rows from the manager's list and tries to keep the selection. The current source is
// read before the rows go, since it is known only from them. If that source was deleted meanwhile,
// Source gives null and the first row becomes current.
void TfKalvoraSourceManagerEditor::FillSourcesGrid()
{
    TekKvSource *remembered = Source();
    sgSources->setRowCount(0);
    if (!FManager)
        return;
    const QSignalBlocker block(sgSources);
    for (int i = 0; i < FManager->Count(); ++i) {
        TekKvSource *s = FManager->Items(i);
        if (!Listed(s))
            continue;
        const int row = sgSources->rowCount();
        sgSources->insertRow(row);
        // One online question per source and refill (an ODBC source answers
        // it by connecting).
        const bool online = s->OnLine();
        const bool relative = s->SourceFoundRelative();
        // Offline wins over relative: a source found by a relative path that is not online is red,
        // one that is online is blue, and the others have the normal text colour.
        const QColor pathColor = kv::toQColor(!online ? clRed : relative ? clBlue : clWindowText);
        auto *no = new QTableWidgetItem(QString::number(row + 1));
        // The number shown counts the listed rows, not the manager's positions: if the filter lets
        // through the manager's items 2 and 5, they read 1 and 2. Code therefore finds a source by
        // this pointer and never by the number.
        no->setData(Qt::UserRole, QVariant::fromValue(quintptr(s)));
        sgSources->setItem(row, colNo, no);
        sgSources->setItem(row, colType, new QTableWidgetItem(s->TypeAsString()));
        sgSources->setItem(row, colSubType, new QTableWidgetItem(s->SubTypeAsString()));
        sgSources->setItem(row, colUsed, new QTableWidgetItem(s->InUseAsString()));
        auto *onlineItem = new QTableWidgetItem(online ? QStringLiteral("Yes") : QStringLiteral("No"));
        if (!online)
            onlineItem->setForeground(pathColor);
        sgSources->setItem(row, colOnline, onlineItem);
        // The shorter display form is used only for an online source found relatively; the tool
        // tip gives the stored source text in either case.
        auto *source = new QTableWidgetItem(online && relative ? s->SourceDisplay() : s->Source());
        source->setForeground(pathColor);
        source->setToolTip(s->Source());
        sgSources->setItem(row, colSource, source);
    }
    // The first row is the fallback. SelectSource changes nothing when the remembered source is no
    // longer listed, so the fallback then stands.
    if (sgSources->rowCount() > 0)
        sgSources->setCurrentCell(0, colType);
    if (remembered)
        SelectSource(remembered);
}

// Compares addresses only and does not look into the source. A source that the filter hides has no
// row, and the current row then stays as it is.
void TfKalvoraSourceManagerEditor::SelectSource(const TekKvSource *ASource)
{
    for (int r = 0; r < sgSources->rowCount(); ++r)
        if (rowSource(sgSources, r) == ASource) {
            sgSources->setCurrentCell(r, colType);
            return;
        }
}

// The current row's source, or null. The test against the manager matters right after a deletion,
// when the row still holds the old address until the grid is refilled.
TekKvSource *TfKalvoraSourceManagerEditor::Source() const
{
    TekKvSource *s = rowSource(sgSources, sgSources->currentRow());
    // Only a source the manager still holds.
    return s && FManager && FManager->IndexOf(s) >= 0 ? s : nullptr;
}

void TfKalvoraSourceManagerEditor::SetAllowMultiSelect(bool AValue)
{
    FAllowMultiSelect = AValue;
    sgSources->setSelectionMode(AValue ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

// Single selection goes by the current row, multiple selection by the selected rows, in grid
// order. The two can differ: in multiple mode a current row whose selection was taken away with
// Ctrl+click is not returned.
void TfKalvoraSourceManagerEditor::GetSources(QList<TekKvSource *> &AList) const
{
    AList.clear();
    if (!FAllowMultiSelect) {
        if (TekKvSource *s = Source())
            AList << s;
        return;
    }
    for (int r = 0; r < sgSources->rowCount(); ++r) {
        TekKvSource *s = rowSource(sgSources, r);
        if (s && FManager && FManager->IndexOf(s) >= 0 && sgSources->selectionModel()->isRowSelected(r, QModelIndex()))
            AList << s;
    }
}

QString TfKalvoraSourceManagerEditor::SourceName() const
{
    TekKvSource *s = Source();
    return s ? s->SourceName() : QString();
}

// Works out each action's state anew from the current source, the filter and the manager, so it
// may be called at any time and must be called after a change to one of them.
void TfKalvoraSourceManagerEditor::UpdateActions()
{
    TekKvSource *s = Source();
    const bool all = FSourceType == TekKvSourceType::stNone;
    aDeleteAllUnused->setEnabled(FManager && FManager->GetNotInUseCount() > 0);
    // The button needs one chosen type. The menu action also stays enabled under "(All Types)",
    // where aLocateSourceExecute answers with a message to choose a type first.
    bLocate->setEnabled(!all && canLocate(FSourceType));
    aLocateSource->setEnabled(all || canLocate(FSourceType));
    const QString locateTip = !all && !canLocate(FSourceType)
                                  ? QStringLiteral("Sources of this type are not located in this dialog")
                                  : QString();
    bLocate->setToolTip(all ? QStringLiteral("Select source type first") : locateTip);
    aLocateSource->setToolTip(locateTip);
    bool relative = false;
    // Looks at the manager's whole list, hidden sources included, because aMakePermanentExecute
    // works on the whole list too. It stops at the first match, as one is enough to enable the
    // action.
    for (int i = 0; FManager && i < FManager->Count() && !relative; ++i) {
        TekKvSource *x = FManager->Items(i);
        relative = x->SourceFoundRelative() && x->OnLine();
    }
    aMakePermanent->setEnabled(relative);
    aDelete->setEnabled(s && !s->InUse());
    aDelete->setToolTip(s && s->InUse() ? QStringLiteral("The source is used by datasets")
                                        : QStringLiteral("Delete selected source"));
    aUsedBy->setEnabled(s);
    // Positions count in the manager's list, not in the grid. With three sources, the one at 0 can
    // only go down and the one at 2 only up; -1, for no source, disables both.
    const int at = s ? FManager->IndexOf(s) : -1;
    aMoveUp->setEnabled(at > 0);
    aMoveDown->setEnabled(at >= 0 && at < FManager->Count() - 1);
    const bool canCreate = CanCreateSource(FSourceType, FSourceSubTypeSet);
    aCreateSource->setEnabled(canCreate);
    aCreateSource->setToolTip(canCreate ? QString()
                                        : QStringLiteral("No new file of the source kinds asked for can be made"));
    const bool access = s && s->SourceType() == TekKvSourceType::stAccess;
    aConvertToSpatiaLite->setEnabled(access);
    aConvertToSpatiaLite->setToolTip(access ? QString() : QStringLiteral("Select an Access source first"));
    // InstallSourceDialogs registers no edit dialog for SpatiaLite sources, so editing is not
    // offered for them.
    aEdit->setEnabled(s && s->SourceType() != TekKvSourceType::stSpatiaLite);
    aEdit->setToolTip(s && s->SourceType() == TekKvSourceType::stSpatiaLite
                          ? QStringLiteral("SpatiaLite sources have no settings to edit")
                          : QStringLiteral("Edit selected source"));
}

// Fills the dialog on its first showing rather than in the constructor, so that the sets and the
// name given in between count. Later showings, and those the window system sends, such as after
// minimising, leave the user's filter and selection alone.
void TfKalvoraSourceManagerEditor::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (FShown || event->spontaneous())
        return;
    FShown = true;
    FillFilterList();
    SetFilter(TekKvSourceType::stNone);
    // Has to follow SetFilter, which builds the rows to search. An unknown name, or a source the
    // sets exclude, leaves the first row current.
    if (FManager && !FPreSelectName.isEmpty())
        if (TekKvSource *s = FManager->GetSource_Name(FPreSelectName))
            SelectSource(s);
    UpdateActions();
    sgSources->setFocus();
}

// A false answer means the editor was not accepted, and the grid is left as it is. After an
// accepted edit the rows are rebuilt, because type, colour and path may differ; if the new subtype
// is no longer listed, the first row becomes current.
void TfKalvoraSourceManagerEditor::aEditExecute()
{
    TekKvSource *s = Source();
    if (!s)
        return;
    if (s->ShowEditor(FSourceSubTypeSet)) {
        FillSourcesGrid();
        SelectSource(s);
        UpdateActions();
        (bOK->isVisible() ? bOK : bCancel)->setFocus();
    }
}

// Tests InUse again, although UpdateActions disables the action for a used source, so that a
// direct call cannot delete one. A non-null source also proves that FManager is set, since Source
// returns none without it.
void TfKalvoraSourceManagerEditor::aDeleteExecute()
{
    TekKvSource *s = Source();
    if (!s || s->InUse())
        return;
    if (AskUser(QStringLiteral("Delete source: \"") + s->Source() + QLatin1Char('"'), TMsgDlgType::mtConfirmation,
                {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo})
        != TModalResult::mrYes)
        return;
    const int row = sgSources->currentRow();
    FManager->DeleteSource(s);
    FillSourcesGrid();
    // Keeps the selection near the deleted row: after deleting row 4 of five rows, numbered from
    // 0, four remain and min(4, 3) = 3 selects the new last one. An empty grid has no row to
    // select.
    if (sgSources->rowCount() > 0)
        sgSources->setCurrentCell(qMin(row, sgSources->rowCount() - 1), colType);
    UpdateActions();
}

void TfKalvoraSourceManagerEditor::aDeleteAllUnusedExecute()
{
    if (!FManager)
        return;
    FManager->DeleteAllUnused(true);
    FillSourcesGrid();
    UpdateActions();
}

void TfKalvoraSourceManagerEditor::aMakePermanentExecute()
{
    if (!FManager)
        return;
    for (int i = 0; i < FManager->Count(); ++i) {
        TekKvSource *s = FManager->Items(i);
        // The same condition enables the action in UpdateActions; the two must stay alike, or the
        // action is offered with nothing to do. An offline source keeps its path as it is.
        if (s->SourceFoundRelative() && s->OnLine())
            s->MakeRelativePermanent();
    }
    FillSourcesGrid();
    UpdateActions();
}

// Tests the listed sources for real and then shows the answers. Sources hidden by the filter are
// not tested, so a narrow filter makes the check shorter.
void TfKalvoraSourceManagerEditor::bUpdateOnlineClick()
{
    if (!FManager)
        return;
    // Server sources connect in parallel, bounded by one online time-out in
    // all; the others test their file or connection.
    std::vector<TekKvSourceDBX *> servers;
    std::vector<TekKvSource *> others;
    for (int i = 0; i < FManager->Count(); ++i) {
        TekKvSource *s = FManager->Items(i);
        if (!Listed(s))
            continue;
        // An ODBC source goes into neither list, because the refill at the end asks it once anyway
        // and a test here would connect twice.
        if (auto *dbx = dynamic_cast<TekKvSourceDBX *>(s))
            servers.push_back(dbx);
        else if (s->SourceType() != TekKvSourceType::stODBC) // tests at every question
            others.push_back(s);
    }
    if (!servers.empty())
        CheckSourcesOnline(servers);
    {
        // The switch lives only in this block. OnLine is called for its effect, a real check whose
        // answer the source keeps, and the setting must be off again before FillSourcesGrid asks
        // the same sources.
        const TCheckOnlineSwitch on(true);
        for (TekKvSource *s : others)
            s->OnLine();
    }
    FillSourcesGrid();
    UpdateActions();
}

// With no source chosen, OK in the warning still accepts the dialog; the caller then receives
// Accepted together with a null source and has to cope with that. Cancel in the warning returns to
// the dialog.
void TfKalvoraSourceManagerEditor::bOKClick()
{
    QList<TekKvSource *> chosen;
    GetSources(chosen);
    if (chosen.isEmpty()) {
        if (AskUser(QStringLiteral("No source is selected!"), TMsgDlgType::mtWarning,
                    {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel})
            != TModalResult::mrOk)
            return;
    }
    accept();
}

// Asks for the place of a new source of the filtered type. The subtype carries the result: it
// stays sstNone, and the method returns false, when a file question is cancelled or the file name
// maps to no subtype. A true result may come with an empty location, as for the server types,
// whose host and database are entered later in their editor.
bool TfKalvoraSourceManagerEditor::SelectNewSourceLocation(QString &ALocation, TekKvSourceSubType &ASubType)
{
    using T = TekKvSourceType;
    using S = TekKvSourceSubType;
    ALocation.clear();
    ASubType = S::sstNone;
    // Leaves ALocation empty on cancel, which the cases below rely on: they set the subtype only
    // after a true answer.
    auto askFile = [&](const QString &ATitle, const QStringList &AFilters) {
        TFileNameQuestion q;
        q.Title = ATitle;
        q.NameFilters = AFilters;
        q.Directory = lastDirSource();
        q.Owner = this;
        if (AskFileName(q))
            ALocation = q.FileName;
        return !ALocation.isEmpty();
    };
    switch (FSourceType) {
    case T::stFile:
        if (askFile(QStringLiteral("Select Source File"),
                    kv::sources::NameFiltersOf(SourceTypeFileFilter(T::stFile, FSourceSubTypeSet, true))))
            ASubType = FileNameToSourceSubType(ALocation);
        break;
    case T::stAccess:
        if (askFile(QStringLiteral("Select Access Database"),
                    kv::sources::NameFiltersOf(SourceTypeFileFilter(T::stAccess, FSourceSubTypeSet, true))))
            ASubType = S::sstAccess;
        break;
    case T::stCSV:
        if (askFile(QStringLiteral("Select CSV File"),
                    kv::sources::NameFiltersOf(SourceTypeFileFilter(T::stCSV, FSourceSubTypeSet, true))))
            ASubType = FileNameToSourceSubType(ALocation);
        break;
    case T::stFirebird: ASubType = S::sstFirebird; break;
    case T::stOracle: ASubType = S::sstOracle; break;
    case T::stMSSQL: ASubType = S::sstMSSQL; break;
    case T::stODBC:
        // A fixed text in place of a location; the data source itself is chosen in the ODBC dialog
        // that LocateSource opens afterwards.
        ALocation = QStringLiteral("ODBC");
        ASubType = S::sstODBC;
        break;
    case T::stDFS:
        if (askFile(QStringLiteral("Select DHI File System File"),
                    kv::sources::NameFiltersOf(SourceTypeFileFilter(T::stDFS, FSourceSubTypeSet, true))))
            ASubType = FileNameToSourceSubType(ALocation);
        break;
    case T::stPFS:
        if (askFile(QStringLiteral("Select DHI PFS File"),
                    kv::sources::NameFiltersOf(SourceTypeFileFilter(T::stPFS, FSourceSubTypeSet, true))))
            ASubType = FileNameToSourceSubType(ALocation);
        break;
    case T::stFileSegy:
        if (askFile(QStringLiteral("Select Segy File"),
                    kv::sources::NameFiltersOf(SourceTypeFileFilter(T::stFileSegy, FSourceSubTypeSet, true))))
            ASubType = FileNameToSourceSubType(ALocation);
        break;
    case T::stGeoSoft:
        // The kind of data the file holds is asked after the file.
        if (askFile(QStringLiteral("Select GeoSoft File"),
                    kv::sources::NameFiltersOf(SourceTypeFileFilter(T::stGeoSoft, FSourceSubTypeSet, true)))) {
            TfrmKalvoraSourceSubTypeSelectorForm selector(this);
            selector.exec();
            // The selector's subtype is taken whether or not its dialog was accepted, so sstNone
            // from it makes the whole question count as cancelled.
            ASubType = selector.SourceSubType();
        }
        break;
    case T::stLasFile:
        if (askFile(QStringLiteral("Select Las ASCII File"),
                    kv::sources::NameFiltersOf(SourceTypeFileFilter(T::stLasFile, FSourceSubTypeSet, true))))
            ASubType = FileNameToSourceSubType(ALocation);
        break;
    case T::stWebService:
        ALocation = KalvoraGlobal() ? KalvoraGlobal()->URL_Ekor_WebService() : QString();
        ASubType = S::sstWebServiceEkor;
        break;
    case T::stNb:
        ALocation = KalvoraGlobal() ? KalvoraGlobal()->URL_Ekor_Nimbora() : QString();
        ASubType = S::sstNb;
        break;
    default: break;
    }
    // Only a real file has a folder worth remembering; servers, ODBC and the two web kinds are
    // left out, as their location is a fixed text, an address or empty. Picking C:/data/wells.csv
    // stores C:/data, where the next file question starts.
    if (ASubType != S::sstFirebird && ASubType != S::sstOracle && ASubType != S::sstMSSQL && FSourceType != T::stODBC
        && ASubType != S::sstWebServiceEkor && ASubType != S::sstNb && !ALocation.isEmpty())
        setLastDirSource(QFileInfo(ALocation).absolutePath());
    return ASubType != S::sstNone;
}

// Returns a source that the manager owns, either new or one that was there already, or null when
// the user gave up. It needs a manager, which aLocateSourceExecute makes sure of. Server and cloud
// sources are edited before they join the manager; the others join first and are taken out again
// on cancel.
TekKvSource *TfKalvoraSourceManagerEditor::LocateSource()
{
    using T = TekKvSourceType;
    QString location;
    TekKvSourceSubType subType;
    if (!SelectNewSourceLocation(location, subType))
        return nullptr;
    if (FSourceType == T::stFirebird || FSourceType == T::stOracle || FSourceType == T::stMSSQL) {
        // Held outside the manager while it is edited, so each early return simply drops it and
        // the manager's list stays untouched.
        std::unique_ptr<TekKvSource> made = TekKalvoraSourceManager::CreateNewSource(FSourceType);
        auto *dbx = dynamic_cast<TekKvSourceDBX *>(made.get());
        if (!dbx)
            return nullptr;
        dbx->SetSourceSubType(subType);
        if (!dbx->ShowEditor(FSourceSubTypeSet))
            return nullptr;
        // The search for a duplicate comes after the editor, because host, database and port are
        // known only then. When one is found, the new source is dropped and the existing one
        // returned.
        if (TekKvSource *existing = FManager->GetSource_DBX(dbx->DriverName(), dbx->HostName(), dbx->Database(),
                                                            dbx->Port(), dbx->SourceSubType())) {
            AskUser(QStringLiteral("Source already exist: ") + existing->Source(), TMsgDlgType::mtInformation,
                    {TMsgDlgBtn::mbOK});
            return existing;
        }
        dbx->SetSourceName(FManager->GetUniqueName(dbx->Database()));
        // Moving the pointer hands over ownership without moving the object, so dbx still points
        // to the source that is returned. The unique name is asked for before, while the new
        // source is not yet in the list.
        FManager->Add(std::move(made));
        return dbx;
    }
    if (FSourceType == T::stNb) {
        // Made outside the manager; its dialog decides whether it stays. For
        // a dataset it serves the dataset's kind of data.
        std::unique_ptr<TekKvSource> made = TekKalvoraSourceManager::CreateNewSource(FSourceType);
        auto *cloud = dynamic_cast<TekKvSourceNimbora *>(made.get());
        if (!cloud)
            return nullptr;
        cloud->SetSource(location);
        cloud->SetSourceSubType(subType);
        // Without a dataset type the new source keeps the data type it was made with.
        if (FDatasetType != TekKvDatasetType::dstNone)
            cloud->SetDataType(DatasetTypeToNbDataType(FDatasetType));
        if (!cloud->ShowEditor(FSourceSubTypeSet))
            return nullptr;
        // For a cloud source the address alone does not tell two apart; data type, name and
        // version count too. They come from its dialog, so the search has to follow it.
        if (TekKvSource *existing = FManager->GetSource_Nimbora(cloud->Source(), cloud->DataType(), cloud->DataName(),
                                                                cloud->DataVersion())) {
            AskUser(QStringLiteral("Source already exist: ") + existing->Source(), TMsgDlgType::mtInformation,
                    {TMsgDlgBtn::mbOK});
            return existing;
        }
        cloud->SetSourceName(FManager->GetUniqueName(location));
        FManager->Add(std::move(made));
        return cloud;
    }
    // Here location and subtype are known before a dialog opens, so a duplicate is found early and
    // no editor is shown for it.
    if (TekKvSource *existing = FManager->GetSource_SourceSubType(location, subType)) {
        AskUser(QStringLiteral("Source already exist: ") + existing->Source(), TMsgDlgType::mtInformation,
                {TMsgDlgBtn::mbOK});
        return existing;
    }
    TekKvSource *s = FManager->AddNewSource(FSourceType);
    if (!s)
        return nullptr;
    s->SetSource(location);
    s->SetSourceSubType(subType);
    QString base = location;
    // Cuts after the last backslash, slash or colon: in C:\data\wells.csv the last backslash is at
    // 7, and mid(8) gives wells.csv. Without a separator cut is -1 and mid(0) keeps the whole
    // text.
    const qsizetype cut = qMax(qMax(base.lastIndexOf(QLatin1Char('\\')), base.lastIndexOf(QLatin1Char('/'))),
                               base.lastIndexOf(QLatin1Char(':')));
    base = base.mid(cut + 1);
    s->SetSourceName(FManager->GetUniqueName(base));
    // GeoSoft files have no dialog of their own: the kind chosen is their setting.
    if (FSourceType != T::stGeoSoft && !s->ShowEditor(FSourceSubTypeSet)) {
        // The source was added before its editor opened, so a cancelled editor has to take it out
        // again. DeleteSource ends its life; s must not be used after this.
        FManager->DeleteSource(s);
        return nullptr;
    }
    return s;
}

void TfKalvoraSourceManagerEditor::aLocateSourceExecute()
{
    if (!FManager)
        return;
    if (FSourceType == TekKvSourceType::stNone) {
        AskUser(QStringLiteral("Select source type first"), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return;
    }
    TekKvSource *s = LocateSource();
    if (!s)
        return;
    FillSourcesGrid();
    // Gives the new source a real online answer; until then the grid would show what it holds
    // without a check. This tests the other listed sources as well.
    bUpdateOnlineClick();
    // Comes after both refills, since each of them brings back the source that was selected
    // before. It also shows the user the existing source when the located one was a duplicate.
    SelectSource(s);
    UpdateActions();
    (bOK->isVisible() ? bOK : bCancel)->setFocus();
}

// Unlike aDeleteExecute it does not turn away a source in use, since removing its users is the
// point.
void TfKalvoraSourceManagerEditor::aDeleteWithDatasetsAndObjectsExecute()
{
    TekKvSource *s = Source();
    if (!s || !FManager)
        return;
    const int row = sgSources->currentRow();
    // When the program has set this function, it is asked to deal with the users of the source,
    // and false stops the deletion. No question is put here in that case; the confirmation below
    // is for a program that has not set it.
    if (SourceContext().DeleteSourceClients && !SourceContext().DeleteSourceClients(s->SourceName()))
        return;
    if (!SourceContext().DeleteSourceClients
        && AskUser(QStringLiteral("Delete source: \"") + s->Source() + QLatin1Char('"'), TMsgDlgType::mtConfirmation,
                   {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo})
               != TModalResult::mrYes)
        return;
    FManager->DeleteSource(s);
    FillSourcesGrid();
    if (sgSources->rowCount() > 0)
        sgSources->setCurrentCell(qMin(row, sgSources->rowCount() - 1), colType);
    UpdateActions();
}

void TfKalvoraSourceManagerEditor::aUsedByExecute()
{
    TekKvSource *s = Source();
    if (!s)
        return;
    QStringList datasets;
    // Datasets are found by the source's name, not by its address, so the names in the manager
    // have to be unique.
    TekKalvoraSourceManager::GetDatasetsUsingSource(s->SourceName(), datasets);
    QString text = QLatin1Char('"') + s->Source() + QStringLiteral("\"\nis used by these datasets:\n");
    for (const QString &d : datasets)
        text += QStringLiteral("-> ") + d + QLatin1Char('\n');
    AskUser(text, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}

// Moves the source by AStep places, -1 for up and 1 for down, in the manager's list. That list
// includes the sources the filter hides, so under a filter the order of the rows may look
// unchanged.
void TfKalvoraSourceManagerEditor::aMoveExecute(int AStep)
{
    TekKvSource *s = Source();
    if (!s || !FManager)
        return;
    const int at = FManager->IndexOf(s);
    const int to = at + AStep;
    if (at < 0 || to < 0 || to >= FManager->Count())
        return;
    // The target index holds for the list after the source was taken out. In A, B, C, moving B
    // down gives to = 2; taking B out leaves A, C, and inserting at 2 gives A, C, B. Ownership
    // passes through item, so the object lives on and s stays valid for the selection.
    std::unique_ptr<TekKvSource> item = FManager->Extract(s);
    FManager->Insert(to, std::move(item));
    FillSourcesGrid();
    SelectSource(s);
    UpdateActions();
}

// Runs the wizard with the caller's sets and adds its result to the manager. If the manager
// already has a source with that text, it is only selected, without a second entry or a refill.
void TfKalvoraSourceManagerEditor::aCreateSourceExecute()
{
    if (!FManager || !CanCreateSource(FSourceType, FSourceSubTypeSet))
        return;
    TfKalvoraSourceCreateWizard wizard(this);
    wizard.SetSourceTypes(FSourceTypeSet);
    wizard.SetSourceSubTypes(FSourceSubTypeSet);
    if (wizard.exec() != QDialog::Accepted)
        return;
    TekKvSource *s = FManager->GetSource_Source(wizard.Source());
    if (!s) {
        s = FManager->AddNewSource(wizard.SourceType());
        if (!s)
            return;
        s->SetSource(wizard.Source());
        s->SetSourceSubType(wizard.SourceSubType());
        s->SetSourceName(FManager->GetUniqueName(kv::sources::FileNamePart(wizard.Source())));
        FillSourcesGrid();
    }
    SelectSource(s);
    UpdateActions();
}

// Makes a SpatiaLite database from the selected Access source and, if datasets use that source,
// adds the new database and asks for them to be moved to it. The Access source itself stays in the
// manager.
void TfKalvoraSourceManagerEditor::aConvertToSpatiaLiteExecute()
{
    TekKvSource *s = Source();
    if (!s || !FManager || s->SourceType() != TekKvSourceType::stAccess)
        return;
    const QFileInfo fi(s->Source());
    TfrmSpatiaLite_Convert dlg(this);
    // Proposes a file beside the original. completeBaseName drops only the last extension, so
    // C:/db/a.b.mdb gives C:/db/a.b.sqlite.
    dlg.SetDestinationFilePath(fi.absolutePath() + QLatin1Char('/') + fi.completeBaseName()
                               + QStringLiteral(".sqlite"));
    if (dlg.exec() != QDialog::Accepted)
        return;
    const int epsg = dlg.EPSG();
    const QString destination = dlg.DestinationFilePath();
    {
        // Limited to this block so that the wait cursor is gone before the messages below appear.
        // If the helper reports failure, the manager's list has not been changed yet.
        kv::TWaitCursor wait;
        SpatiaLiteUpdateHelper helper(s, epsg, destination);
        if (!helper.CreateSpatiaLiteWithData())
            return;
    }
    QStringList datasets;
    TekKalvoraSourceManager::GetDatasetsUsingSource(s->SourceName(), datasets);
    // With no dataset to move, the new file is left on disk and does not become a source.
    if (datasets.isEmpty()) {
        AskUser(QStringLiteral("SpatiaLite database created: ") + destination
                    + QStringLiteral(". Not added and replaced, since it is not used by any datasets."),
                TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return;
    }
    // Stops when the destination is a source already; the datasets then stay with the Access
    // source.
    if (TekKvSource *existing =
            FManager->GetSource_SourceSubType(destination, TekKvSourceSubType::sstSpatiaLiteInterpretation)) {
        AskUser(QStringLiteral("Source already exist: ") + existing->Source(), TMsgDlgType::mtInformation,
                {TMsgDlgBtn::mbOK});
        return;
    }
    TekKvSource *created = FManager->AddNewSource(TekKvSourceType::stSpatiaLite);
    if (!created)
        return;
    created->SetSource(destination);
    created->SetSourceSubType(TekKvSourceSubType::sstSpatiaLiteInterpretation);
    created->SetSourceName(FManager->GetUniqueName(kv::sources::FileNamePart(destination)));
    // Datasets are moved by source name, so the new source needs its name before this call. In a
    // program that has not set the function nothing is moved and the message reports 0.
    const int moved = SourceContext().MoveDatasetsToSource
                          ? SourceContext().MoveDatasetsToSource(s->SourceName(), created->SourceName(), epsg)
                          : 0;
    AskUser(QStringLiteral("SpatiaLite database created: ") + created->Source()
                + QStringLiteral(". Added as source and used by ") + QString::number(moved)
                + QStringLiteral(" dataset."),
            TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
    FillSourcesGrid();
    SelectSource(created);
    UpdateActions();
}

// ================================================================ installing

namespace {

// A modal dialog comes before the active window, so an editor opened from the source manager stays
// above it and not behind it. With no active window the result is null and the dialog has no
// parent.
QWidget *dialogParent()
{
    return QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
}

// The dialogs that offer subtypes take the caller's set.
template <typename TDialog>
constexpr bool kOffersSubTypes =
    std::is_base_of_v<
        TfKalvoraSourceServerEditor,
        TDialog> || std::is_same_v<TDialog, TfKalvoraSourceFileEditor> || std::is_same_v<TDialog, TfKalvoraSourceAccessEditor> || std::is_same_v<TDialog, TfKalvoraSourceDFSEditor> || std::is_same_v<TDialog, TfKalvoraSourcePFSEditor>;

// Registers, under a source class name, a function that opens the matching dialog on a source. The
// setter is passed as a member pointer because its name differs from dialog to dialog.
template <typename TSource, typename TDialog, typename TSetter>
void registerEditor(const QString &AClassName, TSetter ASetter, bool AWithSubTypes)
{
    RegisterSourceEditor(AClassName,
                         [ASetter, AWithSubTypes](TekKvSource *ASource, const TekKvSourceSubTypeSet &ASubTypes) {
                             // A source of another class gives false, the same answer as a
                             // cancelled dialog, so the caller takes it as unchanged.
                             auto *source = dynamic_cast<TSource *>(ASource);
                             if (!source)
                                 return false;
                             TDialog dlg(dialogParent());
                             // Decided at compile time, because the other dialogs have no
                             // SetSourceSubTypeSet and a plain if would not compile for them. The
                             // set goes in before the setter hands over the source from which the
                             // dialog is filled.
                             if constexpr (kOffersSubTypes<TDialog>) {
                                 if (AWithSubTypes)
                                     dlg.SetSourceSubTypeSet(ASubTypes);
                             } else {
                                 (void)AWithSubTypes;
                             }
                             (dlg.*ASetter)(source);
                             // True means that OK was pressed and the dialog has written its
                             // entries into the source.
                             return dlg.exec() == QDialog::Accepted;
                         });
}

} // namespace

// Connects the dialogs to the source classes, which ask for them by class name. The name given
// must match the class in the template arguments, or the cast in registerEditor fails and the
// dialog does not open.
void InstallSourceDialogs()
{
    // The probe runs when the capability is asked for, not now, so it may be set before the
    // manager exists and before the dialog is installed at the end of this function.
    KvCapabilities().SetProbe(kvcap::SourceManagerDialog, [] {
        return KalvoraSourceManager() && TekKalvoraSourceManager::HasSourceManagerDialog();
    });
    registerEditor<TekKvSourceFile, TfKalvoraSourceFileEditor>(QStringLiteral("TekKvSourceFile"),
                                                               &TfKalvoraSourceFileEditor::SetKvSourceFile, true);
    registerEditor<TekKvSourceAccess, TfKalvoraSourceAccessEditor>(
        QStringLiteral("TekKvSourceAccess"), &TfKalvoraSourceAccessEditor::SetKvSourceAccess, true);
    registerEditor<TekKvSourceCSV, TfKalvoraSourceCSVEditor>(QStringLiteral("TekKvSourceCSV"),
                                                             &TfKalvoraSourceCSVEditor::SetKvSourceCSV, false);
    registerEditor<TekKvSourceODBC, TfKalvoraSourceODBCEditor>(QStringLiteral("TekKvSourceODBC"),
                                                               &TfKalvoraSourceODBCEditor::SetKvSourceODBC, false);
    registerEditor<TekKvSourceFirebird, TfKalvoraSourceFirebirdEditor>(
        QStringLiteral("TekKvSourceFirebird"), &TfKalvoraSourceFirebirdEditor::SetKvSource, true);
    registerEditor<TekKvSourceMSSQL, TfKalvoraSourceMSSQLEditor>(QStringLiteral("TekKvSourceMSSQL"),
                                                                 &TfKalvoraSourceMSSQLEditor::SetKvSource, true);
    registerEditor<TekKvSourceOracle, TfKalvoraSourceOracleEditor>(QStringLiteral("TekKvSourceOracle"),
                                                                   &TfKalvoraSourceOracleEditor::SetKvSource, true);
    registerEditor<TekKvSourceDFS, TfKalvoraSourceDFSEditor>(QStringLiteral("TekKvSourceDFS"),
                                                             &TfKalvoraSourceDFSEditor::SetKvSourceDFS, true);
    registerEditor<TekKvSourcePFS, TfKalvoraSourcePFSEditor>(QStringLiteral("TekKvSourcePFS"),
                                                             &TfKalvoraSourcePFSEditor::SetKvSourcePFS, true);
    registerEditor<TekKvSourceFileSegy, TfKalvoraSourceFileSGYEditor>(
        QStringLiteral("TekKvSourceFileSegy"), &TfKalvoraSourceFileSGYEditor::SetKvSourceFileSegy, false);
    TekKalvoraSourceManager::SetSourceManagerDialog(
        [](TekKalvoraSourceManager *AManager, const TekKvSourceTypeSet &ATypes, const TekKvSourceSubTypeSet &ASubTypes,
           TekKvDatasetType ADatasetType, bool ABrowse, TekKvSource *&ASource) {
            TfKalvoraSourceManagerEditor dlg(AManager, dialogParent());
            dlg.SetSourceTypeSet(ATypes);
            dlg.SetSourceSubTypeSet(ASubTypes);
            dlg.SetDatasetType(ADatasetType);
            // Browsing has no result: the answer is false and ASource keeps its value, though
            // changes made to the manager in the dialog remain.
            if (ABrowse) {
                dlg.SetShowCloseButton(true);
                dlg.exec();
                return false;
            }
            dlg.SetPreSelectName(ASource ? ASource->SourceName() : QString());
            if (dlg.exec() != QDialog::Accepted)
                return false;
            // Read while the dialog still exists, since the choice is known only from its grid. It
            // is null when the user confirmed OK with nothing selected, so a true answer does not
            // promise a source.
            ASource = dlg.Source();
            return true;
        });
}
