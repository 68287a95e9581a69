#pragma once
// A project as the program has it when the Add Data wizard opens (scene with
// the base groups, source and dataset managers, the object and dataset
// classes), and a small driver that clicks through the wizard's pages.
#include "kvAddDataWizard.h"
#include "kvBaseProject.h"
#include "kvDatasetManager.h"
#include "kvDatasetTabular.h"
#include "kvDatasetWells.h"
#include "kvDatasetsInProgram.h"
#include "kvFilerEditor.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvObject.h"
#include "kvSourcePassword.h"
#include "kvSourcesInProgram.h"
#include "kvSurface.h"
#include "kvWells.h"
#include "kvWizardControl.h"
#include "kvXYZPoints.h"

#include "TestAnswers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace wizardtest {

// Runs AStep on the modal dialog of type T that the next click opens.
template <typename T> void OnNextDialog(std::function<void(T *)> AStep)
{
    QTimer::singleShot(0, [AStep] {
        T *dlg = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = dynamic_cast<T *>(w); d && d->isVisible())
                dlg = d;
        if (!dlg) {
            ADD_FAILURE() << "no dialog opened";
            return;
        }
        AStep(dlg);
    });
}

class ProjectFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kv::sources::SetPasswordKeyDir(keys.path());
        global = std::make_unique<TekKalvoraGlobal>(QStringLiteral("Kalvora3DTest"), root.path());
        global->SetKalvoraManager(&objects);
        scene = std::make_unique<TekKalvora>(nullptr, true);
        RegisterBaseKvObjectClasses();
        RegisterSurfaceKvObjectClasses();
        RegisterXYZPointsKvObjectClasses();
        RegisterWellsKvObjectClasses();
        CreateBaseProject(scene.get(), false, false, false, false, false, true, Extent());
        InstallDatasetsInProgram();
        InstallSourcesInProgram();
        RegisterTabularDatasetClasses();
        RegisterBoreholeDatasetClasses();
        ProjectSettings()->SceneExtent() = Extent();
    }
    void TearDown() override
    {
        if (!global)
            return; // skipped before the project was made
        RemoveDatasetsFromProgram();
        RemoveSourcesFromProgram();
        scene.reset();
        global->SetKalvoraManager(nullptr);
        global.reset();
    }
    virtual TqmExtent Extent() const { return TqmExtent(500000, 520000, 6100000, 6120000); }

    template <typename T> static std::vector<T *> Objects() { return TekKalvoraManager::GetKvObjectsOf<T>(); }
    static TekKalvoraSourceManager &Sources() { return *KalvoraSourceManager(); }
    static TekKalvoraDatasetManager &Datasets() { return *KalvoraDatasetManager(); }

    // Saves the project as a container, empties it and opens the container.
    void SaveAndReopen()
    {
        TfKalvoraFilerEditor *filer = KalvoraFilerEditor();
        ASSERT_NE(filer, nullptr);
        const QString file = work.filePath(QStringLiteral("project.kvmod"));
        ASSERT_TRUE(filer->Save(file, false)) << filer->LastError().toStdString();
        DeleteAllSceneObjects(scene.get());
        Datasets().Clear();
        Sources().Clear();
        ASSERT_TRUE(filer->Load(file)) << filer->LastError().toStdString();
    }

    QTemporaryDir root;
    QTemporaryDir keys;
    QTemporaryDir work;
    std::unique_ptr<TekKalvoraGlobal> global;
    TekKalvoraManager objects;
    std::unique_ptr<TekKalvora> scene;
};

// Clicks through a wizard by the names of its controls.
class Driver
{
public:
    explicit Driver(TfKalvoraAddDataWizard &AWizard) : W(AWizard) {}
    TfKalvoraAddDataWizard &W;

    int Page() const { return W.Wizard()->ActivePage(); }
    QString Title() const { return W.Wizard()->Title(Page()); }
    template <typename T> T *Child(const char *AName) const
    {
        T *c = W.findChild<T *>(QString::fromLatin1(AName));
        EXPECT_NE(c, nullptr) << AName;
        return c;
    }
    void Click(const char *AName) const
    {
        if (auto *b = Child<QAbstractButton>(AName)) {
            EXPECT_TRUE(b->isEnabled()) << AName << " is disabled: " << b->toolTip().toStdString();
            b->click();
        }
    }
    bool Next() const { return W.NextClick(); }
    void Type(const char *AName, const QString &AText) const
    {
        if (auto *e = Child<QLineEdit>(AName))
            e->setText(AText);
    }
    void Choose(const char *AName, const QString &AText) const
    {
        if (auto *c = Child<QComboBox>(AName)) {
            const int i = c->findText(AText);
            EXPECT_GE(i, 0) << AName << " lacks " << AText.toStdString();
            c->setCurrentIndex(i);
        }
    }
    // Welcome, Start, Local Source, then the file as the open dialog gives it.
    void ToLocalSource(kvtest::TAnswers &AAnswers, const QString &AFile) const
    {
        ASSERT_EQ(Page(), TfKalvoraAddDataWizard::wpWelcome);
        ASSERT_TRUE(Next());
        ASSERT_EQ(Page(), TfKalvoraAddDataWizard::wpSourceStart);
        ASSERT_TRUE(Next());
        ASSERT_EQ(Page(), TfKalvoraAddDataWizard::wpSourceLocal);
        AAnswers.SetFileName(AFile);
        Click("bSourceBrowse");
        AAnswers.SetFileName(QString());
    }
    // Local Source with a CSV file, Source Settings as they are, and the
    // CSV File page's object kind (its radio's name); ends on the next page.
    void ToCsvKind(kvtest::TAnswers &AAnswers, const QString &AFile, const char *AKind) const
    {
        ToLocalSource(AAnswers, AFile);
        ASSERT_TRUE(Next()) << W.LastMessage().toStdString();
        ASSERT_EQ(Page(), TfKalvoraAddDataWizard::wpSourceSettings);
        ASSERT_TRUE(Next()) << W.LastMessage().toStdString();
        ASSERT_EQ(Page(), TfKalvoraAddDataWizard::wpSourceCSV);
        Click(AKind);
        ASSERT_TRUE(Next()) << W.LastMessage().toStdString() << AAnswers.Texts.join('\n').toStdString();
    }
    // Names the object on Finish and presses Finish; a failure tells the
    // page's message and the questions asked.
    ::testing::AssertionResult FinishAs(const QString &AName, const kvtest::TAnswers &AAnswers) const
    {
        if (Page() != TfKalvoraAddDataWizard::wpFinish)
            return ::testing::AssertionFailure() << "not on Finish but on " << Title().toStdString();
        Type("leObjectName", AName);
        if (!W.FinishClick())
            return ::testing::AssertionFailure()
                   << W.LastMessage().toStdString() << " | " << AAnswers.Texts.join('\n').toStdString();
        return ::testing::AssertionSuccess();
    }
    bool FinishEnabled() const { return W.Wizard()->FinishButton()->isEnabled(); }
};

} // namespace wizardtest
