/*
 * Runs the main window: a path, server address or search text fills the borehole grid, and the
 * current borehole drives the chart and the child table of the active tab. Edits wait in two table
 * models until PostWells or PostTables checks and writes them. SettlePendingEdits stands before a
 * re-read, which would otherwise lose unsaved edits. The methods share those two models, two
 * insert-row numbers (-1 when no row is being entered), FLastPage and FInitializing. UpdatePlot is
 * where most paths end: it draws the borehole, then loads its child table.
 */
#include "ekMardocMain.h"
#include "qmWidgetUtils.h"

#include "kvUserQuestion.h"
#include "qmUtils.h"
#include "qmQCustomPlot.h"

#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDebug>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QUrl>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextStream>
#include <QVBoxLayout>
#include <QStyle>
#include <QStyleOption>
#include <QStyledItemDelegate>
#include <QLocale>
#include <QSqlField>

#include <functional>

#include <cmath>

namespace mardoc {

void InstallProgramUi()
{
    // Help pages open in the user's browser.
    InstallDesktopWebOpener();
    // The active window is looked up when a question is put, not when the handler is installed, so
    // the box belongs to the window then in use.
    SetUserQuestionUi([](const QString &AText, TMsgDlgType AType, TMsgDlgButtons AButtons) {
        return MessageDlgOwnerCentered(QApplication::activeWindow(), AText, AType, AButtons);
    });
}

namespace {

// The order is that of the tabs: Layers, Screens, Water Levels. The grid arrays, the navigators
// and the support flags in ConnectToDatabaseAndInit use the same index, so a change of order has
// to be made in all of them.
const QString kTableIds[3] = {cLITHSAMP, cSCREEN, cWATLEVEL};

// One whole row is selected at a time, since the current row decides which borehole is plotted and
// which record Delete removes.
QTableView *MakeGrid(QWidget *AParent)
{
    auto *g = new QTableView(AParent);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                       | QAbstractItemView::AnyKeyPressed);
    g->verticalHeader()->setDefaultSectionSize(20);
    return g;
}

// Number fields of the grids: shown in fixed notation (no exponent for
// coordinates), edited as text; a text that is no number is refused with a
// message and the field keeps its value.
class TNumberFieldDelegate : public QStyledItemDelegate
{
public:
    // AMessage shows the text of a refused entry; the delegate itself knows nothing of the main
    // window.
    TNumberFieldDelegate(QWidget *AParent, std::function<void(const QString &)> AMessage)
        : QStyledItemDelegate(AParent), FMessage(std::move(AMessage))
    {
    }

    // Judges by the type of the variant, not its content, so a typed null made from a field's type
    // still counts as a number. FieldIsNumber and FieldType depend on that.
    static bool IsNumber(const QVariant &AValue, bool *AInteger = nullptr)
    {
        const int t = AValue.metaType().id();
        const bool integer = t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::UInt
                             || t == QMetaType::ULongLong || t == QMetaType::Short || t == QMetaType::UShort;
        const bool real = t == QMetaType::Double || t == QMetaType::Float;
        if (AInteger)
            *AInteger = integer;
        return integer || real;
    }

    // Gives the text for both display and editing, so that opening an editor does not show a
    // number in another form than the cell.
    static QString NumberText(const QVariant &AValue, const QLocale &ALocale)
    {
        bool integer = false;
        if (AValue.isNull() || !IsNumber(AValue, &integer))
            return AValue.toString();
        if (integer)
            return QString::number(AValue.toLongLong());
        QLocale loc = ALocale;
        // Thousands separators are left out, so 1234567 stays one run of digits that can be edited
        // and read back.
        loc.setNumberOptions(QLocale::OmitGroupSeparator);
        const double v = AValue.toDouble();
        // Up to 15 significant digits, without an exponent from 1e-4 to 1e15.
        if (v == 0 || (std::fabs(v) >= 1e-4 && std::fabs(v) < 1e15)) {
            // The decimals shrink as the whole part grows. For 1234.5 the logarithm floors to 3,
            // which gives 11 decimals, and the loop below trims the text to 1234.5. Values under 1
            // are taken as 1 here, so that they get 14 decimals and zero does not reach the
            // logarithm.
            QString t =
                loc.toString(v, 'f', std::max(0, 14 - int(std::floor(std::log10(std::max(std::fabs(v), 1.0))))));
            // Zeros are trimmed only behind a decimal point. 1e14 is printed with no decimals, and
            // without this test its own zeros would be cut off.
            if (t.contains(loc.decimalPoint())) {
                while (t.endsWith(u'0'))
                    t.chop(1);
                if (t.endsWith(loc.decimalPoint()))
                    t.chop(loc.decimalPoint().size());
            }
            return t;
        }
        // Very small and very large values take the general format, which may use an exponent:
        // 1e15 and 0.00001 come here.
        return loc.toString(v, 'g', 15);
    }

    QString displayText(const QVariant &AValue, const QLocale &ALocale) const override
    {
        if (IsNumber(AValue))
            return NumberText(AValue, ALocale);
        return QStyledItemDelegate::displayText(AValue, ALocale);
    }

    QWidget *createEditor(QWidget *AParent, const QStyleOptionViewItem &AOption,
                          const QModelIndex &AIndex) const override
    {
        // Number fields get a plain line edit. Qt's default editor for a floating-point value is a
        // spin box with two decimals, which would round coordinates and depths.
        if (!FieldIsNumber(AIndex))
            return QStyledItemDelegate::createEditor(AParent, AOption, AIndex);
        auto *e = new QLineEdit(AParent);
        e->setFrame(false);
        return e;
    }

    void setEditorData(QWidget *AEditor, const QModelIndex &AIndex) const override
    {
        // The cast fails for an editor that the base class made, such as a date editor, and the
        // base class then handles it.
        auto *e = qobject_cast<QLineEdit *>(AEditor);
        if (!e || !FieldIsNumber(AIndex))
            return QStyledItemDelegate::setEditorData(AEditor, AIndex);
        const QVariant v = AIndex.data(Qt::EditRole);
        // A null opens as an empty editor instead of a 0, so that leaving it untouched writes a
        // null back.
        e->setText(v.isNull() ? QString() : NumberText(v, QLocale()));
    }

    void setModelData(QWidget *AEditor, QAbstractItemModel *AModel, const QModelIndex &AIndex) const override
    {
        auto *e = qobject_cast<QLineEdit *>(AEditor);
        if (!e || !FieldIsNumber(AIndex))
            return QStyledItemDelegate::setModelData(AEditor, AModel, AIndex);
        bool integer = false;
        const QMetaType type = FieldType(AIndex, &integer);
        const QString text = e->text().trimmed();
        if (text.isEmpty()) {
            // An emptied field becomes a null of the field's own type, not a zero and not an empty
            // text.
            AModel->setData(AIndex, QVariant(type));
            return;
        }
        QVariant value;
        if (!ParseNumber(text, integer, value)) {
            // The header text of the column names the field in the message.
            const QString field = AModel->headerData(AIndex.column(), Qt::Horizontal).toString();
            FMessage(QStringLiteral("'") + text + QStringLiteral("' is not a valid ")
                     + (integer ? QStringLiteral("integer") : QStringLiteral("floating point"))
                     + QStringLiteral(" value for field '") + field + QStringLiteral("'"));
            // Returning without setData is what keeps the old value in the model.
            return;
        }
        AModel->setData(AIndex, value);
    }

