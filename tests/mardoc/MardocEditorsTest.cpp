// Two well editor windows on one database, as two users at their machines:
// both change the same field of the same row; the first save is written, the
// second is refused with a message that names the row and offers to read the
// rows again, and the first user's value stays. The same on the test run's
// PostgreSQL and Firebird servers and on an SQLite file, for the borehole
// table (a primary key) and the layer table (none, as in the Jupiter
// database); the database is read back with its own command-line tool.
#include "MardocFixture.h"
#include "ekMardocMain.h"
#include "kvTestServers.h"
#include "kvUserQuestion.h"

#include <QPushButton>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

using namespace mardoc;

namespace {

struct EditorsAnswers
{
    QStringList Texts;
    std::vector<TMsgDlgButtons> Buttons;
    TModalResult Answer = TModalResult::mrNo;
    TMessageDlgHandler Old;
    EditorsAnswers()
    {
        Old = SetMessageDlgHandler([this](const QString &t, TMsgDlgType, TMsgDlgButtons b) {
            Texts << t;
            Buttons.push_back(b);
            return Answer;
        });
    }
    ~EditorsAnswers() { SetMessageDlgHandler(Old); }
};

// Without primary key in LITHSAMP, and with single-precision numbers where
// the engine has them (a layer's 0.3 is no double).
const char *kEditorsTables = R"SQL(
CREATE TABLE BOREHOLE (BOREHOLENO %1 NOT NULL PRIMARY KEY, XUTM %2, YUTM %2, ELEVATION %2, TOTALDESCR %3);
CREATE TABLE LITHSAMP (BOREHOLENO %1 NOT NULL, SAMPLENO INTEGER NOT NULL, %4 %2, BOTTOM %2, ROCKSYMBOL %3);
CREATE TABLE SCREEN (BOREHOLENO %1 NOT NULL, SCREENNO INTEGER NOT NULL, %4 %2, BOTTOM %2, INTAKENO INTEGER);
CREATE TABLE WATLEVEL (BOREHOLENO %1 NOT NULL, INTAKENO INTEGER NOT NULL, WATLEVELNO INTEGER NOT NULL,
  TIMEOFMEAS %3, WATLEVMSL %2);
INSERT INTO BOREHOLE VALUES ('201. 1234', 500.5, 601.5, 42.0, 'Test well');
INSERT INTO BOREHOLE VALUES ('201. 2000', 1000.0, 2000.0, 30.0, 'Second');
INSERT INTO LITHSAMP VALUES ('201. 1234', 1, 0.3, 2.7, 'ml');
INSERT INTO LITHSAMP VALUES ('201. 1234', 2, 2.7, 5.1, 'ds');
INSERT INTO LITHSAMP VALUES ('201. 1234', 3, 5.1, 9.5, 'gl');
)SQL";

QString EditorsTables(const QString &AText, const QString &AReal, const QString &AString, const QString &ATop)
{
    return QString::fromLatin1(kEditorsTables).arg(AText, AReal, AString, ATop);
}

// One engine: the address the editor opens and a query through the engine's own tool.
struct TEngine
{
    QString Address;
    std::function<QString(const QString &)> Query;
    QString Error;
};

TEngine PostgresEngine()
{
    TEngine e;
    if (!kvtest::haveProgram("psql")) {
        e.Error = "psql is not installed";
        return e;
    }
    const kvtest::DbServer &pg = kvtest::postgresServer();
    if (!pg.Ok) {
        e.Error = "no PostgreSQL server: " + pg.Error;
        return e;
    }
    const QString db = kvtest::createPostgresDatabase(QStringLiteral("mardoc_editors"), &e.Error);
    if (db.isEmpty())
        return e;
    e.Query = [pg, db](const QString &ASql) {
        QString out;
        if (kvtest::runProgram("psql",
                               {"-h", pg.Host, "-p", QString::number(pg.Port), "-U", pg.User, "-d", db, "-v",
                                "ON_ERROR_STOP=1", "-q", "-t", "-A", "-c", ASql},
                               &out)
            != 0)
            return "psql failed: " + out;
        return out.trimmed();
    };
    // (The database of an earlier run by hand is made anew.)
    const QString made = e.Query("DROP TABLE IF EXISTS LITHSAMP, SCREEN, WATLEVEL, BOREHOLE;"
                                 + EditorsTables("TEXT", "REAL", "TEXT", "TOP"));
    if (made.contains("failed"))
        e.Error = made;
    e.Address = QStringLiteral("postgresql://%1@%2:%3/%4").arg(pg.User, pg.Host).arg(pg.Port).arg(db);
    return e;
}

