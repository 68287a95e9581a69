/*
 * Builds the notes editor dialog and runs the whole path from a chart picture to a stored note.
 * The toolbar controls and the drawing surface FBox talk in both directions: a new object takes
 * its style from the controls, a selected object loads its style into them, and a changed control
 * writes back to the selected object. FLoading breaks that circle while the controls are being
 * loaded. Ok renders the surface into the caller's image, and DrawProfileNote then asks for a name
 * and adds the note to the profile. Two replaceable functions can stand in for the name question
 * and the editor.
 */
#include "ekAnnotationEditor.h"
#include "qmFontDialog.h"

#include "ekActivePaintBox.h"
#include "ekKvFenceProfileAnnotations.h"
#include "kvColor.h"
#include "kvFenceProfile.h"
#include "kvLog.h"
#include "kvUserQuestion.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The trailing space parts the title from the bracketed file name that UpdateTitle appends, as in
// "Profile Notes Editor [a.apo]".
const QString kTitle = QStringLiteral("Profile Notes Editor ");
const QStringList kApoFilter = {QStringLiteral("ActivePaintObject files (*.apo)")};

// Drawing objects keep their colours as plain integers; SelectedItem converts the other way with
// kv::toQColor.
int ToTColor(const QColor &AColor)
{
    return int(kv::fromQColor(AColor));
}

// Holds the installed name question for the whole program. It starts empty, and an empty function
// means that the input dialog is shown.
TekNoteNameQuery &NameQuery()
{
    static TekNoteNameQuery q;
    return q;
}

// Works like NameQuery: while the function is empty, DrawProfileNote opens the real dialog.
TekNoteEditorRun &EditorRun()
{
    static TekNoteEditorRun r;
    return r;
}

} // namespace

// ABitmap stays the caller's and must live until the dialog has closed, because Ok writes through
// it. It may be null: the surface is then 400 by 300 and the result is dropped. BuildControls has
// to run first, since it creates FBox and the labels used after it.
TAnnotationEditor::TAnnotationEditor(QWidget *AOwner, QImage *ABitmap) : QDialog(AOwner), FBitmap(ABitmap)
{
    setObjectName(QStringLiteral("AnnotationEditor"));
    FFont = QFont(QStringLiteral("Arial"));
    // A font set by pixel size reports no point size (pointSize() is -1), which is why NewPaint
    // and SetFont handle both kinds of font.
    FFont.setPixelSize(13);
    BuildControls();
    UpdateTitle();
    // The drawing surface takes the picture's size; the picture is the background.
    const QImage picture = FBitmap ? *FBitmap : QImage();
    const int w = picture.isNull() ? 400 : picture.width();
    const int h = picture.isNull() ? 300 : picture.height();
    // The surface never shrinks with the dialog; the scroll area around it gives access to a
    // larger picture.
    FBox->setFixedSize(w, h);
    FBox->Data().SetShowGrid(false);
    FBox->SetShowLines(false);
    FBox->SetupBackground(picture, w, h);
}

// Looks the name up with find, so an unknown name gives nullptr and leaves no empty entry in the
// map.
QAction *TAnnotationEditor::Action(const QString &AName) const
{
    const auto it = FActions.find(AName);
    return it == FActions.end() ? nullptr : it->second;
}