    static bool ParseNumber(const QString &AText, bool AInteger, QVariant &AValue)
    {
        bool ok = false;
        // The user's locale is tried first, then the C locale, so a decimal point is accepted
        // where the locale uses a comma. The order decides texts that both can read: where the
        // point groups thousands, "1.234" becomes 1234.
        for (const QLocale &loc : {QLocale(), QLocale::c()}) {
            if (AInteger) {
                const qlonglong v = loc.toLongLong(AText, &ok);
                if (ok) {
                    AValue = v;
                    return true;
                }
            } else {
                const double v = loc.toDouble(AText, &ok);
                // QLocale also reads "inf" and "nan" as numbers; the test for a finite value
                // refuses them.
                if (ok && std::isfinite(v)) {
                    AValue = v;
                    return true;
                }
            }
        }
        return false;
    }

private:
    static QMetaType FieldType(const QModelIndex &AIndex, bool *AInteger)
    {
        const auto *m = qobject_cast<const QSqlTableModel *>(AIndex.model());
        if (!m)
            return QMetaType();
        // The type comes from the table's record and not from the cell, because it is also needed
        // when the cell is null. A model that is not an SQL table model gives an invalid type, and
        // AInteger is then left as it was.
        const QMetaType t = m->record().field(AIndex.column()).metaType();
        IsNumber(QVariant(t), AInteger);
        return t;
    }
    static bool FieldIsNumber(const QModelIndex &AIndex)
    {
        const auto *m = qobject_cast<const QSqlTableModel *>(AIndex.model());
        return m && IsNumber(QVariant(m->record().field(AIndex.column()).metaType()));
    }

    std::function<void(const QString &)> FMessage;
};

} // namespace

