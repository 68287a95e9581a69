// The notes editor, the note made from it and the notes manager: objects
// drawn on the surface take the editor's settings, the result is the notes
// alone on white, a note needs OK and a name, and the manager deletes at once
// but changes visibility only on OK.
#include "ProfileSceneFixture.h"
#include "TestAnswers.h"
#include "ekActivePaintBox.h"
#include "ekAnnotationEditor.h"
#include "ekKvFenceProfileAnnotationManager.h"
#include "ekKvFenceProfileAnnotations.h"
#include "kvCacheManager.h"
#include "kvFenceProfileWindow.h"
#include "kvProfileSeriesNotes.h"
#include "kvModalSteps.h"
#include "qmFontDialog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include <QComboBox>
#include <QGroupBox>

#include <gtest/gtest.h>

#include <limits>

using namespace profiletest;

namespace {

QImage ChartPicture()
{
    QImage img(300, 200, QImage::Format_RGB32);
    img.fill(Qt::red);
    return img;
}

void Drag(tActivePaintBox &ABox, QPoint AFrom, QPoint ATo, Qt::KeyboardModifiers AShift = Qt::NoModifier)
{
    ABox.DoMouseDown(Qt::LeftButton, AShift, AFrom);
    ABox.DoMouseMove(AShift, ATo);
    ABox.DoMouseUp(AShift, ATo);
}

tPaintObject *DrawKind(TAnnotationEditor &AEditor, const char *AAction, QPoint AFrom, QPoint ATo,
                       Qt::KeyboardModifiers AShift = Qt::NoModifier)
{
    AEditor.Action(QString::fromLatin1(AAction))->trigger();
    Drag(*AEditor.PaintBox(), AFrom, ATo, AShift);
    return AEditor.PaintBox()->Objects().back().get();
}

// Answers the name question with the given names in turn (false once they run out).
struct NameAnswers
{
    explicit NameAnswers(QStringList ANames)
    {
        auto names = std::make_shared<QStringList>(std::move(ANames));
        auto asked = std::make_shared<int>(0);
        Asked = asked;
        FOld = SetProfileNoteNameQuery([names, asked](QString &AName) {
            ++*asked;
            if (names->isEmpty())
                return false;
            AName = names->takeFirst();
            return true;
        });
    }
    ~NameAnswers() { SetProfileNoteNameQuery(std::move(FOld)); }
    std::shared_ptr<int> Asked;
    TekNoteNameQuery FOld;
};

// The editor replaced by one that draws a black line and says OK (or cancels).
struct EditorAnswer
{
    explicit EditorAnswer(bool AOk)
    {
        FOld = SetProfileNoteEditorRun([AOk](QWidget *, QImage &APicture) {
            APicture.fill(Qt::white);
            QPainter(&APicture).fillRect(10, 10, 5, 5, Qt::black);
            return AOk;
        });
    }
    ~EditorAnswer() { SetProfileNoteEditorRun(std::move(FOld)); }
    TekNoteEditorRun FOld;
};

QString AddNote(TekKvFenceProfile &AProfile, const QString &AName, bool AVisible)
{
    const QImage img = ChartPicture();
    auto a = std::make_unique<TekKvFenceProfileAnnotation>(TekKvFenceProfileAnnotations::NewID(), AName, &img, 0, 10, 0,
                                                           10, AVisible);
    return AProfile.Annotations()->AddAnnotation(std::move(a))->ID;
}

} // namespace

