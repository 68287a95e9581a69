// A text file of points added through the main window's Add Data wizard is
// converted into a database by importing its rows: above 250 lines the
// program's progress window shows "Importing file" with the import's file and
// its line count, advances every 5,000 lines and is hidden when the import
// ends; smaller files import without it. The converted table holds every row,
// as sqlite3 counts them.
#include "AppFixture.h"

#include "kvAddDataWizard.h"
#include "kvASCIISourceSettingsForm.h"
#include "kvDatasetsInProgram.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvMainForm.h"
#include "kvSourceASCII.h"
#include "kvSourcesInProgram.h"
#include "kvWelcome.h"
#include "kvWizardControl.h"
#include "kvXYZPoints.h"

#include "TestUtils.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>

namespace {

// What the program's progress window shows while it is on screen: its task
// and its counter, each change once ("task | counter").
class TProgressWindowWatch : public QObject
{
public:
    TProgressWindowWatch() { qApp->installEventFilter(this); }
    ~TProgressWindowWatch() override { qApp->removeEventFilter(this); }
    QStringList Seen;
    // The entries of a task that begins with APrefix.
    QStringList Of(const QString &APrefix) const
    {
        QStringList r;
        for (const QString &s : Seen)
            if (s.startsWith(APrefix))
                r << s;
        return r;
    }

protected:
    bool eventFilter(QObject *AObject, QEvent *AEvent) override
    {
        if (AEvent->type() != QEvent::Show || AObject->objectName() != QLatin1String("fProgress"))
            return false;
        auto *bar = AObject->findChild<QStatusBar *>(QStringLiteral("StatusBar"));
        QPointer<QLabel> label = AObject->findChild<QLabel *>(QStringLiteral("lProgress"));
        if (!bar || !label || FWatched.contains(bar))
            return false;
        FWatched.insert(bar);
        connect(bar, &QStatusBar::messageChanged, this, [this, label](const QString &AText) {
            if (AText.isEmpty() || !label)
                return;
            const QString entry = label->text() + QStringLiteral(" | ") + AText;
            if (Seen.isEmpty() || Seen.last() != entry)
                Seen << entry;
        });
        return false;
    }

private:
    QSet<QObject *> FWatched;
};

bool ProgressWindowVisible()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("fProgress") && w->isVisible())
            return true;
    return false;
}

class TextImportProgress : public AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        InstallDatasetsInProgram();
        InstallSourcesInProgram();
        onDialog = [](QDialog &d) {
            if (auto *w = qobject_cast<TfWelcome *>(&d)) {
                w->FillProjectList();
                w->rbNewProjectWizard->setChecked(true);
                w->rbNewProjectWizardClick();
                return w->AcceptChoice() ? int(QDialog::Accepted) : int(QDialog::Rejected);
            }
            return int(QDialog::Rejected);
        };
        main = std::make_unique<TfMain>();
        main->LoadTimerTimer();
        pump();
        ProjectSettings()->SceneExtent() = TqmExtent(500000, 520000, 6100000, 6120000);
    }
    void TearDown() override
    {
        main.reset();
        RemoveSourcesFromProgram();
        RemoveDatasetsFromProgram();
        AppFixture::TearDown();
    }
    // A header line and ALines points, blank-separated, all in the extent.
    QString WritePoints(int ALines)
    {
        QByteArray text = "E N H\n";
        for (int i = 0; i < ALines; ++i)
            text += QByteArray::number(500000 + (i % 1000) * 10) + ' ' + QByteArray::number(6100000 + (i / 1000) * 10)
                    + ' ' + QByteArray::number(i % 97) + ".5\n";
        const QString file = tmp.filePath(QStringLiteral("survey%1.xyz").arg(ALines));
        kvtest::writeFile(file, text);
        return file;
    }
    // Add Data on the "Data" group: the file, its settings (names in line 1,
    // blanks between values, a decimal point), points of E, N and H, Finish.
    QString AddPoints(const QString &AFile, const QString &AName)
    {
        QString failure;
        onDialog = [&](QDialog &d) {
            auto *w = dynamic_cast<TfKalvoraAddDataWizard *>(&d);
            if (!w)
                return int(QDialog::Rejected);
            w->NextClick();
            w->NextClick();
            w->SourceFilesChosen({AFile});
            if (!w->NextClick() || w->Wizard()->ActivePage() != TfKalvoraAddDataWizard::wpSourceSettings) {
                failure = QStringLiteral("no source settings page: ") + w->LastMessage();
                return int(QDialog::Rejected);
            }
            QTimer::singleShot(0, [] {
                for (QWidget *top : QApplication::topLevelWidgets())
                    if (auto *f = dynamic_cast<TfrmASCIISourceSettingsForm *>(top); f && f->isVisible()) {
                        f->Frame()->seColNamesLine->setValue(1);
                        f->Frame()->rbSpace->setChecked(true);
                        f->Frame()->rbDot->setChecked(true);
                        f->OKButton()->click();
                    }
            });
            w->findChild<QAbstractButton *>(QStringLiteral("bSourceSettings"))->click();
            if (!w->NextClick()) {
                failure = QStringLiteral("the settings page refused: ") + w->LastMessage();
                return int(QDialog::Rejected);
            }
            w->findChild<QAbstractButton *>(QStringLiteral("rbASCIIKind0"))->click();
            w->NextClick();
            for (const auto &[box, column] : {std::pair{"cbX", "E"}, std::pair{"cbY", "N"}, std::pair{"cbZ", "H"}}) {
                auto *c = w->findChild<QComboBox *>(QString::fromLatin1(box));
                for (int i = 0; c && i < c->count(); ++i)
                    if (c->itemText(i).startsWith(QLatin1String(column)))
                        c->setCurrentIndex(i);
            }
            if (!w->NextClick() || w->Wizard()->ActivePage() != TfKalvoraAddDataWizard::wpFinish) {
                failure = QStringLiteral("not on Finish: ") + w->LastMessage();
                return int(QDialog::Rejected);
            }
            w->findChild<QLineEdit *>(QStringLiteral("leObjectName"))->setText(AName);
            if (!w->FinishClick()) {
                failure = QStringLiteral("Finish refused: ") + w->LastMessage();
                return int(QDialog::Rejected);
            }
            return int(QDialog::Accepted);
        };
        main->Action(QStringLiteral("aKvObjectsAddDataWizard"))->trigger();
        onDialog = nullptr;
        return failure;
    }
    std::unique_ptr<TfMain> main;
};

} // namespace

