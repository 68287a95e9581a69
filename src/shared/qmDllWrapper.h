#pragma once
// Base of the wrappers of run-time loaded libraries: loads a library from the
// program folder, binds its entry points by their exported names, tells whether
// it is usable and reports a missing library to the user.
#include <QFunctionPointer>
#include <QString>
#include <QtGlobal>

#include <memory>

class QLibrary;

class TdllWrapper
{
public:
    TdllWrapper();
    virtual ~TdllWrapper();
    TdllWrapper(const TdllWrapper &) = delete;
    TdllWrapper &operator=(const TdllWrapper &) = delete;

    // True while the library is loaded.
    bool OK() const { return FDllHandle != 0; }
    quintptr DllHandle() const { return FDllHandle; }

    QString DllName() const { return FDllName; }
    void SetDllName(const QString &AName) { FDllName = AName; }
    QString ErrorMsgLine1() const { return FErrorMsgLine1; }
    void SetErrorMsgLine1(const QString &AText) { FErrorMsgLine1 = AText; }
    QString ErrorMsgLine2() const { return FErrorMsgLine2; }
    void SetErrorMsgLine2(const QString &AText) { FErrorMsgLine2 = AText; }

    // Loads DllName from the library folder (by its full path, never through the
    // system's search path) and binds the entry points. On failure the handle
    // stays 0 and the two message lines are shown as an error.
    virtual void LoadDll();

    // Folder the libraries are loaded from: the program folder unless a
    // different folder was set (empty text restores the program folder).
    static QString LibraryFolder();
    static void SetLibraryFolder(const QString &AFolder);
    // Full path of the file that stands for a library name such as "ufs.dll"
    // on this platform (libufs.so on Linux).
    static QString LibraryFilePath(const QString &ADllName);
    // Name under which this platform exports an entry point given in its
    // decorated form ("_dfsFileRead@12" is dfsFileRead outside Windows).
    static QByteArray PlatformSymbolName(const char *AExportedName);

protected:
    // Binds the entry points of the loaded library (each lookup on its own).
    virtual void LoadFunctions() = 0;
    // Address of an exported entry point, nullptr when the library lacks it.
    QFunctionPointer GetProcAddress(const char *AExportedName) const;
    // For wrappers whose entry points are built into the program: marks the
    // wrapper usable without a library file.
    void SetBuiltIn();
    void ShowLoadError() const;

private:
    QString FDllName;
    quintptr FDllHandle = 0;
    QString FErrorMsgLine1;
    QString FErrorMsgLine2;
    std::unique_ptr<QLibrary> FLibrary;
};
