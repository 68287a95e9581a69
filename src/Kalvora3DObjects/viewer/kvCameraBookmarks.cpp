/*
 * Keeps the project's list of saved camera poses, moves it in and out of the project XML, and lets
 * the user edit it in a modal dialog. The list owns its bookmarks, while the dialog borrows raw
 * pointers to the list and to one camera. Row numbers in the grid are list indices, so the grid
 * has to be refilled after a change to the list. Deleting and renaming act on the list at once,
 * and there is nothing to undo when the dialog closes. The project filer reaches the same list
 * through a handler that has to be registered first.
 */
#include "kvCameraBookmarks.h"

#include "kvCamera.h"
#include "kvFilerEditor.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraViewer.h"
#include "kvSceneUi.h"

#include "kvFormatSettings.h"
#include "qmRegistry.h"
#include "qmXMLUtils.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// A name asked through the scene's user-interface service; false when
// cancelled or when nobody can be asked.
bool AskBookmarkName(const QString &ACaption, const QString &APrompt, QString &AValue)
{
    IekKvSceneUi *ui = SceneUi();
    // The null test comes first, so without a service the result is false and AValue keeps what
    // the caller put in it.
    return ui && ui->AskText(ACaption, APrompt, AValue);
}

// Saving and loading share this name, so a change here would keep LoadXML from finding the
// bookmarks in project files already written.
const QString kBookmarksNode = QStringLiteral("CameraBookmarks");
const QString kBookmarkNode = QStringLiteral("CameraBookmark");
} // namespace

// ---------------------------------------------------------------------------
// TekKvCameraBookmarks

int TekKvCameraBookmarks::Add(std::unique_ptr<TekKvCameraBookmark> AItem)
{
    FItems.push_back(std::move(AItem));
    // The new item is the last one, so its index is the new count less one: the first item added
    // to an empty list gives 0.
    return Count() - 1;
}

void TekKvCameraBookmarks::Insert(int Index, std::unique_ptr<TekKvCameraBookmark> AItem)
{
    // An index out of range is pulled to the nearest end instead of failing. With three items, -5
    // inserts at 0 and 10 inserts at 3, which appends.
    Index = std::clamp(Index, 0, Count());
    FItems.insert(FItems.begin() + Index, std::move(AItem));
}

// Compares addresses, not contents, so two bookmarks with the same name and pose stay distinct.
// AItem itself is not dereferenced.
int TekKvCameraBookmarks::IndexOf(const TekKvCameraBookmark *AItem) const
{
    for (int i = 0; i < Count(); ++i)
        if (FItems[size_t(i)].get() == AItem)
            return i;
    return -1;
}

std::unique_ptr<TekKvCameraBookmark> TekKvCameraBookmarks::Extract(TekKvCameraBookmark *AItem)
{
    const int i = IndexOf(AItem);
    if (i < 0)
        return nullptr;
    // Ownership has to leave the vector before the erase. The slot is then null and erasing it
    // frees nothing; the other way round the bookmark would be destroyed.
    std::unique_ptr<TekKvCameraBookmark> item = std::move(FItems[size_t(i)]);
    FItems.erase(FItems.begin() + i);
    return item;
}

int TekKvCameraBookmarks::Remove(TekKvCameraBookmark *AItem)
{
    // The index is taken before the erase, since AItem dangles afterwards and could no longer be
    // looked up.
    const int i = IndexOf(AItem);
    if (i >= 0)
        FItems.erase(FItems.begin() + i);
    return i;
}

void TekKvCameraBookmarks::Delete(int Index)
{
    // An index out of range is ignored here, whereas Items() throws for one because it uses at().
    if (Index >= 0 && Index < Count())
        FItems.erase(FItems.begin() + Index);
}