TEST(ProfileNotesEditor, DrawnObjectsFollowTheMouseAndTheEditorsSettings)
{
    QImage picture = ChartPicture();
    TAnnotationEditor editor(nullptr, &picture);
    tActivePaintBox &box = *editor.PaintBox();
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Profile Notes Editor "));
    // The background carries the chart picture and is never hit.
    ASSERT_EQ(box.Objects().size(), 1u);
    EXPECT_EQ(box.Objects()[0]->X2(), 300);
    EXPECT_EQ(box.Objects()[0]->Y2(), 200);
    EXPECT_EQ(box.Mode(), tmBrowse);
    box.DoMouseDown(Qt::LeftButton, Qt::NoModifier, QPoint(150, 100));
    box.DoMouseUp(Qt::NoModifier, QPoint(150, 100));
    EXPECT_EQ(box.SelectedObj(), nullptr);

    struct Case
    {
        const char *Action;
        QPoint From, To;
        Qt::KeyboardModifiers Shift;
        tPaintTyp Typ;
        QRect Expected; // X, Y, X2, Y2 as left, top, right, bottom
    } cases[] = {
        {"aDrawRect", {50, 50}, {40, 60}, Qt::NoModifier, ptRect, QRect(QPoint(50, 50), QPoint(60, 60))},
        {"aDrawLine", {10, 10}, {80, 40}, Qt::ShiftModifier, ptLine, QRect(QPoint(10, 10), QPoint(80, 10))},
        {"aDrawLine", {10, 10}, {80, 40}, Qt::ControlModifier, ptLine, QRect(QPoint(10, 10), QPoint(10, 40))},
        {"aDrawCircle", {100, 100}, {140, 120}, Qt::NoModifier, ptCirc, QRect(QPoint(100, 100), QPoint(140, 120))},
        {"aDrawRoundRect", {5, 5}, {25, 45}, Qt::NoModifier, ptRoudRect, QRect(QPoint(5, 5), QPoint(25, 45))},
    };
    editor.LineWidthEdit()->setValue(3);
    editor.RoundEdit()->setValue(12);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Action);
        tPaintObject *o = DrawKind(editor, c.Action, c.From, c.To, c.Shift);
        EXPECT_EQ(o->Typ(), c.Typ);
        EXPECT_EQ(QRect(QPoint(o->X(), o->Y()), QPoint(o->X2(), o->Y2())), c.Expected);
        EXPECT_EQ(o->PenWidth(), 3);
        EXPECT_EQ(o->RndRect(), 12);
        EXPECT_TRUE(o->Transparent());
        EXPECT_EQ(box.SelectedObj(), o);
        EXPECT_EQ(box.Mode(), tmBrowse); // back to selecting after one object
    }

    // A text takes the field's text when drawn; editing the field changes the selected text.
    editor.TextEdit()->setText(QStringLiteral("Sand"));
    tPaintObject *text = DrawKind(editor, "aDrawText", {200, 20}, {250, 40});
    EXPECT_EQ(text->Text(), QStringLiteral("Sand"));
    EXPECT_GT(text->X2(), text->X());
    editor.TextEdit()->setText(QStringLiteral("Clay"));
    EXPECT_EQ(text->Text(), QStringLiteral("Clay"));
    // Selecting another object loads its settings without changing the text object.
    box.SetSelectedObj(box.Objects()[1].get());
    EXPECT_EQ(text->Text(), QStringLiteral("Clay"));

    // Send to back puts the top object right above the background.
    box.SetSelectedObj(text);
    box.SelSendToBack();
    EXPECT_EQ(box.Objects()[1].get(), text);
    box.SelBringToFront();
    EXPECT_EQ(box.Objects().back().get(), text);
    const std::size_t before = box.Objects().size();
    editor.Action(QStringLiteral("aDeleteObject"))->trigger();
    EXPECT_EQ(box.Objects().size(), before - 1);
    EXPECT_EQ(box.SelectedObj(), nullptr);
}