void TAnnotationEditor::BuildControls()
{
    auto *main = new QVBoxLayout(this);
    auto *row1 = new QToolBar(this);
    auto *row2 = new QToolBar(this);
    main->addWidget(row1);
    main->addWidget(row2);

    // Creates an action owned by the dialog, puts it on the bar and files it in FActions under its
    // object name. The work is copied into the connection, so it outlives this local helper.
    auto add = [this](QToolBar *ABar, const QString &AName, const QString &ACaption, std::function<void()> AWork) {
        auto *a = new QAction(ACaption, this);
        a->setObjectName(AName);
        ABar->addAction(a);
        FActions[AName] = a;
        connect(a, &QAction::triggered, this, [AWork] { AWork(); });
        return a;
    };
    // The group is exclusive: checking one of the drawing kinds or Select unchecks the one checked
    // before.
    auto *kinds = new QActionGroup(this);
    QAction *select =
        add(row1, QStringLiteral("aSelect"), QStringLiteral("Select"), [this] { FBox->SetMode(tmBrowse); });
    select->setCheckable(true);
    kinds->addAction(select);
    // The order here is the order on the toolbar, while Tag is cast straight to tPaintTyp in
    // ChooseKind. Tags must therefore follow that enum and not the row: the rounded rectangle
    // stands third but carries 4.
    const struct
    {
        const char *Name;
        const char *Caption;
        int Tag;
    } kindActions[] = {{"aDrawLine", "Draw line", 0},
                       {"aDrawRect", "Draw rectangle", 1},
                       {"aDrawRoundRect", "Draw rounded rectangle", 4},
                       {"aDrawCircle", "Draw circle/ellipse", 2},
                       {"aDrawText", "Draw text", 3},
                       {"aDrawImage", "Draw image", 5}};
    for (const auto &k : kindActions) {
        const int tag = k.Tag;
        QAction *a =
            add(row1, QString::fromLatin1(k.Name), QString::fromLatin1(k.Caption), [this, tag] { ChooseKind(tag); });
        a->setCheckable(true);
        a->setData(tag);
        kinds->addAction(a);
    }
    row1->addSeparator();
    QAction *back =
        add(row1, QStringLiteral("aSendToBack"), QStringLiteral("Send to back"), [this] { FBox->SelSendToBack(); });
    QAction *front =
        add(row1, QStringLiteral("aSendToFront"), QStringLiteral("Send to front"), [this] { FBox->SelBringToFront(); });
    QAction *del =
        add(row1, QStringLiteral("aDeleteObject"), QStringLiteral("Delete object"), [this] { FBox->DeleteSelected(); });
    del->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    row1->addSeparator();
    row1->addWidget(new QLabel(QStringLiteral("Line width"), this));
    FLineWidth = new QSpinBox(this);
    FLineWidth->setRange(1, 20);
    FLineWidth->setValue(1);
    FLineWidth->setSuffix(QStringLiteral(" pixels"));
    row1->addWidget(FLineWidth);
    row1->addWidget(new QLabel(QStringLiteral("Text"), this));
    FText = new QLineEdit(QStringLiteral("Text"), this);
    row1->addWidget(FText);
    add(row1, QStringLiteral("aFont"), QStringLiteral("Font"), [this] {
        // A note's text takes the object line colour.
        QFont f = FFont;
        // The dialog edits the copy f, so cancelling leaves FFont as it was.
        if (TqmFontDialog::Execute(this, f, TqmFontDialog::fdSize | TqmFontDialog::fdEffects))
            SetFont(f);
    });
    row1->addWidget(new QLabel(QStringLiteral("Round"), this));
    FRound = new QSpinBox(this);
    FRound->setRange(1, 300);
    FRound->setValue(30);
    FRound->setSuffix(QStringLiteral(" pixels"));
    row1->addWidget(FRound);
    FGuides = new QCheckBox(QStringLiteral("Show guide lines"), this);
    row1->addWidget(FGuides);

    add(row2, QStringLiteral("aLineColor"), QStringLiteral("Object line color"), [this] {
        const QColor c = QColorDialog::getColor(FLineColor, this);
        // Cancelling the colour dialog gives an invalid colour, and the current one is kept.
        if (c.isValid())
            SetLineColor(c);
    });
    FSample = new QLabel(this);
    FSample->setFixedSize(40, 20);
    row2->addWidget(FSample);
    add(row2, QStringLiteral("aBackColor"), QStringLiteral("Object background color"), [this] {
        const QColor c = QColorDialog::getColor(FBackColor, this);
        if (c.isValid())
            SetBackColor(c);
    });
    FTransparent = new QCheckBox(QStringLiteral("transparent"), this);
    FTransparent->setChecked(true);
    row2->addWidget(FTransparent);

    auto *scroll = new QScrollArea(this);
    // Created without a parent because setWidget hands it to the scroll area, which then owns and
    // deletes it.
    FBox = new tActivePaintBox;
    scroll->setWidget(FBox);
    main->addWidget(scroll, 1);

    FStatus = new QStatusBar(this);
    FMousePos = new QLabel(this);
    FObjPos = new QLabel(this);
    FStatus->addWidget(FMousePos);
    FStatus->addWidget(FObjPos);
    main->addWidget(FStatus);

    auto *buttons = new QHBoxLayout;
    auto *ok = new QPushButton(QStringLiteral("&OK"), this);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    main->addLayout(buttons);
    // OK goes through Ok() so that the picture is rendered before the dialog closes. Cancel goes
    // straight to reject and leaves the caller's picture untouched.
    connect(ok, &QPushButton::clicked, this, [this] { Ok(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Open and Save have no toolbar button. Adding them to the dialog itself is what makes their
    // shortcuts work, and they are entered in FActions by hand because the helper above needs a
    // toolbar.
    auto *open = new QAction(this);
    open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    addAction(open);
    FActions[QStringLiteral("aOpen")] = open;
    connect(open, &QAction::triggered, this, [this] {
        TFileNameQuestion q;
        q.NameFilters = kApoFilter;
        q.Owner = this;
        if (AskFileName(q))
            OpenFile(q.FileName);
    });
    auto *save = new QAction(this);
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    addAction(save);
    FActions[QStringLiteral("aSave")] = save;
    connect(save, &QAction::triggered, this, [this] {
        // Once a file has been opened or saved, its name is used again without a question.
        QString name = FFileName;
        if (name.isEmpty()) {
            TFileNameQuestion q;
            q.Save = true;
            q.NameFilters = kApoFilter;
            q.DefaultSuffix = QStringLiteral("apo");
            q.Owner = this;
            if (!AskFileName(q))
                return;
            name = q.FileName;
        }
        SaveFile(name);
    });

    // The object popup menu.
    auto *menu = new QMenu(this);
    // The menu shares the toolbar's action objects, so both places run the same work.
    menu->addAction(back);
    menu->addAction(front);
    menu->addAction(del);
    FBox->ItemPopupMenu = menu;

    // Checks Select when the surface returns to browsing by itself. setChecked does not emit
    // triggered, so this does not call SetMode again.
    FBox->OnChangeMode = [this, select] { select->setChecked(FBox->Mode() == tmBrowse); };
    FBox->OnNewPaint = [this](tPaintObject *o) { NewPaint(o); };
    FBox->OnSelectedItem = [this](tPaintObject *o) { SelectedItem(o); };
    FBox->OnMouseAt = [this](int x, int y) {
        FMousePos->setText(QStringLiteral("X=%1mm, Y=%2mm").arg(PixelsToMM(x)).arg(PixelsToMM(y)));
    };
    FBox->OnObjPosition = [this](int x, int y, int x2, int y2) {
        // Four zeros stand for "no position to show" and clear the label.
        if (x == 0 && y == 0 && x2 == 0 && y2 == 0)
            FObjPos->clear();
        else
            FObjPos->setText(QStringLiteral("X:%1mm, Y:%2mm / X2:%3mm, Y2:%4mm")
                                 .arg(PixelsToMM(x))
                                 .arg(PixelsToMM(y))
                                 .arg(PixelsToMM(x2))
                                 .arg(PixelsToMM(y2)));
    };

    // These connections come after the starting values were set, so building the dialog fires none
    // of them. A picture object keeps its own pen width.
    connect(FLineWidth, &QSpinBox::valueChanged, this, [this](int v) {
        ApplyToSelected([v](tPaintObject &o) { o.SetPenWidth(o.Typ() == ptImg ? o.PenWidth() : v); });
    });
    // The extent is computed after the new text is set, because a text object's second corner
    // follows from the text.
    connect(FText, &QLineEdit::textChanged, this, [this](const QString &t) {
        ApplyToSelected([t](tPaintObject &o) {
            o.SetText(t);
            UpdateTextExtent(o);
        });
    });
    connect(FRound, &QSpinBox::valueChanged, this,
            [this](int v) { ApplyToSelected([v](tPaintObject &o) { o.SetRndRect(v); }); });
    connect(FTransparent, &QCheckBox::toggled, this,
            [this](bool v) { ApplyToSelected([v](tPaintObject &o) { o.SetTransparent(v); }); });
    connect(FGuides, &QCheckBox::toggled, this, [this](bool v) { FBox->SetShowLines(v); });
    UpdateSample();
}

// Computes pixels * 25.4 / dpi, rounded to whole millimetres: at 96 dpi, 96 pixels give 25.4 and
// so 25, and 48 pixels give 12.7 and so 13. A missing screen or a dpi that is not positive counts
// as 96.
int TAnnotationEditor::PixelsToMM(int APixels) const
{
    const QScreen *s = screen();
    const double ppi = s ? s->logicalDotsPerInch() : 96.0;
    return int(std::lround(APixels * 254.0 / (ppi > 0 ? ppi : 96.0) / 10.0));
}

// The kind is set before the mode changes, so painting starts with the right type already in
// place.
void TAnnotationEditor::ChooseKind(int ATag)
{
    FBox->NewTyp = tPaintTyp(ATag);
    FBox->SetMode(tmPaint);
}

// Called by the surface through OnNewPaint. It copies the state of the controls into the new
// object, including the text and corner rounding of kinds that may not show them. The text colour
// is the line colour, as in SetLineColor.
void TAnnotationEditor::NewPaint(tPaintObject *o)
{
    o->SetTransparent(FTransparent->isChecked());
    o->SetPenWidth(FLineWidth->value());
    o->SetText(FText->text());
    o->SetPenColor(ToTColor(FLineColor));
    o->SetBackColor(ToTColor(FBackColor));
    o->SetRndRect(FRound->value());
    o->SetFontName(FFont.family());
    // The height is stored as a negative pixel count. The starting font of 13 pixels gives -13; a
    // font set as 12 points gives 12 * 96 / 72 = 16 and so -16.
    o->SetFontHeight(-(FFont.pixelSize() > 0 ? FFont.pixelSize() : int(std::lround(FFont.pointSizeF() * 96 / 72))));
    // The reverse conversion for fonts set in pixels: 13 * 72 / 96 = 9.75, stored as 10.
    o->SetFontSize(FFont.pointSize() > 0 ? FFont.pointSize() : int(std::lround(FFont.pixelSize() * 72 / 96.0)));
    o->SetFontBold(FFont.bold());
    o->SetFontItalic(FFont.italic());
    o->SetFontUnderline(FFont.underline());
    o->SetFontStrikeOut(FFont.strikeOut());
    o->SetFontColor(ToTColor(FLineColor));
    // A picture object asks for its file as soon as it is made. If the question is cancelled,
    // nothing is loaded into it.
    if (o->Typ() == ptImg) {
        TFileNameQuestion q;
        q.NameFilters = {QStringLiteral("Bitmaps (*.bmp)"), QStringLiteral("JPG (*.jpg)"),
                         QStringLiteral("JPG (*.jpeg)")};
        q.Owner = this;
        if (AskFileName(q))
            o->LoadImgFile(q.FileName);
    }
}

// Loads the object's style into the controls, which also makes it the style of the next new
// object. When the selection is cleared (null) the controls keep their last values.
void TAnnotationEditor::SelectedItem(tPaintObject *o)
{
    if (!o)
        return;
    // Loading the controls must not write back into the object.
    FLoading = true;
    FTransparent->setChecked(o->Transparent());
    // The spin box starts at 1, so a width of 0 is shown as 1. FLoading keeps that shown value
    // from being written into the object.
    FLineWidth->setValue(std::max(1, o->PenWidth()));
    FText->setText(o->Text());
    FLineColor = kv::toQColor(TColor(o->PenColor()));
    FBackColor = kv::toQColor(TColor(o->BackColor()));
    FRound->setValue(std::max(1, o->RndRect()));
    UpdateSample();
    FLoading = false;
}

// The single way from the controls into an object. It does nothing while SelectedItem is loading
// the controls or when nothing is selected, so AChange can rely on a valid object. The surface is
// repainted after the change.
void TAnnotationEditor::ApplyToSelected(const std::function<void(tPaintObject &)> &AChange)
{
    if (FLoading || !FBox->SelectedObj())
        return;
    AChange(*FBox->SelectedObj());
    FBox->update();
}

// Without a selection the colour is only remembered for the next new object. Line and text share
// it, so both are set together.
void TAnnotationEditor::SetLineColor(const QColor &AColor)
{
    FLineColor = AColor;
    ApplyToSelected([c = ToTColor(AColor)](tPaintObject &o) {
        o.SetPenColor(c);
        o.SetFontColor(c);
    });
    UpdateSample();
}

void TAnnotationEditor::SetBackColor(const QColor &AColor)
{
    FBackColor = AColor;
    ApplyToSelected([c = ToTColor(AColor)](tPaintObject &o) { o.SetBackColor(c); });
    UpdateSample();
}

// Stores the font for later objects and applies it to the selected one. UpdateTextExtent comes
// last because it measures the text in the font just set.
void TAnnotationEditor::SetFont(const QFont &AFont)
{
    FFont = AFont;
    ApplyToSelected([this](tPaintObject &o) {
        o.SetFontName(FFont.family());
        const int px = FFont.pixelSize() > 0 ? FFont.pixelSize() : int(std::lround(FFont.pointSizeF() * 96 / 72));
        o.SetFontHeight(-px);
        o.SetFontBold(FFont.bold());
        o.SetFontItalic(FFont.italic());
        o.SetFontUnderline(FFont.underline());
        o.SetFontStrikeOut(FFont.strikeOut());
        UpdateTextExtent(o);
    });
}

void TAnnotationEditor::UpdateSample()
{
    QPixmap p(FSample->size());
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setPen(QPen(FLineColor, 2));
    painter.setBrush(FBackColor);
    // The rectangle is inset so that the 2 pixel pen stays inside the label: 40 by 20 becomes 37
    // by 17, starting at (1, 1).
    painter.drawRect(p.rect().adjusted(1, 1, -2, -2));
    // Painting must end before the pixmap is handed to the label.
    painter.end();
    FSample->setPixmap(p);
}

void TAnnotationEditor::UpdateTitle()
{
    setWindowTitle(FFileName.isEmpty()
                       ? kTitle
                       : kTitle + QStringLiteral("[") + QFileInfo(FFileName).fileName() + QStringLiteral("]"));
}

// The file name and title change only after the load succeeded; on an error the message is shown
// and the former name stays the target of Ctrl+S.
void TAnnotationEditor::OpenFile(const QString &AFile)
{
    try {
        FBox->LoadFromFile(AFile);
    } catch (const EApoError &e) {
        AskUser(e.Message(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return;
    }
    FFileName = AFile;
    UpdateTitle();
}

void TAnnotationEditor::SaveFile(const QString &AFile)
{
    try {
        // Takes the name actually written, because the surface changes the extension: "a.txt"
        // becomes "a.apo". If saving throws, the assignment does not happen and the old name
        // stays.
        FFileName = FBox->SaveToFile(AFile);
    } catch (const EApoError &e) {
        AskUser(e.Message(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return;
    }
    UpdateTitle();
}

// CreateResultBitmap removes the background object from the surface, so this belongs at the very
// end, just before the dialog closes.
void TAnnotationEditor::Ok()
{
    const QImage result = FBox->CreateResultBitmap();
    if (FBitmap)
        *FBitmap = result;
    accept();
}

// ---- making a note ----------------------------------------------------------------------

TekNoteNameQuery SetProfileNoteNameQuery(TekNoteNameQuery AQuery)
{
    // The previous question is returned so that the caller can put it back. Installing an empty
    // function brings the input dialog back.
    TekNoteNameQuery old = std::move(NameQuery());
    NameQuery() = std::move(AQuery);
    return old;
}

// AName goes in as the proposed text and comes out as the answer. Blanks alone count as empty, but
// an accepted name is returned untrimmed. An installed question must at some point give a
// non-blank name or return false, as the loop ends in no other way.
bool AskProfileNoteName(QWidget *AParent, QString &AName)
{
    // Asked again while the name is empty.
    for (;;) {
        bool ok = false;
        if (NameQuery()) {
            ok = NameQuery()(AName);
        } else {
            // Without a user to ask, this counts as cancelled; an installed question is used
            // before this test and works there too.
            if (!CanAskUser())
                return false;
            AName = QInputDialog::getText(AParent, QStringLiteral("Profile Note Name"),
                                          QStringLiteral("Please type a name"), QLineEdit::Normal, AName, &ok);
        }
        if (!ok)
            return false;
        if (!AName.trimmed().isEmpty())
            return true;
    }
}

TekNoteEditorRun SetProfileNoteEditorRun(TekNoteEditorRun ARun)
{
    TekNoteEditorRun old = std::move(EditorRun());
    EditorRun() = std::move(ARun);
    return old;
}

QString DrawProfileNote(QWidget *AParent, TekKvFenceProfile *AProfile, const QImage &AChartPicture, double ABottom,
                        double ATop, double ALeft, double ARight)
{
    if (!AProfile || !AProfile->Annotations())
        return QString();
    // A deep copy: the editor overwrites its image on OK, and the caller's chart picture must stay
    // as it is. The copy serves first as the background and then as the result.
    QImage picture = AChartPicture.copy();
    bool ok = false;
    if (EditorRun()) {
        ok = EditorRun()(AParent, picture);
    } else {
        TAnnotationEditor editor(AParent, &picture);
        ok = editor.exec() == QDialog::Accepted;
    }
    if (!ok)
        return QString();
    // The name is asked only after OK, and cancelling this question discards the drawing.
    QString name;
    if (!AskProfileNoteName(AParent, name))
        return QString();
    auto note = std::make_unique<TekKvFenceProfileAnnotation>(TekKvFenceProfileAnnotations::NewID(), name, &picture,
                                                              ABottom, ATop, ALeft, ARight, true);
    // The ID is copied before the move, after which the pointer is empty.
    const QString id = note->ID;
    AProfile->Annotations()->AddAnnotation(std::move(note));
    AProfile->CacheManager()->SetMustUpdateCache(true);
    return id;
}