void TekKvCameraBookmarks::SaveXML(QDomDocument &XMLDocument, QDomElement ParentNode) const
{
    QDomElement list = XMLDocument.createElement(kBookmarksNode);
    // The element is attached before it is filled. This works because QDomElement is a handle to a
    // shared node, so later writes reach the document. An empty list still leaves an empty element
    // behind.
    ParentNode.appendChild(list);
    for (const auto &b : FItems) {
        QDomElement node = XMLDocument.createElement(kBookmarkNode);
        list.appendChild(node);
        XMLWriteString(node, QStringLiteral("DisplayName"), b->DisplayName);
        // The 2 is the number of decimals, so a pose read back can differ slightly from the one in
        // memory.
        XMLWriteFloatDecimals(node, QStringLiteral("Easting"), b->Easting, 2);
        XMLWriteFloatDecimals(node, QStringLiteral("Northing"), b->Northing, 2);
        XMLWriteFloatDecimals(node, QStringLiteral("Elevation"), b->Elevation, 2);
        XMLWriteFloatDecimals(node, QStringLiteral("CompasAngle"), b->CompasAngle, 2);
        XMLWriteFloatDecimals(node, QStringLiteral("VerticalAngle"), b->VerticalAngle, 2);
    }
}

void TekKvCameraBookmarks::LoadXML(const QDomDocument &XMLDocument, const QDomElement &ParentNode, QChar AXMLDecimalSep)
{
    // This frees the old bookmarks, so pointers obtained earlier from Items(), First() or Last()
    // are invalid after a load, even when the project has no bookmark node.
    Clear();
    const QDomElement list = XMLFindChildNode(ParentNode, kBookmarksNode);
    if (list.isNull())
        return;
    // The tag of a child is not compared with kBookmarkNode: each child element becomes one
    // bookmark, in document order.
    for (QDomElement node = list.firstChildElement(); !node.isNull(); node = node.nextSiblingElement()) {
        auto b = std::make_unique<TekKvCameraBookmark>();
        b->DisplayName = XMLReadString(node, QStringLiteral("DisplayName"), QString());
        // The separator comes from the caller and goes to each number, so the text is read by the
        // file's convention.
        b->Easting = XMLReadFloat(node, QStringLiteral("Easting"), 0, AXMLDecimalSep);
        b->Northing = XMLReadFloat(node, QStringLiteral("Northing"), 0, AXMLDecimalSep);
        b->Elevation = XMLReadFloat(node, QStringLiteral("Elevation"), 0, AXMLDecimalSep);
        b->CompasAngle = XMLReadFloat(node, QStringLiteral("CompasAngle"), 0, AXMLDecimalSep);
        b->VerticalAngle = XMLReadFloat(node, QStringLiteral("VerticalAngle"), 0, AXMLDecimalSep);
        Add(std::move(b));
    }
}

bool TekKvCameraBookmarks::AddNew(TekKvCamera *KvCamera)
{
    QString name;
    // The name is asked before the camera is looked at, so false can mean a cancelled prompt as
    // well as a null camera.
    if (!AskBookmarkName(QStringLiteral("New Camera Bookmark"), QStringLiteral("Name for new camera bookmark"), name))
        return false;
    if (!KvCamera)
        return false;
    auto b = std::make_unique<TekKvCameraBookmark>();
    b->DisplayName = name;
    // The pose is copied as plain numbers, so the bookmark does not follow the camera when it
    // moves on.
    b->Easting = KvCamera->Easting();
    b->Northing = KvCamera->Northing();
    b->Elevation = KvCamera->Elevation();
    b->CompasAngle = KvCamera->CompasAngle();
    b->VerticalAngle = KvCamera->VerticalAngle();
    Add(std::move(b));
    return true;
}

void TekKvCameraBookmarks::ShowEditor()
{
    TfKvCameraBookmarksEditor editor;
    // List and camera must be set before exec(), because the grid is filled in showEvent and not
    // in the constructor.
    editor.SetCameraBookmarks(this);
    TekKalvoraGlobal *g = KalvoraGlobal();
    // Without a global object or a current viewer the camera is null. The dialog still opens for
    // deleting and renaming, with Move To disabled.
    TekKalvoraViewer *viewer = g ? g->KalvoraViewer() : nullptr;
    editor.SetKvCamera(viewer ? viewer->KvCamera() : nullptr);
    editor.exec();
}

TekKvCameraBookmarks *KvCameraBookmarks()
{
    // A function-local static is built on the first call, so code running during program start can
    // ask for the list too. Callers must not delete the pointer.
    static TekKvCameraBookmarks bookmarks;
    return &bookmarks;
}

