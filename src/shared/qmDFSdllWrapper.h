/*
 * Declares the codes, signatures and class through which the program reads dfs files. Each typedef
 * fixes the signature of one entry point, a private field of that type holds its address, and a
 * public method of matching shape calls it. The fields start as null, and LoadFunctions fills them
 * while the constructor runs. The void * handles pass straight through: the class neither stores
 * nor frees them, so closing a file is up to the caller.
 */
#pragma once
// Wrapper of the dfs file library (ufs.dll): one function pointer per entry
// point and one guarded method per entry point. A method whose entry point is
// missing does nothing and returns 0, nullptr or 0.0.
#include "qmDllWrapper.h"

#include <vector>

// File type codes of the library; the gaps keep every code at its value.
enum class FileType : int {
    // The codes share the int type of dfsGetFileType, so its answer can be cast to this enum. The
    // 0 returned for a missing entry point then becomes this undefined value.
    F_UNDEFINED_FILE_TYPE = 0,
    F_EQTIME_FIXEDSPACE_ALLITEMS = 1,
    F_EQTIME_TVARSPACE_ALLITEMS = 2,
    // Besides 0 the named codes are the powers of two 1, 2, 4, 8 and 16. The placeholders fill the
    // numbers between them and carry no meaning of their own.
    DummyFileType03 = 3,
    F_NEQTIME_FIXEDSPACE_ALLITEMS = 4,
    DummyFileType05 = 5,
    DummyFileType06 = 6,
    DummyFileType07 = 7,
    F_NEQTIME_FIXEDSPACE_VARITEMS = 8,
    DummyFileType09 = 9,
    DummyFileType10 = 10,
    DummyFileType11 = 11,
    DummyFileType12 = 12,
    DummyFileType13 = 13,
    DummyFileType14 = 14,
    DummyFileType15 = 15,
    F_NEQTIME_TVARSPACE_VARITEMS = 16
};

// Counterpart of the int answered by dfsGetTimeAxisType. A cast from int is valid for numbers
// without an enumerator as well, so a switch over it should keep a default branch.
enum class TimeAxisType : int {
    F_UNDEFINED_TAXIS = 0,
    F_TM_EQ_AXIS = 1,
    F_TM_NEQ_AXIS = 2,
    F_CAL_EQ_AXIS = 3,
    F_CAL_NEQ_AXIS = 4
};

using TArrayOfSingle = std::vector<float>;
using PArrayOfSingle = float *;

// Entry points of the library (plain C calling convention). Texts written to
// out arguments are owned by the library and valid while the file is open.
extern "C" {
// LoadFunctions casts raw addresses to these types, so a wrong parameter list here still compiles
// and only shows as a damaged call at run time. Change a typedef together with its field, its
// method and the call inside that method.
typedef int (*TdfsInitSystem)();
typedef int (*TdfsFileClose)(void *Pdfs, void **fp_rtn);
typedef int (*TdfsFileRead)(const char *PathName, void **Pdfs_rtn, void **fp_rtn);
typedef const char *(*TdfsGetFileTitle)(void *Pdfs);
typedef float (*TdfsGetDeleteValFloat)(void *Pdfs);
typedef int (*TdfsGetNoOfItems)(void *Pdfs);
// Returns a handle instead of a status, hence nullptr and not 0 as the neutral answer of its
// method.
typedef void *(*TdfsItemD)(void *Pdfs, int Item_no);
typedef int (*TdfsGetItemInfo)(void *Item, int *n_item_type_rtn, const char **t_item_type_rtn, const char **Name_rtn,
                               int *n_unit_rtn, const char **t_unit_rtn, int *data_type_rtn);
typedef int (*TdfsGetEqCalendarAxis)(void *Pdfs, const char **start_date_rtn, const char **start_time_rtn,
                                     int *n_eum_unit_rtn, const char **t_eum_unit_rtn, double *tstart_rtn,
                                     double *tstep_rtn, int *tnum_rtn, int *tindex_rtn);
typedef int (*TdfsGetGeoInfoUTMProj)(void *Pdfs, const char **projection_id_rtn, double *lon0_rtn, double *lat0_rtn,
                                     double *orientation_rtn);
typedef int (*TdfsGetFileType)(void *Pdfs);
typedef int (*TdfsGetTimeAxisType)(void *Pdfs);
typedef int (*TdfsGetItemXYSize)(void *Item);
typedef int (*TdfsGetItemXSize)(void *Item);
typedef int (*TdfsGetItemAxisEqD2)(void *Item, int *n_eum_unit_rtn, const char **t_eum_unit_rtn, int *j_rtn, int *k_rtn,
                                   float *x0_rtn, float *y0_rtn, float *dx_rtn, float *dy_rtn);
typedef int (*TdfsGetItemAxisEqD3)(void *Item, int *n_eum_unit_rtn, const char **t_eum_unit_rtn, int *j_rtn, int *k_rtn,
                                   int *l_rtn, float *x0_rtn, float *y0_rtn, float *z0_rtn, float *dx_rtn,
                                   float *dy_rtn, float *dz_rtn);
// The last argument is the capacity of the buffer in values: the library writes
// no more than that and answers a status other than 0 when the record is larger.
typedef int (*TdfsReadItemTimeStep)(void *Pdfs, void *fp, double *time_rtn, float *data, int data_size);
typedef int (*TdfsFindItemDynamic)(void *Pdfs, void *fp, int tstep_no, int item_no);
}