TEST_F(TextImportProgress, LargeFilesShowTheImportOfTheirLinesAndSmallOnesDoNot)
{
    const struct
    {
        int Lines;
        // The counters the window shows for the import, in order (none: not shown).
        QStringList Counters;
    } cases[] = {
        {1000, {QStringLiteral("0 of 1001")}},
        {12000, {QStringLiteral("0 of 12001"), QStringLiteral("5000 of 12001"), QStringLiteral("10000 of 12001")}},
        {249, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Lines);
        const QString file = WritePoints(c.Lines);
        const QString name = QStringLiteral("Survey %1").arg(c.Lines);
        TProgressWindowWatch watch;
        const QString failure = AddPoints(file, name);
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString() << " | " << asked.join('|').toStdString();
        QStringList counters;
        for (const QString &entry : watch.Of(QStringLiteral("Importing file "))) {
            const QString task = entry.section(QStringLiteral(" | "), 0, 0);
            EXPECT_TRUE(task.endsWith(QStringLiteral("tmp1.csv"))) << task.toStdString();
            counters << entry.section(QStringLiteral(" | "), 1);
        }
        EXPECT_EQ(counters, c.Counters) << watch.Seen.join('\n').toStdString();
        EXPECT_FALSE(ProgressWindowVisible()) << "the progress window is hidden after the import";

        // Every line is a point of the object and a row of the converted table.
        TekKvXYZPoints *points = nullptr;
        for (TekKvXYZPoints *p : TekKalvoraManager::GetKvObjectsOf<TekKvXYZPoints>())
            if (p->DisplayName() == name)
                points = p;
        ASSERT_NE(points, nullptr);
        EXPECT_EQ(points->PointCount(), c.Lines);
        TekKvSourceASCII *source = nullptr;
        for (int i = 0; i < KalvoraSourceManager()->Count(); ++i)
            if (auto *s = dynamic_cast<TekKvSourceASCII *>(KalvoraSourceManager()->Items(i)); s && s->Source() == file)
                source = s;
        ASSERT_NE(source, nullptr);
        QString out;
        ASSERT_EQ(kvtest::runProgram(QStringLiteral("sqlite3"),
                                     {source->DatabaseFileName(), QStringLiteral("SELECT COUNT(*) FROM Table1;")},
                                     &out),
                  0)
            << out.toStdString();
        EXPECT_EQ(out.trimmed(), QString::number(c.Lines));
    }
}
