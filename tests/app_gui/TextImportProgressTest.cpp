// A text file of points added through the main window's Add Data wizard is
// converted into a database by importing its rows: above 250 lines the
// program's progress window shows "Importing file" with the import's file and
// its line count, advances every 5,000 lines and is hidden when the import
// ends; smaller files import without it. The converted table holds every row,
// as sqlite3 counts them.
#include "AppFixture.h"

#include "kvAddDataWizard.h"
#include "kvDatasetManager.h"
#include "kvDatasetTabular.h"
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
#include "qmTypes.h"

#include "TestUtils.h"

#include <QAbstractButton>
#include <QCheckBox>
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
        main = StartWithNewProject(true);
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
    // blanks between values, a decimal point, line records among the data
    // lines when asked), points of E, N and H, Finish.
    QString AddPoints(const QString &AFile, const QString &AName, bool ALineRecords = false)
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
            QTimer::singleShot(0, [ALineRecords] {
                for (QWidget *top : QApplication::topLevelWidgets())
                    if (auto *f = dynamic_cast<TfrmASCIISourceSettingsForm *>(top); f && f->isVisible()) {
                        f->Frame()->seColNamesLine->setValue(1);
                        f->Frame()->rbSpace->setChecked(true);
                        f->Frame()->rbDot->setChecked(true);
                        f->Frame()->chLineIntersperced->setChecked(ALineRecords);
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

// A text file of 250 columns with line records among its lines: with the
// line column it is one column more than a table of the conversion holds, so
// it lies in two part tables joined by their row number. Each line is one
// point, in the file's order, whether the points read every column or only
// their own.
TEST_F(TextImportProgress, AFileWiderThanOneTableGivesEachLineOnce)
{
    QByteArray text = "E N H";
    for (int c = 4; c <= 250; ++c)
        text += " C" + QByteArray::number(c);
    text += '\n';
    const int lines = 4;
    for (int i = 0; i < lines; ++i) {
        if (i % 2 == 0)
            text += "Line " + QByteArray::number(10 + i) + '\n';
        text += QByteArray::number(500000 + i * 100) + ' ' + QByteArray::number(6100000 + i * 50) + ' '
                + QByteArray::number(i) + ".5";
        for (int c = 4; c <= 250; ++c)
            text += ' ' + QByteArray::number(i * 1000 + c);
        text += '\n';
    }
    const QString file = tmp.filePath(QStringLiteral("wide.xyz"));
    kvtest::writeFile(file, text);
    const QString failure = AddPoints(file, QStringLiteral("Wide survey"), true);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString() << " | " << asked.join('|').toStdString();
    TekKvSourceASCII *source = nullptr;
    for (int i = 0; i < KalvoraSourceManager()->Count(); ++i)
        if (auto *s = dynamic_cast<TekKvSourceASCII *>(KalvoraSourceManager()->Items(i)); s && s->Source() == file)
            source = s;
    ASSERT_NE(source, nullptr);
    ASSERT_FALSE(source->SelectAllFieldsAllowed()) << source->TableName().toStdString();
    TekKvXYZPoints *points = nullptr;
    for (TekKvXYZPoints *p : TekKalvoraManager::GetKvObjectsOf<TekKvXYZPoints>())
        if (p->DisplayName() == QLatin1String("Wide survey"))
            points = p;
    ASSERT_NE(points, nullptr);
    ASSERT_EQ(points->PointCount(), lines);
    auto *dataset = dynamic_cast<TekKvDatasetTabular *>(KalvoraDatasetManager()->GetDataset(points->DatasetName()));
    ASSERT_NE(dataset, nullptr);
    for (const QString &fields : {QStringLiteral("*"), QString()}) {
        SCOPED_TRACE(fields.toStdString());
        dataset->Fields = fields;
        const std::unique_ptr<TqmCoords> coords = dataset->GetData_Points();
        ASSERT_NE(coords, nullptr);
        ASSERT_EQ(coords->Count(), lines);
        for (int i = 0; i < lines; ++i) {
            EXPECT_DOUBLE_EQ(coords->GetItem(i)->Easting(), 500000 + i * 100);
            EXPECT_DOUBLE_EQ(coords->GetItem(i)->Northing(), 6100000 + i * 50);
            EXPECT_DOUBLE_EQ(coords->GetItem(i)->Elevation(), i + 0.5);
        }
    }
}
