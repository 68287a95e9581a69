// The "Segy Profile" form: what it applies is what the profile keeps and the
// project brings back; its input checks stop OK with their messages and
// change nothing; picture changes ask for a refresh until it is made.
#include "SegyProfileTestSupport.h"

#include "kvBaseProject.h"
#include "kvClassRegistry.h"
#include "kvDatasetFrames.h"
#include "kvFenceProfileSegyEditor.h"
#include "kvFilerEditor.h"
#include "kvKalvoraManager.h"
#include "qmStringGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

#include <functional>

using namespace segyprofiletest;

namespace {

// Looks at the scene's top-level objects without descending. The cast passes over entries that are
// not TekKvObject, the first one with the matching class name wins, and the result is null if
// there is none, which the caller must check.
TekKvObject *ObjectsGroup(TekKalvora *AScene)
{
    TGLBaseSceneObject *roots = AScene->RootObjects();
    for (int i = 0; i < roots->Count(); ++i)
        if (auto *o = dynamic_cast<TekKvObject *>(roots->Children(i)))
            if (o->ClassName() == QLatin1String("TekKvRootObject"))
                return o;
    return nullptr;
}

// Gives null if the editor is of another type, so callers assert on the result. The inner check is
// an EXPECT because a gtest ASSERT cannot be used in a function that returns a value. A form that
// is not closed by OK has to be deleted by the caller.
TfKvFenceProfileSegyEditor *OpenForm(TekKvFenceProfileSegy *AProfile)
{
    auto *form = dynamic_cast<TfKvFenceProfileSegyEditor *>(AProfile->CreateEditor());
    if (form)
        EXPECT_EQ(form->KvFenceProfileSegy(), AProfile);
    return form;
}

} // namespace

