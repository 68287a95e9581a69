#pragma once
// The edit dialogs of the sources: one modal dialog per source class. A
// dialog is handed its source (and, where it offers subtypes, the subtypes
// the caller allows), writes into the source only when OK is pressed and
// closes with Accepted; closing it any other way leaves the source as it was.
// None has a Cancel button: Escape or the window's close box cancel.
#include "kvSource.h"

#include <QDialog>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TekKvSourceAccess;
class TekKvSourceCSV;
class TekKvSourceDBX;
class TekKvSourceFirebird;
class TekKvSourceMSSQL;
class TekKvSourceODBC;
class TekKvSourceOracle;
class TekKvSourceDFS;
class TekKvSourcePFS;
class TekKvSourceFileSegy;

// A dialog that keeps its placement in the program's settings.
class TfKvSourceDialog : public QDialog
{
    Q_OBJECT
public:
    TfKvSourceDialog(const QString &AFormName, const QString &ACaption, QWidget *parent);
    ~TfKvSourceDialog() override;
};

// A group of choices, each with the subtype it stands for.
struct TKvSubTypeChoices
{
    QGroupBox *Group = nullptr;
    std::vector<std::pair<QRadioButton *, TekKvSourceSubType>> Items;

    // Checks the choice of the subtype; another subtype checks the first.
    void Check(TekKvSourceSubType ASubType) const;
    // Enables only the choices whose subtype the set holds.
    void Enable(const TekKvSourceSubTypeSet &ASet) const;
    // The subtype of the checked choice; AIfNone when none is checked.
    TekKvSourceSubType Checked(TekKvSourceSubType AIfNone) const;
};

// A dialog of a source kept in one file: the file name with its browse
// button, a group of type choices and OK. The subclasses name the texts and
// choices; OK writes the file name and the checked type into the source.
class TfKvFileSourceDialog : public TfKvSourceDialog
{
    Q_OBJECT
public:
    const TekKvSourceSubTypeSet &SourceSubTypeSet() const { return FSubTypes; }
    void SetSourceSubTypeSet(const TekKvSourceSubTypeSet &ASet);
    // Checks the type that the file name's extension names, if any.
    virtual void FileNameChanged(const QString &AFileName);

    QLineEdit *eFileName;
    QPushButton *bBrowse, *bOK;
    TKvSubTypeChoices rgFileType;

public slots:
    void bBrowseClick();
    void bOKClick();

protected:
    struct TTexts
    {
        QString FormName, Caption, Label, BrowseTitle, ChoicesCaption;
        std::vector<std::pair<QString, TekKvSourceSubType>> Choices;
        int ChoiceColumns = 1;
    };
    TfKvFileSourceDialog(const TTexts &ATexts, QWidget *parent);
    // Sets the source and fills the dialog from it.
    void setFileSource(TekKvSource *ASource);
    // The open dialog's name filters.
    virtual QStringList BrowseFilters() const = 0;
    // Writes the checked type into the source.
    virtual void WriteSubType(TekKvSource *ASource) const;

private:
    TekKvSource *FFileSource = nullptr;
    TekKvSourceSubTypeSet FSubTypes = DefaultSourceSubTypeSet();
    QString FBrowseTitle;
};

// "File Source": files told apart by their subtype (grids, images, meshes).
class TfKalvoraSourceFileEditor : public TfKvFileSourceDialog
{
    Q_OBJECT
public:
    explicit TfKalvoraSourceFileEditor(QWidget *parent = nullptr);

    TekKvSourceFile *KvSourceFile() const { return FSource; }
    void SetKvSourceFile(TekKvSourceFile *ASource);

protected:
    QStringList BrowseFilters() const override;

private:
    TekKvSourceFile *FSource = nullptr;
};

// "CSV File": a delimited text file with its delimiter and decimal symbol
// (kept in the schema.ini beside the file).
class TfKalvoraSourceCSVEditor : public TfKvSourceDialog
{
    Q_OBJECT
public:
    explicit TfKalvoraSourceCSVEditor(QWidget *parent = nullptr);

    TekKvSourceCSV *KvSourceCSV() const { return FSource; }
    void SetKvSourceCSV(TekKvSourceCSV *ASource);

    QLineEdit *eFileName, *eDelimiter, *eDecimalSep;
    QPushButton *bBrowse, *bOK;

public slots:
    void bBrowseClick();
    void bOKClick();

private:
    TekKvSourceCSV *FSource = nullptr;
};

// "Access Source": an Access database file and its schema.
class TfKalvoraSourceAccessEditor : public TfKvFileSourceDialog
{
    Q_OBJECT
public:
    explicit TfKalvoraSourceAccessEditor(QWidget *parent = nullptr);

    TekKvSourceAccess *KvSourceAccess() const { return FSource; }
    void SetKvSourceAccess(TekKvSourceAccess *ASource);
    // The choices of the database's schema.
    TKvSubTypeChoices &rgDatabaseType = rgFileType;

protected:
    QStringList BrowseFilters() const override;

private:
    TekKvSourceAccess *FSource = nullptr;
};

// "ODBC Source": one of the ODBC data sources of the user and the machine.
class TfKalvoraSourceODBCEditor : public TfKvSourceDialog
{
    Q_OBJECT
public:
    explicit TfKalvoraSourceODBCEditor(QWidget *parent = nullptr);

    TekKvSourceODBC *KvSourceODBC() const { return FSource; }
    void SetKvSourceODBC(TekKvSourceODBC *ASource);

    QComboBox *cboSources;
    QPushButton *bOK;

public slots:
    void bOKClick();

private:
    TekKvSourceODBC *FSource = nullptr;
};

