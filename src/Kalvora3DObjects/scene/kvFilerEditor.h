#pragma once
// State of the project filer that the scene objects consult while a project
// container is read: whether a load is under way and the container version
// being read.

class TfKalvoraFilerEditor
{
public:
    // Version of the current project container format.
    static constexpr int KvMODVersionWrite = 10;

    bool IsLoading() const { return FIsLoading; }
    void SetIsLoading(bool Value) { FIsLoading = Value; }
    // Version of the container just read; the current version while none was read.
    int KvMODVersionRead() const { return FKvMODVersionRead; }
    void SetKvMODVersionRead(int Value) { FKvMODVersionRead = Value; }

private:
    bool FIsLoading = false;
    int FKvMODVersionRead = KvMODVersionWrite;
};

// The program's project filer.
TfKalvoraFilerEditor *KalvoraFilerEditor();