TEST(SegyProfileDialog, AppliedValuesAreSavedWithTheProject)
{
    if (!HaveSegyio())
        GTEST_SKIP() << "python3-segyio is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(WriteFixtures(dir.path()));
    TSegyScene s;
    // The profile below is created from its class name, so the classes are registered before
    // anything is built.
    RegisterBaseKvObjectClasses();
    CreateBaseProject(s.Scene.Scene.get(), true, false, false, false, false, true,
                      TqmExtent(400000, 600000, 6100000, 6300000));
    TekKvObject *root = ObjectsGroup(s.Scene.Scene.get());
    ASSERT_NE(root, nullptr);
    s.AddDataset(QStringLiteral("Line 7"), dir.filePath(QStringLiteral("line.sgy")));
    auto *p =
        dynamic_cast<TekKvFenceProfileSegy *>(CreateKvObjectByClassName(QStringLiteral("TekKvFenceProfileSegy"), root));
    ASSERT_NE(p, nullptr);
    root->AddChild(p);

    // A QPointer turns null when the form is destroyed, so the check after OK holds both for a
    // form that was merely hidden and for one already deleted.
    QPointer<TfKvFenceProfileSegyEditor> form = OpenForm(p);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Segy Profile"));
    EXPECT_TRUE(form->rbManualPosition->isChecked());
    EXPECT_EQ(form->cboBitmapResolution->currentText(), QStringLiteral("1024"));
    form->frDatasetSegy->InitControls(QStringLiteral("Line 7"), TekKvDatasetType::dstSegy);
    form->leName->setText(QStringLiteral("Seismic A"));
    form->mRemark->setPlainText(QStringLiteral("line 7, reprocessed"));
    // click() is used rather than setChecked() because it also emits clicked, as a user's choice
    // would.
    form->rbUSeFileElevation->click();
    form->seBandThickness->setValue(100);
    form->seNodesSimplifyPrecision->setValue(0);
    // Entry 0 is 512, as the later checks show; the form started at 1024, so this is a real
    // change.
    form->cboBitmapResolution->setCurrentIndex(0);
    form->seMaterialAlpha->setValue(0.5);
    form->cbWinShowNodes->setChecked(true);
    form->cbChartGridLeft->setChecked(false);
    form->seWinScaleValue->setValue(7.5);
    form->cbOrthoFixedBuffer->setChecked(true);
    form->seOrthoBufferFixed->setValue(50);
    // The data first, then OK: the file elevations (12 .. 30) and a data
    // depth of 100 put the section from 30 down to -88.
    form->bRefreshData->click();
    EXPECT_EQ(p->SegyNodes().Count(), 8);
    EXPECT_DOUBLE_EQ(p->SegyMaxElevation(), 30);
    EXPECT_DOUBLE_EQ(p->SegyMinElevation(), 12);
    form->bOK->click();
    QApplication::processEvents();
    EXPECT_FALSE(form && form->isVisible());
    EXPECT_TRUE(s.Answers.Texts.isEmpty()) << s.Answers.Texts.join(QLatin1Char('|')).toStdString();

    // Runs on the applied profile and again on the loaded one, so both must meet identical
    // expectations; the trace text tells which run failed. An ASSERT in here leaves just the
    // lambda, and the test goes on after it.
    auto check = [](TekKvFenceProfileSegy *AProfile, bool ALoaded) {
        SCOPED_TRACE(ALoaded ? "loaded" : "applied");
        TekKvFenceProfileSegy &q = *AProfile;
        EXPECT_EQ(q.DisplayName(), QStringLiteral("Seismic A"));
        EXPECT_EQ(q.Remark(), QStringLiteral("line 7, reprocessed"));
        EXPECT_EQ(q.DatasetName(), QStringLiteral("Line 7"));
        EXPECT_TRUE(q.UseSegyElevation);
        EXPECT_DOUBLE_EQ(q.Top(), 30);
        // The bottom is the lowest file elevation less the data depth: 12 - 100 = -88. The top is
        // the highest file elevation, 30.
        EXPECT_DOUBLE_EQ(q.Bottom(), -88);
        // The manual limits are expected to hold the same numbers, although the file elevations
        // are in use.
        EXPECT_DOUBLE_EQ(q.TopManual, 30);
        EXPECT_DOUBLE_EQ(q.BottomManual, -88);
        EXPECT_DOUBLE_EQ(q.BandThickness, 100);
        EXPECT_EQ(q.SimplifyPrecision, 0.0);
        EXPECT_EQ(q.BitmapResolution, 512);
        EXPECT_EQ(q.SegyScaleMode, TekSegyScaleMode::scmManual);
        EXPECT_DOUBLE_EQ(q.SegyMaxElevation(), 30);
        EXPECT_DOUBLE_EQ(q.SegyMinElevation(), 12);
        EXPECT_DOUBLE_EQ(q.SegyMaxCdp(), 8);
        // The time is in microseconds: 16 samples of 4000 give 64000.
        EXPECT_DOUBLE_EQ(q.SegyMaxTWT(), 64000);
        EXPECT_TRUE(q.Settings().WinShowNodes);
        EXPECT_FALSE(q.Settings().ChartGridLeft);
        EXPECT_DOUBLE_EQ(q.Settings().WinScaleValue, 7.5);
        EXPECT_TRUE(q.Settings().OrthoFixedBuffer);
        EXPECT_DOUBLE_EQ(q.Settings().OrthoBufferFixed, 50);
        EXPECT_FLOAT_EQ(q.GLFreeform()->Material().FrontProperties().DiffuseAlpha(), 0.5f);
        ASSERT_EQ(q.FenceNodes()->Count(), 8);
        ASSERT_EQ(q.SegyNodes().Count(), 8);
        // Index 7 is the last of eight traces. Eastings grow by 100 per trace, which puts index 3
        // at 500300 and index 7 at 500700.
        EXPECT_NEAR(q.SegyNodes()[7]->Easting(), 500700, 1e-6);
        EXPECT_NEAR(q.SegyNodes()[7]->Northing(), 6200700, 1e-6);
        EXPECT_NEAR((*q.FenceNodes())[3]->Easting(), 500300, 1e-6);
        EXPECT_EQ(q.FenceBitmap().size(), QSize(512, 512));
    };
    check(p, false);
    // Taken before the scene is emptied, because p must not be used after that. Both pictures are
    // converted to one format so that their pixels can be compared directly.
    const QImage texture = p->FenceBitmap().convertToFormat(QImage::Format_ARGB32);

    const QString file = dir.filePath(QStringLiteral("seismic.kvmod"));
    TfKalvoraFilerEditor *filer = KalvoraFilerEditor();
    ASSERT_NE(filer, nullptr);
    ASSERT_TRUE(filer->Save(file, false)) << filer->LastError().toStdString();
    // The scene is emptied and found to hold no profile before loading, so the profile found
    // afterwards can come from the file alone.
    DeleteAllSceneObjects(s.Scene.Scene.get());
    EXPECT_TRUE(TekKalvoraManager::GetKvObjectsOf<TekKvFenceProfileSegy>().empty());
    ASSERT_TRUE(filer->Load(file)) << filer->LastError().toStdString();
    const auto loaded = TekKalvoraManager::GetKvObjectsOf<TekKvFenceProfileSegy>();
    ASSERT_EQ(loaded.size(), 1u);
    check(loaded[0], true);
    // The picture came back from the cache, pixel for pixel.
    const QImage again = loaded[0]->FenceBitmap().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(again.size(), texture.size());
    int differ = 0;
    // Every seventh pixel in both directions is compared: 74 * 74 = 5476 points of the 512 by 512
    // picture. Each difference adds one, so a failure shows how widely the pictures differ.
    for (int y = 0; y < texture.height(); y += 7)
        for (int x = 0; x < texture.width(); x += 7)
            differ += again.pixel(x, y) != texture.pixel(x, y);
    EXPECT_EQ(differ, 0);
    // The form of the loaded profile shows what was applied.
    QPointer<TfKvFenceProfileSegyEditor> shown = OpenForm(loaded[0]);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->leName->text(), QStringLiteral("Seismic A"));
    EXPECT_TRUE(shown->rbUSeFileElevation->isChecked());
    EXPECT_EQ(shown->cboBitmapResolution->currentText(), QStringLiteral("512"));
    EXPECT_EQ(shown->frDatasetSegy->GetDatasetName(), QStringLiteral("Line 7"));
    // One heading row and eight node rows make nine. Row 8 therefore shows node index 7, with its
    // easting in column 1 to three decimals.
    EXPECT_EQ(shown->sgNodes->RowCount(), 9);
    EXPECT_EQ(shown->sgNodes->Cells(1, 8), QStringLiteral("500700.000"));
    // This form was not closed through OK, so it is deleted here, while its profile still exists.
    delete shown.data();
}