// Builds the widgets first and connects the navigators late, when the grids they work on exist.
// The radio buttons are checked and the tabs added before their signals are connected, so the
// handlers do not run on a half-built window. ResetWindow comes last because it uses the grids,
// the tabs, the chart and both of its texts.
TfMain::TfMain(QWidget *AParent) : QMainWindow(AParent)
{
    setWindowTitle(QStringLiteral("Geo Well Database Editor"));
    setObjectName(QStringLiteral("fMain"));
    resize(1000, 560);
    setMinimumSize(710, 400);
    // F1 on any window of the program opens its help page.
    FHelpIds.Load(QCoreApplication::applicationDirPath());
    InstallHelpKey(this, [this](int AHelpContext) { ShowHelp(AHelpContext); });
    auto *central = new QWidget(this);
    auto *root = new QVBoxLayout(central);

    // Top strip.
    auto *top = new QGridLayout();
    top->addWidget(new QLabel(QStringLiteral("Open Database"), central), 0, 0);
    top->addWidget(new QLabel(QStringLiteral("Legend File"), central), 0, 2);
    top->addWidget(new QLabel(QStringLiteral("Borehole Filter"), central), 2, 0);
    edtWellDatabase = new QLineEdit(central);
    edtWellDatabase->setObjectName(QStringLiteral("edtWellDatabase"));
    edtWellDatabase->setPlaceholderText(QStringLiteral("Type a database file and press Enter, or choose it with ..."));
    // Wide enough for the whole hint (the text margins and the frame of the style around it).
    {
        // The style adds its own frame and padding to a line edit, so it is asked for the outer
        // width that leaves room for the measured text.
        QStyleOptionFrame frame;
        frame.initFrom(edtWellDatabase);
        frame.lineWidth = edtWellDatabase->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, edtWellDatabase);
        const QMargins margins = edtWellDatabase->textMargins();
        const int text = edtWellDatabase->fontMetrics().horizontalAdvance(edtWellDatabase->placeholderText())
                         + margins.left() + margins.right() + 4;
        edtWellDatabase->setMinimumWidth(edtWellDatabase->style()
                                             ->sizeFromContents(QStyle::CT_LineEdit, &frame,
                                                                QSize(text, edtWellDatabase->sizeHint().height()),
                                                                edtWellDatabase)
                                             .width());
    }
    // A path typed (or pasted) and Enter opens that database.
    // A file that is not there is said so, and the open database stays.
    connect(edtWellDatabase, &QLineEdit::returnPressed, this, [this] {
        const QString typed = edtWellDatabase->text().trimmed();
        if (typed.isEmpty())
            return;
        // A scheme longer than one letter marks a server address. A Windows path such as
        // C:\wells.mdb parses as a URL with the one-letter scheme "c" and is therefore treated as
        // a file.
        const bool server = QUrl(typed).scheme().size() > 1;
        const QString path = server ? typed : QDir::fromNativeSeparators(typed);
        // A server address skips the file test and goes straight to OpenDatabase.
        if (!server && !QFileInfo(path).isFile()) {
            Message(QStringLiteral("File not found: ") + QDir::toNativeSeparators(path));
            return;
        }
        OpenDatabase(path);
    });
    auto *browseDb = new QPushButton(QStringLiteral("..."), central);
    browseDb->setMaximumWidth(30);
    connect(browseDb, &QPushButton::clicked, this, [this] {
        const QString f = QFileDialog::getOpenFileName(
            this, QStringLiteral("Open Database"), QString(),
            QStringLiteral("Well databases (*.mdb *.accdb *.sqlite *.db *.fdb);;Microsoft Access Database (*.mdb);;"
                           "Microsoft Access Database (*.accdb);;SQLite database (*.sqlite *.db);;"
                           "Firebird database (*.fdb);;All files (*)"));
        // A cancelled dialog returns an empty name, and the open database stays.
        if (!f.isEmpty())
            OpenDatabase(f);
    });
    auto *serverDb = new QPushButton(QStringLiteral("Server..."), central);
    serverDb->setToolTip(QStringLiteral("Open a well database on a PostgreSQL or Firebird server"));
    connect(serverDb, &QPushButton::clicked, this, [this] {
        bool ok = false;
        QString address =
            QInputDialog::getText(this, QStringLiteral("Open Database"),
                                  QStringLiteral("Server address (postgresql://user@host:port/database or "
                                                 "firebird://user@host:port/path):"),
                                  QLineEdit::Normal, QStringLiteral("postgresql://"), &ok);
        if (!ok || address.trimmed().isEmpty())
            return;
        QUrl url(address.trimmed());
        // The password is asked for when the address names a user but holds no password. Cancel
        // abandons the opening; OK on an empty field goes on without a password.
        if (!url.userName().isEmpty() && url.password().isEmpty()) {
            const QString pwd = QInputDialog::getText(this, QStringLiteral("Open Database"),
                                                      QStringLiteral("Password of ") + url.userName() + u':',
                                                      QLineEdit::Password, QString(), &ok);
            if (!ok)
                return;
            if (!pwd.isEmpty())
                url.setPassword(pwd);
        }
        // The text keeps the password, which the connection needs; OpenDatabase removes it from
        // what is displayed.
        OpenDatabase(url.toString());
    });
    auto *dbRow = new QHBoxLayout();
    dbRow->addWidget(edtWellDatabase);
    dbRow->addWidget(browseDb);
    dbRow->addWidget(serverDb);
    top->addLayout(dbRow, 1, 0, 1, 2);
    JvEdtImportSeries = new QLineEdit(central);
    JvEdtImportSeries->setObjectName(QStringLiteral("JvEdtImportSeries"));
    auto *browseLegend = new QPushButton(QStringLiteral("..."), central);
    browseLegend->setMaximumWidth(30);
    connect(browseLegend, &QPushButton::clicked, this, [this] {
        const QString f = QFileDialog::getOpenFileName(this, QStringLiteral("Legend File"), QString(),
                                                       QStringLiteral("Comma Separated (*.csv)"));
        if (!f.isEmpty())
            JvEdtImportSeries->setText(f);
    });
    // This one signal serves typing, the browse button and SetLegendFile. It fires on every change
    // of the text, so LoadLegend has to stay silent on a path that is only half typed.
    connect(JvEdtImportSeries, &QLineEdit::textChanged, this, [this] { LoadLegend(); });
    auto *legendRow = new QHBoxLayout();
    legendRow->addWidget(JvEdtImportSeries);
    legendRow->addWidget(browseLegend);
    top->addLayout(legendRow, 1, 2, 1, 2);
    edtWellSearch = new QLineEdit(central);
    edtWellSearch->setObjectName(QStringLiteral("edtWellSearch"));
    BtnSearch = new QPushButton(QStringLiteral("Search"), central);
    connect(BtnSearch, &QPushButton::clicked, this, [this] {
        if (!FGeoWellDB || !FGeoWellDB->IsOpen()) {
            Message(QStringLiteral("Connect a Database first"));
            return;
        }
        LoadBoreholes(edtWellSearch->text());
    });
    // Enter goes through the button's click, so the test for an open database holds for both ways
    // of searching.
    connect(edtWellSearch, &QLineEdit::returnPressed, BtnSearch, &QPushButton::click);
    top->addWidget(edtWellSearch, 3, 0);
    top->addWidget(BtnSearch, 3, 1);
    btnUpdatePlot = new QPushButton(QStringLiteral("Validate and Update Plot"), central);
    connect(btnUpdatePlot, &QPushButton::clicked, this, &TfMain::UpdatePlot);
    top->addWidget(btnUpdatePlot, 3, 3, Qt::AlignRight);
    top->setColumnStretch(0, 1);
    top->setColumnStretch(2, 2);
    root->addLayout(top);

    auto *splitter = new QSplitter(Qt::Horizontal, central);
    root->addWidget(splitter, 1);

    // Boreholes.
    auto *left = new QWidget(splitter);
    auto *leftL = new QVBoxLayout(left);
    leftL->setContentsMargins(0, 0, 0, 0);
    auto *wr = new QHBoxLayout();
    rbWellsSimpleView = new QRadioButton(QStringLiteral("Simple View"), left);
    rbWellsStandardView = new QRadioButton(QStringLiteral("Full View"), left);
    rbWellsSimpleView->setChecked(true);
    rbWellsSimpleView->setObjectName(QStringLiteral("rbWellsSimpleView"));
    rbWellsStandardView->setObjectName(QStringLiteral("rbWellsStandardView"));
    wr->addWidget(rbWellsSimpleView);
    wr->addWidget(rbWellsStandardView);
    wr->addStretch();
    leftL->addLayout(wr);
    auto *wellPages = new QTabWidget(left);
    auto *wellsPage = new QWidget(wellPages);
    auto *wpl = new QVBoxLayout(wellsPage);
    dbgrdWells = MakeGrid(wellsPage);
    dbgrdWells->setObjectName(QStringLiteral("dbgrdWells"));
    dbnvgrWells = MakeNavigator(wellsPage);
    dbnvgrWells.Panel->setObjectName(QStringLiteral("dbnvgrWells"));
    wpl->addWidget(dbgrdWells, 1);
    wpl->addWidget(dbnvgrWells.Panel);
    wellPages->addTab(wellsPage, QStringLiteral("Boreholes"));
    leftL->addWidget(wellPages, 1);
    // Connecting one button of the pair is enough: switching toggles both, and a second connection
    // would load the boreholes twice.
    connect(rbWellsSimpleView, &QRadioButton::toggled, this, [this] { ApplyWellsView(); });

    // Child tables.
    FTablePanel = new QWidget(splitter);
    FTablePanel->setObjectName(QStringLiteral("pnlTables"));
    auto *midL = new QVBoxLayout(FTablePanel);
    midL->setContentsMargins(0, 0, 0, 0);
    auto *tr = new QHBoxLayout();
    rbTablesSimpleView = new QRadioButton(QStringLiteral("Simple View"), FTablePanel);
    rbTablesStandardView = new QRadioButton(QStringLiteral("Full View"), FTablePanel);
    rbTablesSimpleView->setChecked(true);
    rbTablesSimpleView->setObjectName(QStringLiteral("rbTablesSimpleView"));
    rbTablesStandardView->setObjectName(QStringLiteral("rbTablesStandardView"));
    tr->addWidget(rbTablesSimpleView);
    tr->addWidget(rbTablesStandardView);
    tr->addStretch();
    midL->addLayout(tr);
    connect(rbTablesSimpleView, &QRadioButton::toggled, this, [this] { ApplyTablesView(); });
    pgcTables = new QTabWidget(FTablePanel);
    const char *names[3] = {"Layers", "Screens", "Water Levels"};
    // Pointers to the grid members let the loop create the three grids; their order must be that
    // of the names above and of kTableIds.
    QTableView **grids[3] = {&dbgrdLayers, &dbgrdScreens, &dbgrdWaterLevels};
    for (int i = 0; i < 3; ++i) {
        tsPages[i] = new QWidget(pgcTables);
        auto *l = new QVBoxLayout(tsPages[i]);
        *grids[i] = MakeGrid(tsPages[i]);
        dbnvgrTables[i] = MakeNavigator(tsPages[i]);
        static const char *const navigators[3] = {"dbnvgrLayers", "dbnvgrScreens", "dbnvgrWaterLevels"};
        dbnvgrTables[i].Panel->setObjectName(QString::fromLatin1(navigators[i]));
        l->addWidget(*grids[i], 1);
        l->addWidget(dbnvgrTables[i].Panel);
        pgcTables->addTab(tsPages[i], QString::fromLatin1(names[i]));
    }
    midL->addWidget(pgcTables, 1);
    // Connected after the pages are added, because adding the first page already changes the
    // current index.
    connect(pgcTables, &QTabWidget::currentChanged, this, [this](int AIndex) {
        if (AIndex == FLastPage)
            return;
        // The tab has already changed when this signal arrives, so a refusal means putting the old
        // page back. An unfinished insertion refuses at once; other edits are first offered for
        // saving.
        if (!CanChangeView() || !SettlePendingEdits()) {
            // Blocked so that the way back is not handled as another change of page.
            QSignalBlocker b(pgcTables);
            pgcTables->setCurrentIndex(FLastPage);
            return;
        }
        // Remembered as the page to return to when a later change is refused; UpdatePlot then
        // loads the table of the new page.
        FLastPage = AIndex;
        UpdatePlot();
    });

    // Chart.
    chrtWells = new QCustomPlot(splitter);
    chrtWells->setObjectName(QStringLiteral("chrtWells"));
    chrtWells->setMinimumWidth(240);
    // The new first row pushes the axis area down to row 1, which leaves row 0 for the title and
    // row 2 for the coordinates.
    chrtWells->plotLayout()->insertRow(0);
    FTitle = new QCPTextElement(chrtWells, QString(), QFont(QStringLiteral("Verdana"), 9, QFont::Bold));
    chrtWells->plotLayout()->addElement(0, 0, FTitle);
    chrtWells->plotLayout()->addElement(
        2, 0, FFoot = new QCPTextElement(chrtWells, QString(), QFont(QStringLiteral("Verdana"), 9, QFont::Bold)));
    // Depth 0 lies at the top and larger depths further down.
    chrtWells->yAxis->setRangeReversed(true);
    // The horizontal axis has no measured meaning; it gives places to the parts of the picture:
    // layers from 1.0 to 2.6, screens at 3.6 and the water level mark at 5.
    chrtWells->xAxis->setRange(0, 6);
    chrtWells->xAxis->setTickLabels(false);
    chrtWells->xAxis->setTicks(false);
    chrtWells->legend->setVisible(false);
    // The boreholes take the room the window gives; the tables keep 248 pixels and the plot 240.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    splitter->setStretchFactor(2, 0);
    // At the starting width of 1000 pixels the boreholes get 1000 - 248 - 240 = 512; the lower
    // limit of 1 keeps the size positive.
    splitter->setSizes({std::max(1, width() - 248 - 240), 248, 240});

    setCentralWidget(central);
    // The first label shows the number of wells or the hint that they are locked, the second the
    // overlaps that DrawBorehole finds.
    for (int i = 0; i < 2; ++i) {
        FStatus[i] = new QLabel(this);
        QFont f = FStatus[i]->font();
        f.setBold(true);
        FStatus[i]->setFont(f);
    }
    FStatus[0]->setMinimumWidth(190);
    statusBar()->addWidget(FStatus[0]);
    statusBar()->addWidget(FStatus[1], 1);

    // Navigators.
    connect(dbnvgrWells.Insert, &QPushButton::clicked, this, [this] {
        if (!FDatasetBorehole)
            return;
        const int row = FDatasetBorehole->rowCount();
        FDatasetBorehole->insertRow(row);
        // Set before the row is selected. Selecting it fires currentRowChanged, and with the
        // number still at -1 that handler would post the empty new row and redraw the plot.
        FInsertRowWells = row;
        dbgrdWells->selectRow(row);
        StateChanged();
    });
    connect(dbnvgrWells.Post, &QPushButton::clicked, this, [this] {
        // PostWells also answers true when there was nothing to write, so Post then simply reads
        // the boreholes again. After a refusal the edits stay in the grid.
        if (PostWells())
            LoadBoreholes(edtWellSearch->text());
    });
    connect(dbnvgrWells.Cancel, &QPushButton::clicked, this, [this] {
        if (FDatasetBorehole)
            FDatasetBorehole->revertAll();
        // The insertion is over as well; without this reset the view buttons would stay disabled.
        FInsertRowWells = -1;
        StateChanged();
    });
    connect(dbnvgrWells.Delete, &QPushButton::clicked, this, [this] { DeleteCurrent(FDatasetBorehole, dbgrdWells); });
    for (int i = 0; i < 3; ++i) {
        // The three navigators can share their handlers because all tabs work on the same
        // FDatasetTables, which holds the table of the active page.
        connect(dbnvgrTables[i].Insert, &QPushButton::clicked, this, &TfMain::InsertTableRecord);
        connect(dbnvgrTables[i].Post, &QPushButton::clicked, this, [this] {
            if (PostTables())
                UpdatePlot();
        });
        connect(dbnvgrTables[i].Cancel, &QPushButton::clicked, this, [this] {
            if (FDatasetTables)
                FDatasetTables->revertAll();
            FInsertRowTables = -1;
            StateChanged();
        });
        connect(dbnvgrTables[i].Delete, &QPushButton::clicked, this,
                [this] { DeleteCurrent(FDatasetTables, ActiveTableGrid()); });
    }
    // setItemDelegate takes no ownership; the grid is passed as parent so that it deletes its
    // delegate.
    for (QTableView *g : {dbgrdWells, dbgrdLayers, dbgrdScreens, dbgrdWaterLevels})
        g->setItemDelegate(new TNumberFieldDelegate(g, [this](const QString &AText) { Message(AText, true); }));
    ResetWindow();
}