// "Font" of the editor, answered as a user: the font dialog with size and
// effects but without a colour (a note's text takes the object line colour)
// starts at the editor's font; OK gives the font to the selected text, and
// texts drawn later take it too. A size left alone keeps the font's height.
TEST(ProfileNotesEditor, FontGoesToTheSelectedTextAndToNewTexts)
{
    QImage picture = ChartPicture();
    TAnnotationEditor editor(nullptr, &picture);
    tPaintObject *text = DrawKind(editor, "aDrawText", {200, 20}, {250, 40});
    ASSERT_EQ(editor.PaintBox()->SelectedObj(), text);
    bool asked = false;
    kvtest::TModalSteps steps({[&](QWidget *w) {
        auto *d = qobject_cast<TqmFontDialog *>(w);
        if (!d)
            return false;
        asked = true;
        EXPECT_TRUE(d->seSize->isVisible());
        EXPECT_TRUE(d->chkUnderline->isVisible());
        EXPECT_FALSE(d->cbColor->isVisible());
        EXPECT_EQ(d->cbFontName->currentText(), QStringLiteral("Arial"));
        EXPECT_EQ(d->seSize->value(), 10); // 13 pixels
        d->cbFontName->setCurrentText(QStringLiteral("DejaVu Serif"));
        d->cbFontStyle->setCurrentIndex(d->cbFontStyle->findText(QStringLiteral("Bold")));
        d->chkUnderline->setChecked(true);
        d->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
        return true;
    }});
    editor.Action(QStringLiteral("aFont"))->trigger();
    EXPECT_TRUE(asked);
    EXPECT_TRUE(steps.Done());
    for (tPaintObject *o : {text, DrawKind(editor, "aDrawText", {20, 20}, {70, 40})}) {
        EXPECT_EQ(o->FontName(), QStringLiteral("DejaVu Serif"));
        EXPECT_TRUE(o->FontBold());
        EXPECT_TRUE(o->FontUnderline());
        EXPECT_EQ(o->FontHeight(), -13);
    }
}