TEST(SegyProfileDialog, InputChecksStopOkAndChangeNothing)
{
    if (!HaveSegyio())
        GTEST_SKIP() << "python3-segyio is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(WriteFixtures(dir.path()));
    // Each case names the fixture to read, one edit that OK must refuse, the exact message
    // expected and the object name of the page the form must turn to.
    struct TCase
    {
        const char *Name;
        const char *File;
        std::function<void(TfKvFenceProfileSegyEditor &)> Edit;
        QString Message;
        const char *Page;
    } cases[] = {
        {"top below bottom", "line.sgy",
         [](TfKvFenceProfileSegyEditor &f) {
             // A top of 10 under a bottom of 20 breaks the rule that the top must be higher.
             f.seTopElevation->setValue(10);
             f.seBottomElevation->setValue(20);
         },
         QStringLiteral("Top elevation must be bigger than bottom elevation!"), "tsGeneral"},
        {"no dataset", "line.sgy",
         [](TfKvFenceProfileSegyEditor &f) { f.frDatasetSegy->InitControls(QString(), TekKvDatasetType::dstSegy); },
         QStringLiteral("Segy dataset is not selected!"), "tsData"},
        // The edited precision is applied to the nodes before they are
        // checked: one trace gives one node, which is refused.
        {"one node from an edited precision", "single.sgy",
         [](TfKvFenceProfileSegyEditor &f) { f.seNodesSimplifyPrecision->setValue(5); },
         QStringLiteral("Number of nodes must be at least 2"), "tsNodes"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // A new scene for each case starts with no recorded messages, so the expected count of one
        // holds for every case.
        TSegyScene s;
        s.AddDataset(QStringLiteral("D"), dir.filePath(QString::fromLatin1(c.File)));
        TekKvFenceProfileSegy *p = s.AddProfile(QStringLiteral("D"));
        p->SimplifyPrecision = 0;
        // The profile is read before the form opens, which gives a valid starting state; its node
        // count is kept to show that a refused OK left it alone.
        ASSERT_TRUE(p->RefreshData());
        const int nodes = p->FenceNodes()->Count();
        QPointer<TfKvFenceProfileSegyEditor> form = OpenForm(p);
        ASSERT_TRUE(form);
        // The form has to be shown first, or the later isVisible check would fail even if OK had
        // been refused properly.
        form->show();
        // A valid edit goes along with the bad one. If OK applied values before finishing its
        // checks, the new name would reach the profile and the DisplayName check would fail.
        form->leName->setText(QStringLiteral("Changed"));
        c.Edit(*form);
        form->bOK->click();
        QApplication::processEvents();
        ASSERT_TRUE(form) << "the form closed";
        EXPECT_TRUE(form->isVisible());
        ASSERT_EQ(s.Answers.Texts.size(), 1) << s.Answers.Texts.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(s.Answers.Texts[0], c.Message);
        EXPECT_EQ(form->pcMain->currentWidget()->objectName(), QString::fromLatin1(c.Page));
        EXPECT_EQ(p->DisplayName(), QStringLiteral("New Segy Profile"));
        EXPECT_EQ(p->FenceNodes()->Count(), nodes);
        // Refresh Data... does not check the nodes.
        if (QString::fromLatin1(c.Page) == QLatin1String("tsNodes")) {
            // The same form, with its bad precision, is used again. The count staying at one shows
            // that no second message came, and the name now reaching the profile shows that a
            // refresh applies the pending edits.
            form->bRefreshData->click();
            EXPECT_EQ(s.Answers.Texts.size(), 1);
            EXPECT_EQ(p->DisplayName(), QStringLiteral("Changed"));
        }
        // The refused form is still open and refers to a profile in s, so it goes before the scene
        // ends with this pass of the loop.
        delete form.data();
    }
}

TEST(SegyProfileDialog, PictureChangesAskForARefreshUntilItIsMade)
{
    if (!HaveSegyio())
        GTEST_SKIP() << "python3-segyio is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(WriteFixtures(dir.path()));
    TSegyScene s;
    s.AddDataset(QStringLiteral("D"), dir.filePath(QStringLiteral("line.sgy")));
    TekKvFenceProfileSegy *p = s.AddProfile(QStringLiteral("D"));
    p->SimplifyPrecision = 0;
    ASSERT_TRUE(p->RefreshData());
    // The picture starts at 1024, so the size tells below whether it was plotted again at 512.
    ASSERT_EQ(p->FenceBitmap().size(), QSize(1024, 1024));
    QPointer<TfKvFenceProfileSegyEditor> form = OpenForm(p);
    ASSERT_TRUE(form);
    const QString question =
        QStringLiteral("Bitmap must be refreshed from dataset to apply bitmap changes. Refresh now?");
    form->cboBitmapResolution->setCurrentIndex(0);
    // setCurrentIndex does not emit activated, which Qt reserves for a choice by the user, so the
    // signal is sent by hand.
    emit form->cboBitmapResolution->activated(0);
    EXPECT_TRUE(form->BitmapChanged());
    // No: the picture stays, and the next Apply asks again.
    ASSERT_TRUE(form->Apply());
    ASSERT_TRUE(form->Apply());
    EXPECT_EQ(s.Answers.Texts, QStringList({question, question}));
    EXPECT_EQ(p->BitmapResolution, 512);
    EXPECT_EQ(p->FenceBitmap().size(), QSize(1024, 1024));
    // Yes: read and plotted again; then nothing more to ask.
    s.Answers.SetAnswer(TModalResult::mrYes);
    ASSERT_TRUE(form->Apply());
    EXPECT_EQ(p->FenceBitmap().size(), QSize(512, 512));
    EXPECT_FALSE(form->BitmapChanged());
    ASSERT_TRUE(form->Apply());
    // Two questions were answered No and one Yes; the fourth Apply adds none, so the total stays
    // at three.
    EXPECT_EQ(s.Answers.Texts.size(), 3);
    // The plot switches and the position choice are picture changes too.
    for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{form->cbColorActive, form->rbUSeFileElevation}) {
        // InitControls clears the mark before each click, so each button has to set it by itself.
        form->InitControls();
        EXPECT_FALSE(form->BitmapChanged());
        b->click();
        EXPECT_TRUE(form->BitmapChanged()) << b->objectName().toStdString();
    }
    // "Calculate Nodes" shows the simplified nodes; the profile keeps its own until Apply.
    form->InitControls();
    // The eight nodes lie on one straight line, so a precision of 10 drops the six between the
    // ends. The result goes to the form's own node list, and the changed mark records that it is
    // not applied yet.
    form->seNodesSimplifyPrecision->setValue(10);
    form->bNodesSimplifyUpdate->click();
    EXPECT_EQ(form->TempNodes().Count(), 2); // a straight line keeps its ends
    EXPECT_EQ(p->FenceNodes()->Count(), 8);
    EXPECT_TRUE(form->FenceNodesChanged());
    delete form.data();
}