TEngine FirebirdEngine(const QString &AFolder)
{
    TEngine e;
    if (!kvtest::haveProgram("isql-fb")) {
        e.Error = "isql-fb is not installed";
        return e;
    }
    const kvtest::DbServer &fb = kvtest::firebirdServer();
    if (!fb.Ok) {
        e.Error = "no Firebird server: " + fb.Error;
        return e;
    }
    const QString path = kvtest::createFirebirdDatabase(QStringLiteral("mardoc_editors"), &e.Error);
    if (path.isEmpty())
        return e;
    e.Query = [fb, path, AFolder](const QString &ASql) {
        const QString script = AFolder + "/isql.sql";
        kvtest::writeFile(script, QStringLiteral("CONNECT '%1/%2:%3' USER '%4' PASSWORD '%5';\nSET HEADING OFF;\n%6\n"
                                                 "COMMIT;\n")
                                      .arg(fb.Host)
                                      .arg(fb.Port)
                                      .arg(path, fb.User, fb.Password, ASql)
                                      .toUtf8());
        QString out;
        kvtest::runProgram("isql-fb", {"-q", "-i", script}, &out);
        return out.simplified();
    };
    const QString made = e.Query(EditorsTables("VARCHAR(40)", "FLOAT", "VARCHAR(80)", "\"TOP\""));
    if (made.contains("error", Qt::CaseInsensitive) || made.contains("failed", Qt::CaseInsensitive))
        e.Error = made;
    QUrl url;
    url.setScheme("firebird");
    url.setUserName(fb.User);
    url.setPassword(fb.Password);
    url.setHost(fb.Host);
    url.setPort(fb.Port);
    url.setPath(path);
    e.Address = url.toString();
    return e;
}

TEngine SqliteEngine(const QString &AFolder)
{
    TEngine e;
    if (!kvtest::haveProgram("sqlite3")) {
        e.Error = "sqlite3 is not installed";
        return e;
    }
    e.Address = AFolder + "/wells.sqlite";
    e.Query = [db = e.Address](const QString &ASql) { return mardoctest::Sqlite3(db, ASql).simplified(); };
    const QString made = e.Query(EditorsTables("TEXT", "REAL", "TEXT", "TOP"));
    if (made.contains("failed"))
        e.Error = made;
    return e;
}

int RowOf(QSqlTableModel *AModel, const QString &AField, const QVariant &AValue)
{
    const int c = AModel->fieldIndex(AField);
    for (int r = 0; r < AModel->rowCount(); ++r)
        if (AModel->data(AModel->index(r, c)).toString() == AValue.toString())
            return r;
    return -1;
}

// The window on the borehole, its layers on the first page.
void EditorOnBorehole(TfMain &AWindow, const QString &AAddress, const QString &ANo)
{
    AWindow.OpenDatabase(AAddress);
    QSqlTableModel *m = AWindow.DatasetBorehole();
    ASSERT_NE(m, nullptr);
    const int r = RowOf(m, "BOREHOLENO", ANo);
    ASSERT_GE(r, 0);
    AWindow.WellsGrid()->setCurrentIndex(m->index(r, 0));
    AWindow.UpdatePlot();
    ASSERT_EQ(AWindow.TablesPages()->currentIndex(), 0);
    ASSERT_NE(AWindow.DatasetTables(), nullptr);
}

class MardocEditors : public ::testing::TestWithParam<const char *>
{
protected:
    TEngine Engine()
    {
        const QString name = QString::fromLatin1(GetParam());
        if (name == "PostgreSQL")
            return PostgresEngine();
        if (name == "Firebird")
            return FirebirdEngine(tmp.path());
        return SqliteEngine(tmp.path());
    }
    QTemporaryDir tmp;
};

} // namespace