TEST(ProfileNotesEditor, OkGivesTheNotesAloneOnWhiteAndFilesKeepTheDrawing)
{
    kvtest::TAnswers answers;
    QTemporaryDir tmp;
    QImage picture = ChartPicture();
    TAnnotationEditor editor(nullptr, &picture);
    editor.SetBackColor(Qt::black);
    editor.TransparentCheck()->setChecked(false);
    DrawKind(editor, "aDrawRect", {20, 20}, {60, 50});

    // Ctrl+S asks for a name the first time; the extension becomes ".apo".
    answers.SetFileName(tmp.filePath(QStringLiteral("drawing.txt")));
    editor.Action(QStringLiteral("aSave"))->trigger();
    ASSERT_EQ(answers.FileQuestions.size(), 1);
    EXPECT_EQ(editor.CurrentFile(), tmp.filePath(QStringLiteral("drawing.apo")));
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Profile Notes Editor [drawing.apo]"));
    editor.Action(QStringLiteral("aSave"))->trigger(); // to the same file, no question
    EXPECT_EQ(answers.FileQuestions.size(), 1);

    // Another file is refused with the surface's message and the drawing stays.
    QFile other(tmp.filePath(QStringLiteral("other.apo")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("not a drawing at all");
    other.close();
    editor.OpenFile(other.fileName());
    ASSERT_FALSE(answers.Texts.isEmpty());
    EXPECT_EQ(answers.Texts.back(), QStringLiteral("Wrong file type!"));

    // Reading the saved file back gives the same objects.
    editor.OpenFile(tmp.filePath(QStringLiteral("drawing.apo")));
    ASSERT_EQ(editor.PaintBox()->Objects().size(), 2u);
    EXPECT_EQ(editor.PaintBox()->Objects()[1]->X2(), 60);

    editor.Ok();
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    ASSERT_EQ(picture.size(), QSize(300, 200));
    EXPECT_EQ(picture.pixelColor(40, 35), QColor(Qt::black));   // the filled rectangle
    EXPECT_EQ(picture.pixelColor(150, 150), QColor(Qt::white)); // the chart picture is gone
}

// A notes file whose objects have corners far beyond any picture opens in
// the editor through its Open command with the corners clamped; an object
// covering the surface is selected by a click and drawn with its grab
// handles, and saved again with the clamped corners.
TEST(ProfileNotesEditor, AFileWithCornersBeyondAnyPictureOpensClamped)
{
    kvtest::TAnswers answers;
    QTemporaryDir tmp;
    TActivePaintObjects file;
    file.SetWidth(300);
    file.SetHeight(200);
    for (const tPaintTyp kind : {ptRect, ptRect, ptLine}) {
        auto o = std::make_unique<tPaintObject>();
        o->SetTyp(kind);
        o->SetX(std::numeric_limits<int>::min());
        o->SetY(std::numeric_limits<int>::min());
        o->SetX2(std::numeric_limits<int>::max());
        o->SetY2(std::numeric_limits<int>::max());
        file.Objects().push_back(std::move(o));
    }
    const QString name = file.SaveToFile(tmp.filePath(QStringLiteral("far.apo")));
    QImage picture = ChartPicture();
    TAnnotationEditor editor(nullptr, &picture);
    answers.SetFileName(name);
    editor.Action(QStringLiteral("aOpen"))->trigger();
    ASSERT_EQ(answers.FileQuestions.size(), 1);
    EXPECT_TRUE(answers.Texts.isEmpty()) << answers.Texts.join('\n').toStdString();
    EXPECT_EQ(editor.CurrentFile(), name);
    tActivePaintBox &box = *editor.PaintBox();
    ASSERT_EQ(box.Objects().size(), 3u);
    for (const auto &o : box.Objects()) {
        EXPECT_EQ(o->X(), -tPaintObject::MaxCorner);
        EXPECT_EQ(o->X2(), tPaintObject::MaxCorner);
    }
    // An object over the surface is hit and drawn with its handles.
    editor.Action(QStringLiteral("aSelect"))->trigger();
    box.DoMouseDown(Qt::LeftButton, Qt::NoModifier, QPoint(150, 100));
    box.DoMouseUp(Qt::NoModifier, QPoint(150, 100));
    ASSERT_NE(box.SelectedObj(), nullptr);
    EXPECT_NE(box.SelectedObj(), box.Objects()[0].get()) << "the background is never hit";
    EXPECT_FALSE(box.grab().isNull());
    editor.Action(QStringLiteral("aSave"))->trigger(); // to the file opened
    TActivePaintObjects again;
    again.LoadFromFile(name);
    ASSERT_EQ(again.Objects().size(), 3u);
    EXPECT_EQ(again.Objects()[2]->Y2(), tPaintObject::MaxCorner);
}

TEST(ProfileNotesMaking, ANoteNeedsOkAndANameAndStandsAtTheChartsEdges)
{
    ProfileScene s;
    const QImage chart = ChartPicture();
    {
        EditorAnswer cancelled(false);
        NameAnswers names({QStringLiteral("never asked")});
        EXPECT_TRUE(DrawProfileNote(nullptr, s.Profile, chart, -50, 150, 0, 900).isEmpty());
        EXPECT_EQ(*names.Asked, 0);
    }
    EditorAnswer ok(true);
    {
        NameAnswers names({}); // the name question cancelled
        EXPECT_TRUE(DrawProfileNote(nullptr, s.Profile, chart, -50, 150, 0, 900).isEmpty());
        EXPECT_EQ(s.Profile->Annotations()->AnnotationCount(), 0);
    }
    NameAnswers names({QString(), QStringLiteral("  "), QStringLiteral("Clay lens")});
    const QString id = DrawProfileNote(nullptr, s.Profile, chart, -50, 150, 0, 900);
    EXPECT_EQ(*names.Asked, 3); // asked again while the name is empty
    ASSERT_TRUE(TekKvFenceProfileAnnotations::IsGuidID(id));
    const TekKvFenceProfileAnnotation *a = s.Profile->Annotations()->Find(id);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->DisplayName, QStringLiteral("Clay lens"));
    EXPECT_TRUE(a->Visible);
    EXPECT_EQ(a->Bottom, -50);
    EXPECT_EQ(a->Top, 150);
    EXPECT_EQ(a->Left, 0);
    EXPECT_EQ(a->Right, 900);
    EXPECT_EQ(a->Bitmap().pixelColor(12, 12), QColor(Qt::black));
}

TEST(ProfileNotesWindow, AnnotationDrawAddsANoteOverTheMainChart)
{
    ProfileScene s;
    s.Profile->ShowProfileWindow();
    auto *w = dynamic_cast<TfKvFenceProfileWindow *>(s.Profile->ProfileWindow());
    ASSERT_NE(w, nullptr);
    w->resize(1000, 600);
    QApplication::processEvents();
    w->Chart1()->replot();
    for (const char *name : {"aAnnotationDraw", "aAnnotationDelete"}) {
        QAction *a = w->Action(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr);
        EXPECT_TRUE(a->isEnabled()) << name;
    }
    EditorAnswer ok(true);
    NameAnswers names({QStringLiteral("Window note")});
    w->Action(QStringLiteral("aAnnotationDraw"))->trigger();
    ASSERT_EQ(s.Profile->Annotations()->AnnotationCount(), 1);
    const TekKvFenceProfileAnnotation *a = s.Profile->Annotations()->Items(0);
    // The picture's edges are the chart control's edges in chart values.
    QCustomPlot *c = w->Chart1();
    EXPECT_DOUBLE_EQ(a->Left, c->xAxis->pixelToCoord(0));
    EXPECT_DOUBLE_EQ(a->Right, c->xAxis->pixelToCoord(c->width()));
    EXPECT_DOUBLE_EQ(a->Top, c->yAxis->pixelToCoord(0));
    EXPECT_DOUBLE_EQ(a->Bottom, c->yAxis->pixelToCoord(c->height()));
    EXPECT_EQ(a->Bitmap().size(), c->size());
    // The main chart shows it.
    int notes = 0;
    for (TekChartSeries *series : w->Chart1()->Series())
        notes += dynamic_cast<TekChartSeriesAnnotation *>(series) != nullptr;
    EXPECT_EQ(notes, 1);
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(ProfileNotesManager, DeletesAtOnceAndSetsVisibilityOnlyOnOk)
{
    kvtest::TAnswers answers;
    ProfileScene s;
    QTemporaryDir tmp;
    s.Profile->CacheManager()->SetCacheFolder(tmp.path());
    const QString a = AddNote(*s.Profile, QStringLiteral("A"), true);
    const QString b = AddNote(*s.Profile, QStringLiteral("B"), false);
    const QString c = AddNote(*s.Profile, QStringLiteral("C"), true);
    s.Profile->Annotations()->SaveCache(*s.Profile->CacheManager());
    ASSERT_EQ(s.Profile->CacheManager()->Count(), 3);
    {
        TfKvFenceProfileAnnotationManager m(nullptr, s.Profile);
        EXPECT_EQ(m.windowTitle(), QStringLiteral("Profile Notes Manager"));
        ASSERT_EQ(m.List()->count(), 3);
        EXPECT_EQ(m.List()->item(0)->checkState(), Qt::Checked);
        EXPECT_EQ(m.List()->item(1)->checkState(), Qt::Unchecked);
        // Nothing highlighted: the message, nothing deleted.
        m.DeleteButton()->click();
        ASSERT_EQ(answers.Texts.size(), 1);
        EXPECT_EQ(answers.Texts[0], QStringLiteral("Please, highlight one or more notes to delete"));
        EXPECT_EQ(s.Profile->Annotations()->AnnotationCount(), 3);
        // Two highlighted: both go at once, with their cache entries.
        m.List()->item(0)->setSelected(true);
        m.List()->item(2)->setSelected(true);
        m.DeleteButton()->click();
        EXPECT_EQ(s.Profile->Annotations()->AnnotationCount(), 1);
        EXPECT_EQ(s.Profile->Annotations()->Find(a), nullptr);
        EXPECT_EQ(s.Profile->Annotations()->Find(c), nullptr);
        EXPECT_EQ(s.Profile->CacheManager()->Count(), 1);
        ASSERT_EQ(m.List()->count(), 1);
        // Checked, then closed without OK: visibility stays.
        m.List()->item(0)->setCheckState(Qt::Checked);
        m.reject();
    }
    EXPECT_FALSE(s.Profile->Annotations()->Find(b)->Visible);
    {
        TfKvFenceProfileAnnotationManager m(nullptr, s.Profile);
        m.List()->item(0)->setCheckState(Qt::Checked);
        m.OKButton()->click();
        EXPECT_EQ(m.result(), QDialog::Accepted);
    }
    EXPECT_TRUE(s.Profile->Annotations()->Find(b)->Visible);
}
