#pragma once
// The result database of a theme that writes one table of points: the table
// built from the theme's semicolon-separated file in the temporary folder,
// the database kept where the user chooses ("Save Result Database"), and the
// point set on it under the project's groups. A database the project already
// reads is refreshed in place of a new point set.
#include <QString>
#include <QStringList>

class TqmColorScale;
class TekKvXYZPoints;

struct TThemeResultTable
{
    QString Folder;      // the temporary folder
    QString BaseName;    // "<base>.csv" is read, "<base>.sqlite" written
    QString Table;       // the result table
    QStringList Columns; // in file order; the first is the primary key
    QStringList Types;   // " INTEGER", " DOUBLE", " VARCHAR(n)", " DATETIME"
};

// Builds the database from the file (an earlier database of that name is
// replaced) and answers its path. Errors raise.
QString ThemeBuildResultDatabase(const TThemeResultTable &ATable);

struct TThemeResultPoints
{
    QString Table, FieldX, FieldY, FieldZ, FieldID;
    QString Group;      // the point set's group ("Points" when empty)
    QString ColorField; // the point colour comes from this field through the colour scale
    const TqmColorScale *ColorScale = nullptr;
    QString Remark;
};

struct TThemeKeptResult
{
    QString FileName;                 // the saved database; empty when the user cancelled
    bool Existing = false;            // the project read that file already: its objects were refreshed
    TekKvXYZPoints *Points = nullptr; // the new point set (named after the file)
};

// Asks where to keep the temporary database and puts it into the project.
TThemeKeptResult ThemeKeepResultDatabase(const QString &ATempDatabase, const TThemeResultPoints &APoints);
