#pragma once
// A small well database in the Jupiter schema, made with the sqlite3 program
// (independent of our code), and read back with it.
#include "TestUtils.h"

#include <QDir>
#include <QFile>
#include <QString>

namespace mardoctest {

inline const char *kJupiterSchema = R"SQL(
CREATE TABLE BOREHOLE (BOREHOLENO TEXT PRIMARY KEY, XUTM REAL, YUTM REAL, ELEVATION REAL, TOTALDESCR TEXT);
CREATE TABLE LITHSAMP (BOREHOLENO TEXT NOT NULL REFERENCES BOREHOLE(BOREHOLENO), SAMPLENO INTEGER NOT NULL,
  TOP REAL CHECK (TOP >= 0), BOTTOM REAL CHECK (BOTTOM >= 0), ROCKSYMBOL TEXT, PRIMARY KEY (BOREHOLENO, SAMPLENO));
CREATE TABLE SCREEN (BOREHOLENO TEXT NOT NULL, SCREENNO INTEGER NOT NULL, TOP REAL, BOTTOM REAL, INTAKENO INTEGER,
  PRIMARY KEY (BOREHOLENO, SCREENNO));
CREATE TABLE WATLEVEL (BOREHOLENO TEXT NOT NULL, INTAKENO INTEGER NOT NULL, WATLEVELNO INTEGER NOT NULL,
  TIMEOFMEAS TEXT, WATLEVMSL REAL, PRIMARY KEY (BOREHOLENO, INTAKENO, WATLEVELNO));
INSERT INTO BOREHOLE VALUES ('201. 1234', 500.5, 601.5, 42.0, 'Test well');
INSERT INTO BOREHOLE VALUES ('201. 2000', 1000.0, 2000.0, 30.0, 'Second');
INSERT INTO BOREHOLE VALUES ('O''Brien 1', 10, 20, 5, 'Apostrophe');
INSERT INTO LITHSAMP VALUES ('201. 1234', 1, 0, 2, 'ml');
INSERT INTO LITHSAMP VALUES ('201. 1234', 2, 3, 5, 'ds');
INSERT INTO LITHSAMP VALUES ('201. 1234', 3, 5, 9.5, 'gl');
INSERT INTO LITHSAMP VALUES ('201. 2000', 1, 0, 3, 'ml');
INSERT INTO LITHSAMP VALUES ('201. 2000', 2, 2, 5, 'ds');
INSERT INTO SCREEN VALUES ('201. 1234', 1, 10, 12, 1);
INSERT INTO SCREEN VALUES ('201. 1234', 2, 15, 18, 2);
INSERT INTO WATLEVEL VALUES ('201. 1234', 1, 1, '2020-01-01 10:00:00', 40.0);
INSERT INTO WATLEVEL VALUES ('201. 1234', 1, 2, '2021-05-01 10:00:00', 38.5);
INSERT INTO WATLEVEL VALUES ('201. 1234', 2, 1, '2021-05-01 10:00:00', 37.0);
)SQL";

// Runs SQL through the sqlite3 program; its output (one row per line, '|' between fields).
inline QString Sqlite3(const QString &ADb, const QString &ASql)
{
    QString out;
    const int rc = kvtest::runProgram(QStringLiteral("sqlite3"), {ADb, ASql}, &out);
    if (rc != 0)
        return QStringLiteral("<sqlite3 failed: ") + out + u'>';
    return out.trimmed();
}

inline QString MakeJupiterDb(const QDir &ADir, const QString &AName = QStringLiteral("jupiter.sqlite"),
                             const QString &AExtraSql = QString())
{
    const QString path = ADir.filePath(AName);
    Sqlite3(path, QString::fromLatin1(kJupiterSchema) + AExtraSql);
    return path;
}

// Stand-ins for the mdbtools programs (nothing here can write an Access file
// to read), first on PATH while the object lives: they log each run and give
// one borehole whose number is the first line of the Access file, and one
// layer of it.
struct FakeMdbTools
{
    QString Log;
    QByteArray OldPath;
    explicit FakeMdbTools(const QDir &ADir)
    {
        ADir.mkpath("fakebin");
        Log = ADir.filePath("fakebin/runs.log");
        const QString tables = "#!/bin/sh\necho \"mdb-tables $*\" >> '" + Log + "'\nprintf 'BOREHOLE\\nLITHSAMP\\n'\n";
        const QString schema = "#!/bin/sh\necho \"mdb-schema $*\" >> '" + Log
                               + "'\ncat <<'EOS'\nCREATE TABLE `BOREHOLE`\n (\n\t`BOREHOLENO`\t\tvarchar,\n"
                                 "\t`XUTM`\t\tdouble,\n\t`YUTM`\t\tdouble,\n\t`ELEVATION`\t\tdouble\n);\n"
                                 "CREATE TABLE `LITHSAMP`\n (\n\t`BOREHOLENO`\t\tvarchar,\n\t`SAMPLENO`\t\tint,\n"
                                 "\t`TOP`\t\tdouble,\n\t`BOTTOM`\t\tdouble,\n\t`ROCKSYMBOL`\t\tvarchar\n);\nEOS\n";
        const QString exporter = "#!/bin/sh\necho \"mdb-export $*\" >> '" + Log
                                 + "'\n"
                                   "eval last=\\${$#}\n"
                                   "n=$(($# - 1)); eval file=\\${$n}\n"
                                   "no=$(head -n 1 \"$file\")\n"
                                   "if [ \"$last\" = BOREHOLE ]; then\n"
                                   "  echo \"INSERT INTO \\`BOREHOLE\\` VALUES ('$no',500.5,601.5,42);\"\n"
                                   "else\n"
                                   "  echo \"INSERT INTO \\`LITHSAMP\\` VALUES ('$no',1,0,2,'ml');\"\n"
                                   "fi\n";
        for (const auto &[name, text] :
             {std::pair{"mdb-tables", tables}, std::pair{"mdb-schema", schema}, std::pair{"mdb-export", exporter}}) {
            const QString p = ADir.filePath(QStringLiteral("fakebin/") + name);
            kvtest::writeFile(p, text.toUtf8());
            QFile::setPermissions(p, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        OldPath = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(ADir.filePath("fakebin")) + ':' + OldPath);
    }
    ~FakeMdbTools() { qputenv("PATH", OldPath); }
    // How often the tables were exported (imports made).
    int Imports() const
    {
        return int(QString::fromUtf8(kvtest::readFile(Log)).count(QStringLiteral("mdb-export"))) / 2;
    }
};

} // namespace mardoctest