void RegisterCameraBookmarksProjectSection()
{
    TekProjectSectionHandler handler;
    // The lambdas capture nothing and fetch the list when they run, so registering does not create
    // it.
    handler.Save = [](QDomDocument &doc, QDomElement &root, QStringList &) { KvCameraBookmarks()->SaveXML(doc, root); };
    handler.Load = [](QDomDocument &doc, const QDomElement &root, QChar decimalSep) {
        KvCameraBookmarks()->LoadXML(doc, root, decimalSep);
    };
    TfKalvoraFilerEditor::SetProjectSectionHandler(TekProjectSection::psCameraBookmarks, std::move(handler));
}

// ---------------------------------------------------------------------------
// TfKvCameraBookmarksEditor

TfKvCameraBookmarksEditor::TfKvCameraBookmarksEditor(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("fKvCameraBookmarksEditor"));
    setWindowTitle(QStringLiteral("Camera Bookmarks"));
    setProperty("HelpContext", 10104);
    setMinimumSize(410, 197);
    setSizeGripEnabled(true);

    // Starts with no rows. The six columns must keep the order in which FillGrid writes its cells.
    FGrid = new QTableWidget(0, 6, this);
    FGrid->setObjectName(QStringLiteral("Grid"));
    FGrid->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("X"), QStringLiteral("Y"),
                                      QStringLiteral("Z"), QStringLiteral("H Angle"), QStringLiteral("V Angle")});
    FGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    FGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // The cells show the bookmarks; "Rename" changes a name, typing would not.
    FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    FGrid->verticalHeader()->hide();

    FbOK = new QPushButton(QStringLiteral("OK"), this);
    FbDelete = new QPushButton(QStringLiteral("Delete"), this);
    FbRename = new QPushButton(QStringLiteral("Rename"), this);
    FbMoveTo = new QPushButton(QStringLiteral("Move To"), this);
    FbOK->setDefault(true);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(FbDelete);
    buttons->addWidget(FbRename);
    buttons->addWidget(FbMoveTo);
    buttons->addStretch();
    buttons->addWidget(FbOK);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(FGrid);
    layout->addLayout(buttons);

    // OK only closes the dialog, as changes have already been made in the list by then.
    connect(FbOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(FbDelete, &QPushButton::clicked, this, &TfKvCameraBookmarksEditor::DeleteClick);
    connect(FbRename, &QPushButton::clicked, this, &TfKvCameraBookmarksEditor::RenameClick);
    connect(FbMoveTo, &QPushButton::clicked, this, &TfKvCameraBookmarksEditor::MoveToClick);
    // The cell coordinates are dropped, since MoveToClick works from the selected row. A double
    // click therefore passes the same checks as the button.
    connect(FGrid, &QTableWidget::cellDoubleClicked, this, [this](int, int) { MoveToClick(); });
    connect(FGrid, &QTableWidget::itemSelectionChanged, this, &TfKvCameraBookmarksEditor::UpdateButtons);

    // Runs once the grid has its columns, as the stored widths are applied to them. Without a
    // registry the defaults stay.
    if (TqmRegistry *r = ProgramRegistry()) {
        r->GetValue(QStringLiteral("\\BookmarksGrid"), this);
        r->GetColWidths(QStringLiteral("\\BookmarksGrid"), FGrid);
    }
}

TfKvCameraBookmarksEditor::~TfKvCameraBookmarksEditor()
{
    // The child widgets are deleted only after this body has run, so FGrid can still be read here.
    if (TqmRegistry *r = ProgramRegistry()) {
        r->SetValue(QStringLiteral("\\BookmarksGrid"), this);
        r->SetColWidths(QStringLiteral("\\BookmarksGrid"), FGrid);
    }
}

void TfKvCameraBookmarksEditor::showEvent(QShowEvent *AEvent)
{
    QDialog::showEvent(AEvent);
    FillGrid();
}