TfMain::~TfMain()
{
    // The members are destroyed after this body, and the child widgets later still, by the base
    // class. The grids therefore outlive the database object and must let go of their models here.
    for (QTableView *g : {dbgrdWells, dbgrdLayers, dbgrdScreens, dbgrdWaterLevels})
        g->setModel(nullptr);
}

// Builds the four buttons without connecting them; the constructor does that, as the actions
// differ for wells and child tables. The object names repeat in every navigator, so a button is
// found by way of its named panel.
TNavigator TfMain::MakeNavigator(QWidget *AParent)
{
    TNavigator n;
    n.Panel = new QWidget(AParent);
    auto *l = new QHBoxLayout(n.Panel);
    l->setContentsMargins(0, 0, 0, 0);
    n.Insert = new QPushButton(QStringLiteral("Insert"), n.Panel);
    n.Delete = new QPushButton(QStringLiteral("Delete"), n.Panel);
    n.Post = new QPushButton(QStringLiteral("Post"), n.Panel);
    n.Cancel = new QPushButton(QStringLiteral("Cancel"), n.Panel);
    for (QPushButton *b : {n.Insert, n.Delete, n.Post, n.Cancel}) {
        b->setObjectName(b->text());
        l->addWidget(b);
    }
    l->addStretch();
    return n;
}

void TfMain::Message(const QString &AText, bool AError)
{
    MessageDlgOwnerCentered(this, AText, AError ? TMsgDlgType::mtError : TMsgDlgType::mtInformation,
                            {TMsgDlgBtn::mbOK});
}

QString TfMain::StatusText(int APanel) const
{
    return FStatus[APanel]->text();
}

// Covers both models, because a change of borehole or view can re-read either of them.
bool TfMain::HasPendingEdits() const
{
    return (FDatasetBorehole && FDatasetBorehole->isDirty()) || (FDatasetTables && FDatasetTables->isDirty());
}

bool TfMain::ShowHelp(int AHelpContext)
{
    return OpenHelpAddress(FHelpIds.AddressOr(AHelpContext, 1));
}

// The gate before data are read again. True means that nothing unsaved is left, because there was
// nothing, it was written, or the user dropped it. False means that the caller must leave the data
// as they are.
bool TfMain::SettlePendingEdits()
{
    if (!HasPendingEdits())
        return true;
    if (FSettling)
        return false; // a write under way re-reads nothing before it is done
    FSettling = true;
    // Clears the flag on each way out below; a flag left set would refuse every later re-read that
    // meets unsaved edits.
    struct Done
    {
        bool &Flag;
        ~Done() { Flag = false; }
    } done{FSettling};
    const TModalResult r = MessageDlgOwnerCentered(
        this, QStringLiteral("There are changes that have not been saved. Save them before the data are read again?"),
        TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel});
    // Boreholes go first, so that a new one is stored before the child rows that name it. If they
    // are refused, the child rows are not tried.
    if (r == TModalResult::mrYes)
        return PostWells() && PostTables();
    // Whatever is neither Yes nor No counts as Cancel and keeps the edits.
    if (r != TModalResult::mrNo)
        return false;
    for (QSqlTableModel *m : {FDatasetBorehole, FDatasetTables})
        if (m)
            m->revertAll();
    // The reverted models no longer hold the rows being entered, so both row numbers must go too.
    FInsertRowWells = FInsertRowTables = -1;
    StateChanged();
    return true;
}

// Asks the database for the number, because a Qt SQL model may have fetched just the first part of
// a long result and its rowCount would then be too small. A failed query leaves the count at 0.
void TfMain::CountBoreholes()
{
    FBoreholeCount = 0;
    if (!FDatasetBorehole || FDatasetBorehole->tableName().isEmpty())
        return;
    QSqlDatabase db = FDatasetBorehole->database();
    QString sql = QStringLiteral("SELECT COUNT(*) FROM ")
                  + db.driver()->escapeIdentifier(FDatasetBorehole->tableName(), QSqlDriver::TableName);
    // The model's own filter is repeated, so the count is that of the search result and not of the
    // whole table.
    if (!FDatasetBorehole->filter().isEmpty())
        sql += QStringLiteral(" WHERE ") + FDatasetBorehole->filter();
    QSqlQuery q(db);
    if (q.exec(sql) && q.next())
        FBoreholeCount = q.value(0).toLongLong();
    else
        qWarning() << "Counting the boreholes failed:" << q.lastError().text();
}

void TfMain::OpenDatabase(const QString &APath)
{
    if (HasPendingEdits()) {
        const TModalResult r = MessageDlgOwnerCentered(
            this, QStringLiteral("Save the changes of the open database first?"), TMsgDlgType::mtConfirmation,
            {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel});
        if (r == TModalResult::mrCancel)
            return;
        // A refused save stops the opening, so the user can correct the rows. With No the method
        // goes on, and the edits go away with the old models.
        if (r == TModalResult::mrYes && (!PostWells() || !PostTables()))
            return;
    }
    // FDBPath keeps the full address for OpenDB, while the edit field may show a shortened one.
    FDBPath = APath;
    const QUrl url(APath);
    // A server address is shown without its password.
    edtWellDatabase->setText(url.scheme().size() > 1 ? url.toString(QUrl::RemovePassword) : APath);
    ConnectToDatabaseAndInit();
}

void TfMain::SetLegendFile(const QString &APath)
{
    // The change of text starts LoadLegend. Setting the path that is already there changes nothing
    // and so does not read the file again.
    JvEdtImportSeries->setText(APath);
}