TEST_P(MardocEditors, TheSecondSaveOfARowChangedSinceItWasReadIsRefused)
{
    const TEngine e = Engine();
    if (!e.Error.isEmpty())
        GTEST_SKIP() << e.Error.toStdString();
    EditorsAnswers answers;
    TfMain first, second;
    EditorOnBorehole(first, e.Address, "201. 1234");
    EditorOnBorehole(second, e.Address, "201. 1234");
    ASSERT_TRUE(answers.Texts.isEmpty()) << answers.Texts.join('\n').toStdString();

    struct TCase
    {
        const char *Table, *Field;
        const char *KeyField, *KeyValue;
        const char *RowName;
        const char *Check; // the field as the engine's tool reads it
        TModalResult Answer;
    } cases[] = {
        {"BOREHOLE", "TOTALDESCR", "BOREHOLENO", "201. 1234", "BOREHOLENO 201. 1234",
         "SELECT TOTALDESCR FROM BOREHOLE WHERE BOREHOLENO = '201. 1234';", TModalResult::mrNo},
        {"LITHSAMP", "ROCKSYMBOL", "SAMPLENO", "2", "BOREHOLENO 201. 1234, SAMPLENO 2",
         "SELECT ROCKSYMBOL FROM LITHSAMP WHERE BOREHOLENO = '201. 1234' AND SAMPLENO = 2;", TModalResult::mrYes},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Table);
        const bool wells = QString::fromLatin1(c.Table) == "BOREHOLE";
        const auto model = [wells](TfMain &AWindow) {
            return wells ? AWindow.DatasetBorehole() : AWindow.DatasetTables();
        };
        const auto post = [wells](TfMain &AWindow) {
            (wells ? AWindow.WellsNavigator() : AWindow.TablesNavigator(0)).Post->click();
        };
        // Both read the row, then both change the same field.
        for (TfMain *w : {&first, &second}) {
            QSqlTableModel *m = model(*w);
            const int r = RowOf(m, c.KeyField, c.KeyValue);
            ASSERT_GE(r, 0);
            ASSERT_TRUE(m->setData(m->index(r, m->fieldIndex(c.Field)),
                                   w == &first ? QStringLiteral("by first") : QStringLiteral("by second")));
        }
        answers.Texts.clear();
        answers.Buttons.clear();
        post(first);
        EXPECT_TRUE(answers.Texts.isEmpty()) << answers.Texts.join('\n').toStdString();
        EXPECT_FALSE(first.HasPendingEdits());
        EXPECT_EQ(e.Query(c.Check), "by first");

        answers.Answer = c.Answer;
        post(second);
        ASSERT_EQ(answers.Texts.size(), 1);
        const QString &text = answers.Texts[0];
        EXPECT_TRUE(text.startsWith("The change was refused; nothing was written.")) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("The row %1 of %2 was changed or deleted by another user since it "
                                                 "was read.")
                                      .arg(QLatin1String(c.RowName), QLatin1String(c.Table))))
            << text.toStdString();
        EXPECT_TRUE(text.contains("Read the rows again?")) << text.toStdString();
        EXPECT_EQ(answers.Buttons[0], TMsgDlgButtons({TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}));
        EXPECT_EQ(e.Query(c.Check), "by first") << "the first user's change stays";
        QSqlTableModel *m = model(second);
        const int r = RowOf(m, c.KeyField, c.KeyValue);
        ASSERT_GE(r, 0);
        const QString shown = m->data(m->index(r, m->fieldIndex(c.Field))).toString();
        if (c.Answer == TModalResult::mrYes) {
            // Read again: the first user's value, nothing pending.
            EXPECT_EQ(shown, "by first");
            EXPECT_FALSE(second.HasPendingEdits());
        } else {
            // Kept: the second user's edit is still there to compare or cancel.
            EXPECT_EQ(shown, "by second");
            EXPECT_TRUE(second.HasPendingEdits());
            second.WellsNavigator().Cancel->click();
            EXPECT_FALSE(second.HasPendingEdits());
        }
    }

    // A row read again is written; so is a layer whose depths the engine
    // keeps in single precision (found by its other fields, compared as read).
    answers.Texts.clear();
    QSqlTableModel *layers = second.DatasetTables();
    const int r = RowOf(layers, "SAMPLENO", 1);
    ASSERT_GE(r, 0);
    ASSERT_TRUE(layers->setData(layers->index(r, layers->fieldIndex("ROCKSYMBOL")), "ks"));
    second.TablesNavigator(0).Post->click();
    EXPECT_TRUE(answers.Texts.isEmpty()) << answers.Texts.join('\n').toStdString();
    EXPECT_EQ(e.Query("SELECT ROCKSYMBOL FROM LITHSAMP WHERE BOREHOLENO = '201. 1234' AND SAMPLENO = 1;"), "ks");
    EXPECT_EQ(e.Query("SELECT COUNT(*) FROM LITHSAMP;"), "3");
}

// A row another user deleted since it was read: the save changes no row and
// is refused, never reported done.
TEST_P(MardocEditors, ASaveOfARowDeletedSinceItWasReadIsRefused)
{
    const TEngine e = Engine();
    if (!e.Error.isEmpty())
        GTEST_SKIP() << e.Error.toStdString();
    EditorsAnswers answers;
    TfMain w;
    EditorOnBorehole(w, e.Address, "201. 1234");
    QSqlTableModel *layers = w.DatasetTables();
    const int r = RowOf(layers, "SAMPLENO", 3);
    ASSERT_GE(r, 0);
    ASSERT_TRUE(layers->setData(layers->index(r, layers->fieldIndex("ROCKSYMBOL")), "sl"));
    e.Query("DELETE FROM LITHSAMP WHERE BOREHOLENO = '201. 1234' AND SAMPLENO = 3;");
    ASSERT_EQ(e.Query("SELECT COUNT(*) FROM LITHSAMP;"), "2");
    answers.Texts.clear();
    w.TablesNavigator(0).Post->click();
    ASSERT_EQ(answers.Texts.size(), 1);
    EXPECT_TRUE(answers.Texts[0].contains("The row BOREHOLENO 201. 1234, SAMPLENO 3 of LITHSAMP was changed or "
                                          "deleted by another user"))
        << answers.Texts[0].toStdString();
    EXPECT_EQ(e.Query("SELECT COUNT(*) FROM LITHSAMP;"), "2") << "nothing was written";
    EXPECT_TRUE(w.HasPendingEdits());
}

INSTANTIATE_TEST_SUITE_P(Engines, MardocEditors, ::testing::Values("PostgreSQL", "Firebird", "SQLite"),
                         [](const ::testing::TestParamInfo<const char *> &AInfo) { return std::string(AInfo.param); });