// The database-server dialogs: host, database, login and schema of a
// Firebird, SQL Server or Oracle source, with a login test that never
// touches the edited source. The password is shown masked.
class TfKalvoraSourceServerEditor : public TfKvSourceDialog
{
    Q_OBJECT
public:
    TekKvSourceDBX *KvSource() const { return FSource; }
    const TekKvSourceSubTypeSet &SourceSubTypeSet() const { return FSubTypes; }
    void SetSourceSubTypeSet(const TekKvSourceSubTypeSet &ASet);

    QLineEdit *eHostName, *eDatabase, *eSchema, *eDecimalSep, *eUserName, *ePassword, *eSource;
    QSpinBox *sePort;
    QPushButton *bBrowseDatabase, *bOK, *bTestLogin;
    TKvSubTypeChoices rgDatabaseType;

    // The "Source:" text the entries give (the source class's form).
    QString SourceStringOfEntries() const;

public slots:
    void bOKClick();
    void bTestLoginClick();
    void bBrowseDatabaseClick();

protected:
    struct TFields
    {
        bool Port = false, Schema = false, DecimalSep = false, BrowseDatabase = false;
    };
    TfKalvoraSourceServerEditor(const QString &AFormName, const QString &ACaption, TFields AFields,
                                std::vector<std::pair<QString, TekKvSourceSubType>> AChoices, QWidget *parent);
    void setSource(TekKvSourceDBX *ASource);
    // A new source of the edited class (for the login test).
    virtual std::unique_ptr<TekKvSourceDBX> NewSource() const = 0;

private:
    void FillControls();
    void EntriesChanged();
    void UpdateBrowseButton();
    // Writes the entries into a source, as OK does.
    void WriteTo(TekKvSourceDBX *ASource) const;

    TFields FFields;
    TekKvSourceDBX *FSource = nullptr;
    TekKvSourceSubTypeSet FSubTypes = DefaultSourceSubTypeSet();
    bool FInitializing = false;
};

class TfKalvoraSourceFirebirdEditor : public TfKalvoraSourceServerEditor
{
    Q_OBJECT
public:
    explicit TfKalvoraSourceFirebirdEditor(QWidget *parent = nullptr);
    void SetKvSource(TekKvSourceFirebird *ASource);

protected:
    std::unique_ptr<TekKvSourceDBX> NewSource() const override;
};

class TfKalvoraSourceMSSQLEditor : public TfKalvoraSourceServerEditor
{
    Q_OBJECT
public:
    explicit TfKalvoraSourceMSSQLEditor(QWidget *parent = nullptr);
    void SetKvSource(TekKvSourceMSSQL *ASource);

protected:
    std::unique_ptr<TekKvSourceDBX> NewSource() const override;
};

class TfKalvoraSourceOracleEditor : public TfKalvoraSourceServerEditor
{
    Q_OBJECT
public:
    explicit TfKalvoraSourceOracleEditor(QWidget *parent = nullptr);
    void SetKvSource(TekKvSourceOracle *ASource);

protected:
    std::unique_ptr<TekKvSourceDBX> NewSource() const override;
};

// "DHI File System Source": a dfs2 or dfs3 grid file.
class TfKalvoraSourceDFSEditor : public TfKvFileSourceDialog
{
    Q_OBJECT
public:
    explicit TfKalvoraSourceDFSEditor(QWidget *parent = nullptr);

    TekKvSourceDFS *KvSourceDFS() const { return FSource; }
    void SetKvSourceDFS(TekKvSourceDFS *ASource);
    // Checks the file type that the file's extension names (.dfs2, .dfs3).
    void FileNameChanged(const QString &AFileName) override;

protected:
    QStringList BrowseFilters() const override;

private:
    TekKvSourceDFS *FSource = nullptr;
};

// "DHI File System Source" of a pfs well file.
class TfKalvoraSourcePFSEditor : public TfKvFileSourceDialog
{
    Q_OBJECT
public:
    explicit TfKalvoraSourcePFSEditor(QWidget *parent = nullptr);

    TekKvSourcePFS *KvSourcePFS() const { return FSource; }
    void SetKvSourcePFS(TekKvSourcePFS *ASource);
    void FileNameChanged(const QString &AFileName) override;

protected:
    QStringList BrowseFilters() const override;
    void WriteSubType(TekKvSource *ASource) const override;

private:
    TekKvSourcePFS *FSource = nullptr;
};

// "Seismic Data File Source": a SEG-Y file with its byte order and the
// trace-header coordinates to use. Filled from the source when it shows; in
// import mode the file cannot be changed.
class TfKalvoraSourceFileSGYEditor : public TfKvSourceDialog
{
    Q_OBJECT
public:
    explicit TfKalvoraSourceFileSGYEditor(QWidget *parent = nullptr);

    TekKvSourceFileSegy *KvSourceFileSegy() const { return FSource; }
    void SetKvSourceFileSegy(TekKvSourceFileSegy *ASource) { FSource = ASource; }

    QLineEdit *eFileName;
    QPushButton *bBrowse, *bOK;
    QRadioButton *rbLittleEndian, *rbBigEndian, *rbGroupXY, *rbSourceXY;

public slots:
    void bBrowseClick();
    void bOKClick();

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    void FillControls();
    TekKvSourceFileSegy *FSource = nullptr;
};

namespace kv::sources {
// Open-dialog filters of the "desc|patterns|..." form as Qt name filters.
QStringList NameFiltersOf(const QString &AFilter);
} // namespace kv::sources