// Brings the window to the state without a database: empty grids, all three tabs visible, an empty
// chart and blank captions.
void TfMain::ResetWindow()
{
    for (QTableView *g : {dbgrdWells, dbgrdLayers, dbgrdScreens, dbgrdWaterLevels})
        g->setModel(nullptr);
    for (int i = 0; i < 3; ++i)
        pgcTables->setTabVisible(i, true);
    ClearChart();
    FTitle->setText(QStringLiteral("Borehole No: "));
    FFoot->setText(QStringLiteral("X :         Y : "));
    chrtWells->replot();
}

// Removes the bars, labels and water level mark but leaves the title and the foot, which are
// layout elements. It does not repaint; the caller has to call replot.
void TfMain::ClearChart()
{
    chrtWells->clearItems();
    chrtWells->clearGraphs();
}

void TfMain::ConnectToDatabaseAndInit()
{
    // While this is set, DrawBorehole does not check the layers or touch the status text.
    FInitializing = true;
    // The model pointers are cleared and the grids emptied before the database object is released,
    // so nothing in the window still refers to its models.
    FDatasetTables = nullptr;
    FDatasetBorehole = nullptr;
    FInsertRowTables = FInsertRowWells = -1;
    ResetWindow();
    // Released before the new object is made; the assignment alone would build the new one while
    // the old one still existed.
    FGeoWellDB.reset();
    FGeoWellDB = FGeoWellFactory.CreateWellDBModel(QStringLiteral("Access"));
    {
        // Opening may import an Access file first.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        statusBar()->showMessage(QStringLiteral("Opening ") + edtWellDatabase->text() + QStringLiteral(" ..."));
        FGeoWellDB->OpenDB(true, FDBPath);
        statusBar()->clearMessage();
        QApplication::restoreOverrideCursor();
    }
    QString msg;
    bool hasLayers = false, hasScreen = false, hasWater = false;
    bool ok = false;
    try {
        // If the check throws, ok stays false and the exception text joins the message, so the
        // user learns why no boreholes appear.
        ok = FGeoWellDB->ValidateDB(msg, hasLayers, hasScreen, hasWater);
    } catch (const std::exception &e) {
        qWarning() << "Checking the tables of" << FDBPath << "failed:" << e.what();
        msg += QString::fromUtf8(e.what());
    }
    // The note from opening comes before the findings of the check, and both appear in one box.
    if (!FGeoWellDB->OpenNote().isEmpty())
        msg = FGeoWellDB->OpenNote() + QStringLiteral("\r\n") + msg;
    if (!msg.isEmpty())
        Message(msg.trimmed());
    if (ok) {
        const bool support[3] = {hasLayers, hasScreen, hasWater};
        // Counts down so that the first supported page ends up current. With screens and water
        // levels but no layers, page 2 is chosen first and then page 1.
        for (int i = 2; i >= 0; --i) {
            pgcTables->setTabVisible(i, support[i]);
            if (support[i]) {
                // Without the blocker the tab handler would call UpdatePlot before the boreholes
                // are loaded.
                QSignalBlocker b(pgcTables);
                pgcTables->setCurrentIndex(i);
                FLastPage = i;
            }
        }
        // With none of the three tables the whole panel is hidden, and UpdatePlot then loads no
        // child table.
        FTablePanel->setVisible(hasLayers || hasScreen || hasWater);
        LoadBoreholes(edtWellSearch->text());
        ApplyTablesView();
        ApplyWellsView();
    }
    // Cleared before the final UpdatePlot, so the first borehole shown has its layers checked.
    // When the check of the database failed there is no borehole model, and UpdatePlot returns at
    // once.
    FInitializing = false;
    UpdatePlot();
    StateChanged();
}

void TfMain::ApplyViewColumns(QTableView *AGrid, const QString &ATableId)
{
    auto *m = qobject_cast<QSqlTableModel *>(AGrid->model());
    if (!m || !FGeoWellDB)
        return;
    // An empty field list shows every column; otherwise a column stays visible if its name is in
    // the list, in any case. Hidden columns remain in the model, so the checks before posting
    // still see them.
    const QStringList fields = FGeoWellDB->ViewFields(ATableId);
    for (int c = 0; c < m->columnCount(); ++c)
        AGrid->setColumnHidden(c, !fields.isEmpty() && !fields.contains(m->record().fieldName(c), Qt::CaseInsensitive));
}

void TfMain::LoadBoreholes(const QString &ASearch)
{
    // Unsaved edits are settled before the model is filled again; if the user cancels, the old
    // rows and the old search result stay.
    if (!FGeoWellDB || !SettlePendingEdits())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FGeoWellDB->DatasetBorehole(FDatasetBorehole, cBOREHOLE, ASearch);
    // The number belonged to a row of the previous result.
    FInsertRowWells = -1;
    CountBoreholes();
    // The set-up runs once per model. setModel creates a new selection model, which needs its own
    // connection; connecting again for the same model would run the handlers twice.
    if (FDatasetBorehole && dbgrdWells->model() != FDatasetBorehole) {
        dbgrdWells->setModel(FDatasetBorehole);
        connect(dbgrdWells->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this](const QModelIndex &cur, const QModelIndex &prev) {
                    // Leaving a changed row posts it. A row being inserted is exempt, since it may
                    // still be incomplete; it is written by Post or when pending edits are
                    // settled.
                    if (FDatasetBorehole && FDatasetBorehole->isDirty() && FInsertRowWells < 0 && prev.isValid())
                        PostWells();
                    // The chart and child table follow the current borehole, but not onto a new
                    // row that has no data yet.
                    if (FInsertRowWells < 0)
                        UpdatePlot();
                });
        connect(FDatasetBorehole, &QAbstractItemModel::dataChanged, this, [this] { StateChanged(); });
    }
    ApplyViewColumns(dbgrdWells, cBOREHOLE);
    // Makes the first borehole current if none is, which fires the handler above and so draws the
    // plot.
    if (FDatasetBorehole && FDatasetBorehole->rowCount() > 0 && !dbgrdWells->currentIndex().isValid())
        dbgrdWells->setCurrentIndex(FDatasetBorehole->index(0, 0));
    QApplication::restoreOverrideCursor();
    StateChanged();
}

QString TfMain::ActiveTableId() const
{
    // The tab index is -1 when there is no page; the bound turns that into 0 and keeps the array
    // access in range.
    return kTableIds[qBound(0, pgcTables->currentIndex(), 2)];
}

QTableView *TfMain::ActiveTableGrid() const
{
    QTableView *grids[3] = {dbgrdLayers, dbgrdScreens, dbgrdWaterLevels};
    return grids[qBound(0, pgcTables->currentIndex(), 2)];
}

// Reads the number from the model row under the grid's cursor; without a model, a current row or
// the field the result is an empty text.
QString TfMain::CurrentBoreholeNo() const
{
    if (!FDatasetBorehole)
        return {};
    const QModelIndex cur = dbgrdWells->currentIndex();
    if (!cur.isValid())
        return {};
    const int col = FDatasetBorehole->record().indexOf(cBOREHOLENO);
    int c = col;
    if (c < 0)
        for (int i = 0; i < FDatasetBorehole->columnCount(); ++i)
            if (FDatasetBorehole->record().fieldName(i).compare(cBOREHOLENO, Qt::CaseInsensitive) == 0)
                c = i;
    return c < 0 ? QString() : FDatasetBorehole->data(FDatasetBorehole->index(cur.row(), c)).toString();
}

