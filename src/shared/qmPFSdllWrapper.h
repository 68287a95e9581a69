#pragma once
// Wrapper of the pfs parameter-file entry points. pfs files are plain text
// ("[Section]" ... "EndSect", "Keyword = value, value"), so the entry points are
// served by a reader built into the program; no library file is needed.
#include "qmDllWrapper.h"

extern "C" {
typedef void *(*TpfsLoadFile)(const char *FiNa, int Quiet);
typedef void (*TpfsClose)(void **Hand);
typedef void *(*TpfsTargetByNameNum)(void *Hand, const char *TargName, int TargNo1);
typedef void *(*TpfsSectionByNameNum)(void *Node, const char *SectName, int SectNo1);
typedef void *(*TpfsKeywordByNameNum)(void *Node, const char *KeywName, int KeywNo1);
typedef int (*TpfsGetInt)(void *Node);
typedef void *(*TpfsParamByNum)(void *Node, int ParamNo1);
typedef const char *(*TpfsGetString)(void *Node);
typedef float (*TpfsGetFloat)(void *Node);
}

class TPFSdllWrapper : public TdllWrapper
{
public:
    TPFSdllWrapper();

    // Binds the built-in reader; never fails.
    void LoadDll() override;

    // Handle of the loaded file, nullptr when it cannot be read.
    void *pfsLoadFile(const char *FiNa, bool Quiet);
    void pfsClose(void **Hand);
    void *pfsTargetByNameNum(void *Hand, const char *TargName, int TargNo1);
    void *pfsSectionByNameNum(void *Node, const char *SectName, int SectNo1);
    void *pfsKeywordByNameNum(void *Node, const char *KeywName, int KeywNo1);
    int pfsGetInt(void *Node);
    void *pfsParamByNum(void *Node, int ParamNo1);
    const char *pfsGetString(void *Node);
    float pfsGetFloat(void *Node);

protected:
    void LoadFunctions() override;

private:
    TpfsLoadFile FpfsLoadFile = nullptr;
    TpfsClose FpfsClose = nullptr;
    TpfsTargetByNameNum FpfsTargetByNameNum = nullptr;
    TpfsSectionByNameNum FpfsSectionByNameNum = nullptr;
    TpfsKeywordByNameNum FpfsKeywordByNameNum = nullptr;
    TpfsGetInt FpfsGetInt = nullptr;
    TpfsParamByNum FpfsParamByNum = nullptr;
    TpfsGetString FpfsGetString = nullptr;
    TpfsGetFloat FpfsGetFloat = nullptr;
};