void TfKvCameraBookmarksEditor::FillGrid()
{
    // A missing list counts as an empty one, which leaves a disabled grid without rows.
    const int count = FCameraBookmarks ? FCameraBookmarks->Count() : 0;
    FGrid->clearContents();
    FGrid->setRowCount(count);
    FGrid->setEnabled(count > 0);
    auto cell = [](const QString &text) {
        auto *item = new QTableWidgetItem(text);
        return item;
    };
    for (int i = 0; i < count; ++i) {
        const TekKvCameraBookmark *b = FCameraBookmarks->Items(i);
        // The table takes ownership of each item, which is why every cell needs a new one.
        FGrid->setItem(i, 0, cell(b->DisplayName));
        FGrid->setItem(i, 1, cell(FloatToStrFixed(b->Easting, 2)));
        FGrid->setItem(i, 2, cell(FloatToStrFixed(b->Northing, 2)));
        FGrid->setItem(i, 3, cell(FloatToStrFixed(b->Elevation, 2)));
        FGrid->setItem(i, 4, cell(FloatToStrFixed(b->CompasAngle, 2)));
        FGrid->setItem(i, 5, cell(FloatToStrFixed(b->VerticalAngle, 2)));
    }
    // Only a grid without a current row gets row 0 selected; after a rename the user's row is
    // kept.
    if (count > 0 && FGrid->currentRow() < 0)
        FGrid->selectRow(0);
    // Called directly, because refilling need not change the selection, and then no signal would
    // update the buttons.
    UpdateButtons();
}

TekKvCameraBookmark *TfKvCameraBookmarksEditor::SelectedBookmark() const
{
    if (!FCameraBookmarks)
        return nullptr;
    const QList<QTableWidgetSelectionRange> ranges = FGrid->selectedRanges();
    if (ranges.isEmpty())
        return nullptr;
    // Single selection of whole rows means that the first range is the selected row. The check
    // below covers moments when the grid still has more rows than the list.
    const int row = ranges.first().topRow();
    if (row < 0 || row >= FCameraBookmarks->Count())
        return nullptr;
    return FCameraBookmarks->Items(row);
}

void TfKvCameraBookmarksEditor::UpdateButtons()
{
    // Each button works on the selected bookmark; a disabled one says what it lacks.
    const bool selected = SelectedBookmark() != nullptr;
    // One text serves all three buttons: with bookmarks present it asks for a selection, with none
    // it tells how to get one.
    const QString noBookmark = FCameraBookmarks && FCameraBookmarks->Count() > 0
                                   ? QStringLiteral("Select a bookmark in the list first")
                                   : QStringLiteral("There are no camera bookmarks: save one from the viewer first");
    FbDelete->setEnabled(selected);
    FbDelete->setToolTip(selected ? QStringLiteral("Delete the selected bookmark") : noBookmark);
    FbRename->setEnabled(selected);
    FbRename->setToolTip(selected ? QStringLiteral("Rename the selected bookmark") : noBookmark);
    FbMoveTo->setEnabled(selected && FKvCamera);
    // The missing selection is reported before the missing camera, so the user first learns about
    // the step needed in this dialog.
    FbMoveTo->setToolTip(!selected    ? noBookmark
                         : !FKvCamera ? QStringLiteral("No viewer is current: there is no camera to move")
                                      : QStringLiteral("Move the camera of the current viewer to the bookmark"));
}

void TfKvCameraBookmarksEditor::DeleteClick()
{
    if (TekKvCameraBookmark *b = SelectedBookmark()) {
        // This frees b and shifts the later bookmarks down by one index, so the grid must be
        // rebuilt before a row is looked up again.
        FCameraBookmarks->Remove(b);
        FillGrid();
    }
    UpdateButtons();
}

void TfKvCameraBookmarksEditor::RenameClick()
{
    TekKvCameraBookmark *b = SelectedBookmark();
    if (!b)
        return;
    QString name;
    if (AskBookmarkName(QStringLiteral("Rename"), QStringLiteral("New Bookmark Name"), name)) {
        // The bookmark is changed in place, so its position in the list and pointers to it stay as
        // they were.
        b->DisplayName = name;
        FillGrid();
    }
}

void TfKvCameraBookmarksEditor::MoveToClick()
{
    // Needed although the button is disabled without a camera, because a double click in the grid
    // comes here as well.
    if (!FKvCamera)
        return;
    if (TekKvCameraBookmark *b = SelectedBookmark())
        FKvCamera->MoveToBookmark(b);
}