// Relies on its caller: UpdatePlot has made sure that a database object exists and that no unsaved
// edits are left.
void TfMain::LoadTable(const QString &ATableId, const QStringList &AIds)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FGeoWellDB->DatasetTables(FDatasetTables, ATableId, AIds);
    FInsertRowTables = -1;
    QTableView *g = ActiveTableGrid();
    if (FDatasetTables) {
        // One model serves the three tabs in turn. The other grids must let go of it, or they
        // would show the table of this page under their own tab.
        for (QTableView *other : {dbgrdLayers, dbgrdScreens, dbgrdWaterLevels})
            if (other != g)
                other->setModel(nullptr);
        if (g->model() != FDatasetTables) {
            g->setModel(FDatasetTables);
            // As with the boreholes, leaving a changed row posts it, unless it is being inserted.
            // The plot is not redrawn here, since the borehole is the same.
            connect(g->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                    [this](const QModelIndex &, const QModelIndex &prev) {
                        if (FDatasetTables && FDatasetTables->isDirty() && FInsertRowTables < 0 && prev.isValid())
                            PostTables();
                    });
        }
        ApplyViewColumns(g, ATableId);
    }
    QApplication::restoreOverrideCursor();
    StateChanged();
}

// Redraws the chart and reloads the active child table for the current borehole. It may be called
// at any time, including before a database is open.
void TfMain::UpdatePlot()
{
    // The last test covers the time in which a model exists but the grid does not show it yet; the
    // current borehole could not be read then.
    if (!FGeoWellDB || !FDatasetBorehole || dbgrdWells->model() != FDatasetBorehole)
        return;
    // LoadTable below replaces the child rows, so their edits have to be settled first.
    if (!SettlePendingEdits())
        return;
    const QStringList ids{CurrentBoreholeNo()};
    DrawBorehole(ids);
    // A hidden tab or panel stands for a table that the database does not have. isHidden is asked
    // instead of isVisible, which is also false as long as the main window itself is not shown.
    if (pgcTables->isTabVisible(pgcTables->currentIndex()) && !FTablePanel->isHidden())
        LoadTable(ActiveTableId(), ids);
}

// Compares the model as well as the row number, so a null model or a model that is not one of the
// two gives false.
bool TfMain::Inserting(QSqlTableModel *AModel) const
{
    return AModel
           && ((AModel == FDatasetBorehole && FInsertRowWells >= 0)
               || (AModel == FDatasetTables && FInsertRowTables >= 0));
}

bool TfMain::CanChangeView()
{
    if (Inserting(FDatasetBorehole) || Inserting(FDatasetTables)) {
        Message(QStringLiteral("Please finish the edit or cancel before changing the view"));
        return false;
    }
    return true;
}

void TfMain::ApplyWellsView()
{
    if (!FGeoWellDB)
        return;
    if (!SettlePendingEdits()) {
        // The view stays as it was.
        const bool simple = rbWellsSimpleView->isChecked();
        // The button has already switched when the refusal comes. The other one is checked again
        // with both signals blocked, otherwise this method would start anew and ask its question a
        // second time.
        QSignalBlocker b1(rbWellsSimpleView), b2(rbWellsStandardView);
        (simple ? rbWellsStandardView : rbWellsSimpleView)->setChecked(true);
        return;
    }
    // The view is set before loading, because LoadBoreholes asks the database object for the
    // fields to show.
    FGeoWellDB->WellsViewSelector(rbWellsSimpleView->isChecked() ? TViewSelected::Simple : TViewSelected::Standard);
    LoadBoreholes(edtWellSearch->text());
}

// Just passes the choice on; this method itself neither reads rows again nor hides columns.
void TfMain::ApplyTablesView()
{
    if (FGeoWellDB)
        FGeoWellDB->TablesViewSelector(rbTablesSimpleView->isChecked() ? TViewSelected::Simple
                                                                       : TViewSelected::Standard);
}

// Brings the buttons, the borehole grid and the first status label in line with the insert-row
// numbers, so it has to follow each change of those numbers.
void TfMain::StateChanged()
{
    const bool inserting = Inserting(FDatasetBorehole) || Inserting(FDatasetTables);
    for (QRadioButton *r : {rbWellsSimpleView, rbWellsStandardView, rbTablesSimpleView, rbTablesStandardView})
        r->setEnabled(!inserting);
    // While a child row is being entered the borehole grid is locked: another borehole would load
    // other child rows and the new one would be lost.
    if (Inserting(FDatasetTables)) {
        dbgrdWells->setEnabled(false);
        FStatus[0]->setText(QStringLiteral("Wells disabled during layer edit!"));
    } else {
        dbgrdWells->setEnabled(true);
        // A row being inserted is counted in advance: with 12 boreholes stored, the label shows
        // 13.
        if (FDatasetBorehole)
            FStatus[0]->setText(QStringLiteral("Wells: ") + QString::number(FBoreholeCount + (FInsertRowWells >= 0)));
    }
}

bool TfMain::CheckRequiredFields(QSqlTableModel *AModel, int ARow, const QStringList &AFields)
{
    QStringList missing;
    const QSqlRecord rec = AModel->record();
    for (const QString &f : AFields) {
        int col = -1;
        for (int c = 0; c < rec.count(); ++c)
            if (rec.fieldName(c).compare(f, Qt::CaseInsensitive) == 0) {
                col = c;
                break;
            }
        // A required field that this table does not have is passed over, as the user could not
        // fill it.
        if (col < 0)
            continue;
        const QVariant v = AModel->data(AModel->index(ARow, col));
        // Both a null and an empty text count as not filled; the loop goes on, so one message
        // names all such fields.
        if (v.isNull() || v.toString().isEmpty())
            missing << f;
    }
    if (missing.isEmpty())
        return true;
    QString s;
    for (const QString &m : missing)
        s += m + QStringLiteral(", ");
    s.remove(s.size() - 2, 1); // the last comma goes, its blank stays
    Message(s + QStringLiteral(" are required fields. Please add values."));
    return false;
}

namespace {
bool RowDirty(const QSqlTableModel *AModel, int ARow)
{
    for (int c = 0; c < AModel->columnCount(); ++c)
        if (AModel->isDirty(AModel->index(ARow, c)))
            return true;
    return false;
}
} // namespace

// Checks the new and changed rows before anything is written. The first row that fails stops the
// check, and PostModel then writes nothing at all.
bool TfMain::BoreholeBeforePost()
{
    for (int row = 0; row < FDatasetBorehole->rowCount(); ++row) {
        // Qt's table model marks a row that was inserted but not yet written with "*" in the
        // vertical header. This recognises new rows even when FInsertRowWells is not set to them.
        const bool isNew = FDatasetBorehole->headerData(row, Qt::Vertical).toString() == QLatin1String("*");
        if (row != FInsertRowWells && !RowDirty(FDatasetBorehole, row))
            continue;
        if (!CheckRequiredFields(FDatasetBorehole, row, RequiredWells))
            return false;
        // The number is looked up for new rows alone; a row already stored would find its own
        // number and be refused.
        if (isNew || row == FInsertRowWells) {
            const int col = FDatasetBorehole->record().indexOf(cBOREHOLENO);
            const QString no = FDatasetBorehole->data(FDatasetBorehole->index(row, col)).toString();
            if (!no.isEmpty() && !FGeoWellDB->ValidateUniqueValue(cBOREHOLE, cBOREHOLENO, no)) {
                Message(cBOREHOLENO + QStringLiteral(": ") + no + QStringLiteral(" is already in the database"));
                return false;
            }
        }
    }
    return true;
}

bool TfMain::TablesBeforePost()
{
    const QStringList required = RequiredFieldsOf(ActiveTableId());
    for (int row = 0; row < FDatasetTables->rowCount(); ++row) {
        // The row being inserted is checked even if no cell was edited, so an empty new row is
        // caught by its required fields.
        const bool dirty = row == FInsertRowTables || RowDirty(FDatasetTables, row);
        if (dirty && !CheckRequiredFields(FDatasetTables, row, required))
            return false;
        if (dirty && !CheckLayerDepths(FDatasetTables, row))
            return false;
    }
    return true;
}