// An object cannot be copied, because the base class deletes copying, and the base destructor
// unloads the library. Function addresses must therefore not be kept beyond the life of the
// wrapper.
class TDFSdllWrapper : public TdllWrapper
{
public:
    // Loads the library at once and reports a failure through the base class before it returns.
    // Construction itself still succeeds then, so test OK() before using the object.
    TDFSdllWrapper();

    // The methods below test their pointer on each call. When it is null they leave the out
    // arguments untouched, so callers should give those a starting value.
    int dfsInitSystem();
    int dfsFileClose(void *Pdfs, void **fp_rtn);
    int dfsFileRead(const char *PathName, void **Pdfs_rtn, void **fp_rtn);
    const char *dfsGetFileTitle(void *Pdfs);
    float dfsGetDeleteValFloat(void *Pdfs);
    int dfsGetNoOfItems(void *Pdfs);
    void *dfsItemD(void *Pdfs, int Item_no);
    int dfsGetItemInfo(void *Item, int *n_item_type_rtn, const char **t_item_type_rtn, const char **Name_rtn,
                       int *n_unit_rtn, const char **t_unit_rtn, int *data_type_rtn);
    int dfsGetEqCalendarAxis(void *Pdfs, const char **start_date_rtn, const char **start_time_rtn, int *n_eum_unit_rtn,
                             const char **t_eum_unit_rtn, double *tstart_rtn, double *tstep_rtn, int *tnum_rtn,
                             int *tindex_rtn);
    int dfsGetGeoInfoUTMProj(void *Pdfs, const char **projection_id_rtn, double *lon0_rtn, double *lat0_rtn,
                             double *orientation_rtn);
    int dfsGetFileType(void *Pdfs);
    int dfsGetTimeAxisType(void *Pdfs);
    int dfsGetItemXYSize(void *Item);
    int dfsGetItemXSize(void *Item);
    int dfsGetItemAxisEqD2(void *Item, int *n_eum_unit_rtn, const char **t_eum_unit_rtn, int *j_rtn, int *k_rtn,
                           float *x0_rtn, float *y0_rtn, float *dx_rtn, float *dy_rtn);
    int dfsGetItemAxisEqD3(void *Item, int *n_eum_unit_rtn, const char **t_eum_unit_rtn, int *j_rtn, int *k_rtn,
                           int *l_rtn, float *x0_rtn, float *y0_rtn, float *z0_rtn, float *dx_rtn, float *dy_rtn,
                           float *dz_rtn);
    int dfsReadItemTimeStep(void *Pdfs, void *fp, double *time_rtn, PArrayOfSingle data, int data_size);
    int dfsFindItemDynamic(void *Pdfs, void *fp, int tstep_no, int item_no);

protected:
    // Called by LoadDll after the file has been opened; without an open library each lookup would
    // give null.
    void LoadFunctions() override;

private:
    // The null initialisers matter: LoadFunctions does not run when the file is absent, and the
    // guards in the methods would otherwise test indeterminate pointers.
    TdfsInitSystem FdfsInitSystem = nullptr;
    TdfsFileClose FdfsFileClose = nullptr;
    TdfsFileRead FdfsFileRead = nullptr;
    TdfsGetFileTitle FdfsGetFileTitle = nullptr;
    TdfsGetDeleteValFloat FdfsGetDeleteValFloat = nullptr;
    TdfsGetNoOfItems FdfsGetNoOfItems = nullptr;
    TdfsItemD FdfsItemD = nullptr;
    TdfsGetItemInfo FdfsGetItemInfo = nullptr;
    TdfsGetEqCalendarAxis FdfsGetEqCalendarAxis = nullptr;
    TdfsGetGeoInfoUTMProj FdfsGetGeoInfoUTMProj = nullptr;
    TdfsGetFileType FdfsGetFileType = nullptr;
    TdfsGetTimeAxisType FdfsGetTimeAxisType = nullptr;
    TdfsGetItemXYSize FdfsGetItemXYSize = nullptr;
    TdfsGetItemXSize FdfsGetItemXSize = nullptr;
    TdfsGetItemAxisEqD2 FdfsGetItemAxisEqD2 = nullptr;
    TdfsGetItemAxisEqD3 FdfsGetItemAxisEqD3 = nullptr;
    TdfsReadItemTimeStep FdfsReadItemTimeStep = nullptr;
    TdfsFindItemDynamic FdfsFindItemDynamic = nullptr;
};