namespace {
// Finds a column by name in any case; -1 means that the table has no such field, and callers test
// for it.
int FieldColumn(const QSqlTableModel *AModel, const QString &AField)
{
    const QSqlRecord rec = AModel->record();
    for (int c = 0; c < rec.count(); ++c)
        if (rec.fieldName(c).compare(AField, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}
} // namespace

bool TfMain::CheckLayerDepths(QSqlTableModel *AModel, int ARow)
{
    // Layers and screens run from TOP down to BOTTOM, both depths below
    // the terrain: a TOP deeper than its BOTTOM is refused.
    const QString table = ActiveTableId();
    // Other tables, such as water levels, have no pair of depths to compare and pass.
    if (table != cLITHSAMP && table != cSCREEN)
        return true;
    const int top = FieldColumn(AModel, QStringLiteral("TOP"));
    const int bottom = FieldColumn(AModel, QStringLiteral("BOTTOM"));
    if (top < 0 || bottom < 0)
        return true;
    const QVariant t = AModel->data(AModel->index(ARow, top));
    const QVariant b = AModel->data(AModel->index(ARow, bottom));
    // An open end cannot be compared and passes, and equal depths pass too. TOP 5 with BOTTOM 3 is
    // refused.
    if (t.isNull() || b.isNull() || t.toString().isEmpty() || b.toString().isEmpty() || t.toDouble() <= b.toDouble())
        return true;
    const bool layers = table == cLITHSAMP;
    const int no = FieldColumn(AModel, layers ? QStringLiteral("SAMPLENO") : QStringLiteral("SCREENNO"));
    const int borehole = FieldColumn(AModel, cBOREHOLENO);
    // Rows are counted from 1 for the user, so index 2 on the first tab reads "Row 3 of Layers".
    // The key values follow in brackets for the key columns that the table has.
    QString row = QStringLiteral("Row %1 of %2").arg(ARow + 1).arg(pgcTables->tabText(pgcTables->currentIndex()));
    QStringList keys;
    if (borehole >= 0)
        keys << cBOREHOLENO + QLatin1Char(' ') + AModel->data(AModel->index(ARow, borehole)).toString();
    if (no >= 0)
        keys << AModel->record().fieldName(no) + QLatin1Char(' ') + AModel->data(AModel->index(ARow, no)).toString();
    if (!keys.isEmpty())
        row += QStringLiteral(" (") + keys.join(QStringLiteral(", ")) + QLatin1Char(')');
    // Puts the cursor on the TOP cell, so the user is at the refused value once the box is closed.
    ActiveTableGrid()->setCurrentIndex(AModel->index(ARow, top));
    Message(QStringLiteral("The change was refused; nothing was written.\r\n%1: TOP %2 lies below BOTTOM %3. "
                           "TOP is the depth of the upper end and must not exceed BOTTOM.")
                .arg(row, QLocale().toString(t.toDouble()), QLocale().toString(b.toDouble())),
            true);
    return false;
}

// The common way to the database for both models. APassed is the result of the checks the caller
// has just run, and AInsertRow is the caller's own member, reset here when the insertion has
// ended. True means that the change was written.
bool TfMain::PostModel(QSqlTableModel *AModel, bool APassed, int &AInsertRow)
{
    if (!APassed)
        return false;
    QString err;
    TPostConflict conflict;
    if (!FGeoWellDB->PostDataset(AModel, err, &conflict)) {
        // A negative row means that the refusal did not come from another user's change. The edits
        // stay in the grid to be corrected or cancelled.
        if (conflict.Row < 0) {
            Message(QStringLiteral("The database refused the change; nothing was written.\r\n") + err, true);
            return false;
        }
        // Another user changed or deleted the row since it was read: nothing
        // of it is overwritten; the rows can be read again (dropping the edits).
        const TModalResult r = MessageDlgOwnerCentered(
            this,
            QStringLiteral("The change was refused; nothing was written.\r\nThe row %1 of %2 was changed or deleted "
                           "by another user since it was read.\r\nRead the rows again? Your changes that are not "
                           "saved are dropped.")
                .arg(conflict.Name, AModel->tableName().toUpper()),
            TMsgDlgType::mtWarning, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo});
        if (r == TModalResult::mrYes) {
            // The edits are dropped before the rows are read again. With No, they stay in the grid
            // as they are.
            AModel->revertAll();
            AModel->select();
            AInsertRow = -1;
            if (AModel == FDatasetBorehole) {
                CountBoreholes();
                UpdatePlot();
            }
            StateChanged();
        }
        // False even after reading again: the change was not written, so callers such as
        // OpenDatabase and closeEvent must not go on as if it had been.
        return false;
    }
    AInsertRow = -1;
    if (AModel == FDatasetBorehole)
        CountBoreholes();
    StateChanged();
    return true;
}

bool TfMain::PostWells()
{
    // Nothing to write counts as success, which lets callers chain PostWells and PostTables. The
    // null test must come first, because BoreholeBeforePost uses the model without testing it.
    if (!FDatasetBorehole || !FDatasetBorehole->isDirty())
        return true;
    return PostModel(FDatasetBorehole, BoreholeBeforePost(), FInsertRowWells);
}

bool TfMain::PostTables()
{
    if (!FDatasetTables || !FDatasetTables->isDirty())
        return true;
    return PostModel(FDatasetTables, TablesBeforePost(), FInsertRowTables);
}

void TfMain::DeleteCurrent(QSqlTableModel *AModel, QTableView *AGrid)
{
    if (!AModel || !AGrid->currentIndex().isValid())
        return;
    // Asked before the model is touched, so Cancel leaves nothing to undo.
    if (MessageDlgOwnerCentered(this, QStringLiteral("Delete record?"), TMsgDlgType::mtConfirmation,
                                {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel})
        != TModalResult::mrOk)
        return;
    AModel->removeRow(AGrid->currentIndex().row());
    QString err;
    // No conflict details are requested here; a refusal is shown as plain text, and revertAll
    // brings the row back into the grid.
    if (!FGeoWellDB->PostDataset(AModel, err)) {
        Message(err, true);
        AModel->revertAll();
    }
    if (AModel == FDatasetBorehole) {
        CountBoreholes();
        StateChanged();
    }
    // The current row may now be another borehole, and a deleted layer or screen has to leave the
    // picture as well.
    UpdatePlot();
}

void TfMain::InsertTableRecord()
{
    if (!FDatasetTables)
        return;
    const int row = FDatasetTables->rowCount();
    FDatasetTables->insertRow(row);
    const int col = FDatasetTables->record().indexOf(cBOREHOLENO);
    // The new row gets the number of the current borehole, so it belongs to the well whose table
    // is shown.
    if (col >= 0)
        FDatasetTables->setData(FDatasetTables->index(row, col), CurrentBoreholeNo());
    // As with the boreholes, this comes before the selection, so that moving to the new row does
    // not post it unfinished.
    FInsertRowTables = row;
    ActiveTableGrid()->selectRow(row);
    StateChanged();
}

// Draws one picture from up to four queries: layers, borehole, water level and screens. The chart
// is cleared first, and each early return repaints it, since otherwise the bars of the previous
// borehole would stay on the screen.
void TfMain::DrawBorehole(const QStringList &AIds)
{
    QSqlQuery *layers = nullptr;
    ClearChart();
    try {
        FGeoWellDB->DatasetSeriesLayers(layers, AIds);
    } catch (const std::exception &e) {
        qWarning() << "Layer query failed:" << e.what();
        chrtWells->replot();
        return;
    }
    if (!layers) {
        chrtWells->replot();
        return;
    }
    std::optional<TLayerList> list;
    try {
        list = BuildLayerList(*layers);
    } catch (const std::exception &e) {
        qWarning() << "Reading the layers failed:" << e.what();
    }
    // Empty both when a row was unusable and when reading it threw; in either case no layers are
    // drawn.
    if (!list) {
        chrtWells->replot();
        return;
    }
    if (!FInitializing) {
        QString overlaps;
        // Clears the overlap text of the previous borehole before this one is checked.
        FStatus[1]->setText(QString());
        QFont f = statusBar()->font();
        f.setBold(false);
        statusBar()->setFont(f);
        // With overlaps the column cannot be stacked without shifting layers, so the status bar
        // lists them and the chart stays empty.
        if (!ValidateLayers(*list, overlaps)) {
            FStatus[1]->setText(overlaps.trimmed());
            f.setBold(true);
            statusBar()->setFont(f);
            chrtWells->replot();
            return;
        }
    }
    // Layers: one stacked segment per layer from depth 0 down.
    double depth = 0;
    const double x0 = 1.0, x1 = 1.0 + 0.8 * 2.0;
    for (const TLayer &l : *list) {
        const double h = l.Bottom - l.Top;
        auto *rect = new QCPItemRect(chrtWells);
        rect->setObjectName(QStringLiteral("layer"));
        rect->setProperty("Rocksymbol", l.Rocksymbol);
        rect->topLeft->setCoords(x0, depth);
        rect->bottomRight->setCoords(x1, depth + h);
        // A hole gets a dotted outline without filling, so it is not mistaken for a rock symbol
        // that the legend lacks, which is drawn black.
        if (l.Rocksymbol == cHole) {
            rect->setBrush(Qt::NoBrush);
            rect->setPen(QPen(Qt::lightGray, 1, Qt::DotLine));
        } else {
            rect->setBrush(GetLegendColor(FColors, l.Rocksymbol));
            rect->setPen(QPen(Qt::gray));
        }
        auto *label = new QCPItemText(chrtWells);
        label->setObjectName(QStringLiteral("layerLabel"));
        label->position->setCoords((x0 + x1) / 2, depth + h / 2);
        label->setText(l.Rocksymbol);
        // The white ground keeps the symbol readable on dark and black bars.
        label->setBrush(Qt::white);
        label->setPositionAlignment(Qt::AlignCenter);
        depth += h;
    }
    // Grows with the water level and the screens, so that the axis in the end reaches the deepest
    // thing drawn.
    double maxDepth = depth;
    try {
        QSqlQuery *bh = nullptr;
        FGeoWellDB->DatasetSeriesBorehole(bh, AIds);
        // Without a borehole record the layers alone are shown, and the captions are left alone.
        if (!bh || !bh->next()) {
            chrtWells->yAxis->setRange(0, std::max(1.0, maxDepth));
            chrtWells->replot();
            return;
        }
        const QString no = bh->value(0).toString();
        // Rounds to whole units; under the default rounding mode a half goes to the even
        // neighbour, so 100.5 becomes 100 and 101.5 becomes 102.
        const double east = std::nearbyint(bh->value(1).toDouble());
        const double north = std::nearbyint(bh->value(2).toDouble());
        const bool hasElevation = !bh->value(3).isNull();
        const double elevation = bh->value(3).toDouble();
        FTitle->setText(QStringLiteral("Borehole: ") + no);
        FFoot->setText(QStringLiteral("X : ") + QString::number(east, 'f', 0) + QStringLiteral("        Y : ")
                       + QString::number(north, 'f', 0));
        // The water level is given as a height and needs the elevation to become a depth, so
        // without an elevation there is no mark.
        if (hasElevation) {
            QSqlQuery *wl = nullptr;
            FGeoWellDB->DatasetSeriesWaterLev(wl, AIds);
            if (wl && wl->next() && !wl->value(2).isNull()) {
                QCPGraph *g = chrtWells->addGraph();
                g->setObjectName(QStringLiteral("waterLevel"));
                g->setLineStyle(QCPGraph::lsNone);
                QPainterPath tri;
                // A triangle whose tip points left, towards the bars.
                tri.moveTo(-3, 0);
                tri.lineTo(3, -3);
                tri.lineTo(3, 3);
                tri.closeSubpath();
                g->setScatterStyle(QCPScatterStyle(tri, QPen(Qt::blue), QBrush(Qt::blue), 6));
                // An elevation of 20 and a level of 17.5 put the mark at depth 2.5. Just the first
                // row of the query is used.
                const double d = elevation - wl->value(2).toDouble();
                g->addData(5, d);
                maxDepth = std::max(maxDepth, d);
            }
        }
        QSqlQuery *sc = nullptr;
        FGeoWellDB->DatasetSeriesScreens(sc, AIds);
        if (sc) {
            while (sc->next()) {
                // A screen needs both ends to be drawn; one with an open end is passed over and
                // the others still appear.
                if (sc->value(0).isNull() || sc->value(1).isNull())
                    continue;
                const double top = sc->value(0).toDouble(), bottom = sc->value(1).toDouble();
                auto *rect = new QCPItemRect(chrtWells);
                rect->setObjectName(QStringLiteral("screen"));
                // Unlike the layers, screens are placed by their own depths, as a thin bar from
                // 3.57 to 3.63.
                rect->topLeft->setCoords(3.6 - 0.03, top);
                rect->bottomRight->setCoords(3.6 + 0.03, bottom);
                rect->setBrush(Qt::black);
                maxDepth = std::max(maxDepth, bottom);
            }
        }
    } catch (const std::exception &e) {
        qWarning() << "Plot query failed:" << e.what();
        // What was drawn before the failure stays, but the captions are emptied because they may
        // belong to another borehole.
        FTitle->setText(QString());
        FFoot->setText(QString());
    }
    // Leaves 5 percent below the deepest point, so a depth of 40 gives an axis to 42. The lower
    // limit of 1 avoids an empty range when nothing has a depth.
    chrtWells->yAxis->setRange(0, std::max(1.0, maxDepth * 1.05));
    chrtWells->replot();
}

void TfMain::LoadLegend()
{
    const QString path = JvEdtImportSeries->text();
    // Runs on every change of the path field, so an unfinished or emptied path returns quietly and
    // keeps the colours read before.
    if (path.isEmpty() || !QFile::exists(path))
        return;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        Message(f.errorString(), true);
        return;
    }
    QStringList lines;
    QTextStream ts(&f);
    while (!ts.atEnd())
        lines << ts.readLine();
    const TLegendReadResult r = ReadLegendLines(lines);
    // The new colours replace the old ones as a whole, even if some lines failed; symbols from
    // those lines are drawn black.
    FColors = r.Colors;
    // The error boxes: each refused value in the order read, then the failed lines.
    auto showError = [this](const QString &ACaption, const QString &AText) {
        // An installed message handler takes the place of the box and gets the caption as the
        // first line of the text.
        if (MessageDlgHandler()) {
            MessageDlgHandler()(ACaption + QStringLiteral("\n") + AText, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
            return;
        }
        QMessageBox box(QMessageBox::Critical, ACaption, AText, QMessageBox::Ok, QuestionOwnerWindow(this));
        ExecQuestionOnTop(box);
    };
    for (const QString &error : r.ConversionErrors)
        showError(cConversionErrorCaption, error);
    if (!r.FailedLines.isEmpty())
        showError(LegendFailedCaption(r), LegendFailedText(r));
    // The redraw is for the new colours, so the check of the layers is left out and the overlap
    // text stays. The flag must be cleared afterwards, or later plots would go unchecked too.
    FInitializing = true;
    UpdatePlot();
    FInitializing = false;
}

void TfMain::closeEvent(QCloseEvent *AEvent)
{
    if (HasPendingEdits()) {
        const TModalResult r = MessageDlgOwnerCentered(
            this, QStringLiteral("There are changes that have not been saved. Save them before closing?"),
            TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel});
        // Cancel and a refused save both keep the window open with the edits in place; No closes
        // it and drops them.
        if (r == TModalResult::mrCancel || (r == TModalResult::mrYes && (!PostWells() || !PostTables()))) {
            AEvent->ignore();
            return;
        }
    }
    AEvent->accept();
}

} // namespace mardoc
