/*
 * Gives the program access to the entry points of ufs.dll through pointers that are looked up at
 * run time. The constructor sets the file name and the error texts and then starts LoadDll of the
 * base class, which opens the library and calls back into LoadFunctions to fill the pointers. From
 * then on each dfs method tests its own pointer and either forwards its arguments unchanged or
 * answers with a neutral value. Those pointers are the only state this class adds to its base.
 */
#include "qmDFSdllWrapper.h"

TDFSdllWrapper::TDFSdllWrapper()
{
    // LoadDll reads the name and, on failure, shows both message lines, so the three setters have
    // to run before it.
    SetDllName(QStringLiteral("ufs.dll"));
    SetErrorMsgLine1(QStringLiteral("Error loading ufs.dll and/or pfs2004.dll"));
    SetErrorMsgLine2(QStringLiteral("Cannot access dfs2, dfs3, and pfs formattet files from Danish "
                                    "Hydraulic Institute (DHI) without these files"));
    // The virtual call to LoadFunctions made inside LoadDll reaches this class because its own
    // constructor body is already running; started from the base constructor it would not. The
    // member initialisers have run by now too, so they cannot wipe the pointers that are bound
    // here.
    LoadDll();
}

void TDFSdllWrapper::LoadFunctions()
{
    // Each lookup on its own: a missing entry leaves only its pointer empty.
    auto bind = [this](auto &field, const char *name) {
        // The cast takes its target type from the field itself, so the signature used later is
        // that of the field's typedef and nothing checks it against the library. GetProcAddress is
        // the one-argument method of the base class, which translates the name for the platform.
        field = reinterpret_cast<std::remove_reference_t<decltype(field)>>(GetProcAddress(name));
    };
    // On Windows these texts are looked up exactly as written, so one wrong character leaves the
    // pointer null without any message. Elsewhere PlatformSymbolName trims them first, for example
    // "_dfsInitSystem@0" to "dfsInitSystem".
    bind(FdfsInitSystem, "_dfsInitSystem@0");
    bind(FdfsFileClose, "_dfsFileClose@8");
    bind(FdfsFileRead, "_dfsFileRead@12");
    bind(FdfsGetFileTitle, "_dfsGetFileTitle@4");
    bind(FdfsGetDeleteValFloat, "_dfsGetDeleteValFloat@4");
    bind(FdfsGetNoOfItems, "_dfsGetNoOfItems@4");
    bind(FdfsItemD, "_dfsItemD@8");
    bind(FdfsGetItemInfo, "_dfsGetItemInfo@28");
    bind(FdfsGetEqCalendarAxis, "_dfsGetEqCalendarAxis@36");
    bind(FdfsGetGeoInfoUTMProj, "_dfsGetGeoInfoUTMProj@20");
    bind(FdfsGetFileType, "_dfsGetFileType@4");
    bind(FdfsGetTimeAxisType, "_dfsGetTimeAxisType@4");
    bind(FdfsGetItemXYSize, "_dfsGetItemXYSize@4");
    bind(FdfsGetItemXSize, "_dfsGetItemXSize@4");
    bind(FdfsGetItemAxisEqD2, "_dfsGetItemAxisEqD2@36");
    bind(FdfsGetItemAxisEqD3, "_dfsGetItemAxisEqD3@48");
    bind(FdfsReadItemTimeStep, "_dfsReadItemTimeStep@16");
    bind(FdfsFindItemDynamic, "_dfsFindItemDynamic@16");
}

int TDFSdllWrapper::dfsInitSystem()
{
    return FdfsInitSystem ? FdfsInitSystem() : 0;
}

int TDFSdllWrapper::dfsFileClose(void *Pdfs, void **fp_rtn)
{
    return FdfsFileClose ? FdfsFileClose(Pdfs, fp_rtn) : 0;
}

int TDFSdllWrapper::dfsFileRead(const char *PathName, void **Pdfs_rtn, void **fp_rtn)
{
    // With the entry point missing neither handle is written, so the caller has to initialise both
    // variables before the call.
    return FdfsFileRead ? FdfsFileRead(PathName, Pdfs_rtn, fp_rtn) : 0;
}

const char *TDFSdllWrapper::dfsGetFileTitle(void *Pdfs)
{
    // The library's pointer is passed on without copying the text; a caller that needs it longer
    // has to make its own copy.
    return FdfsGetFileTitle ? FdfsGetFileTitle(Pdfs) : nullptr;
}

float TDFSdllWrapper::dfsGetDeleteValFloat(void *Pdfs)
{
    return FdfsGetDeleteValFloat ? FdfsGetDeleteValFloat(Pdfs) : 0.0f;
}

int TDFSdllWrapper::dfsGetNoOfItems(void *Pdfs)
{
    return FdfsGetNoOfItems ? FdfsGetNoOfItems(Pdfs) : 0;
}

void *TDFSdllWrapper::dfsItemD(void *Pdfs, int Item_no)
{
    // The result is the Item argument of dfsGetItemInfo and the other item methods. Item and Pdfs
    // are both void *, so the compiler accepts one in place of the other.
    return FdfsItemD ? FdfsItemD(Pdfs, Item_no) : nullptr;
}

int TDFSdllWrapper::dfsGetItemInfo(void *Item, int *n_item_type_rtn, const char **t_item_type_rtn,
                                   const char **Name_rtn, int *n_unit_rtn, const char **t_unit_rtn, int *data_type_rtn)
{
    return FdfsGetItemInfo ? FdfsGetItemInfo(Item, n_item_type_rtn, t_item_type_rtn, Name_rtn, n_unit_rtn, t_unit_rtn,
                                             data_type_rtn)
                           : 0;
}

int TDFSdllWrapper::dfsGetEqCalendarAxis(void *Pdfs, const char **start_date_rtn, const char **start_time_rtn,
                                         int *n_eum_unit_rtn, const char **t_eum_unit_rtn, double *tstart_rtn,
                                         double *tstep_rtn, int *tnum_rtn, int *tindex_rtn)
{
    return FdfsGetEqCalendarAxis ? FdfsGetEqCalendarAxis(Pdfs, start_date_rtn, start_time_rtn, n_eum_unit_rtn,
                                                         t_eum_unit_rtn, tstart_rtn, tstep_rtn, tnum_rtn, tindex_rtn)
                                 : 0;
}

int TDFSdllWrapper::dfsGetGeoInfoUTMProj(void *Pdfs, const char **projection_id_rtn, double *lon0_rtn, double *lat0_rtn,
                                         double *orientation_rtn)
{
    return FdfsGetGeoInfoUTMProj ? FdfsGetGeoInfoUTMProj(Pdfs, projection_id_rtn, lon0_rtn, lat0_rtn, orientation_rtn)
                                 : 0;
}

int TDFSdllWrapper::dfsGetFileType(void *Pdfs)
{
    return FdfsGetFileType ? FdfsGetFileType(Pdfs) : 0;
}

int TDFSdllWrapper::dfsGetTimeAxisType(void *Pdfs)
{
    return FdfsGetTimeAxisType ? FdfsGetTimeAxisType(Pdfs) : 0;
}

int TDFSdllWrapper::dfsGetItemXYSize(void *Item)
{
    return FdfsGetItemXYSize ? FdfsGetItemXYSize(Item) : 0;
}

int TDFSdllWrapper::dfsGetItemXSize(void *Item)
{
    return FdfsGetItemXSize ? FdfsGetItemXSize(Item) : 0;
}

int TDFSdllWrapper::dfsGetItemAxisEqD2(void *Item, int *n_eum_unit_rtn, const char **t_eum_unit_rtn, int *j_rtn,
                                       int *k_rtn, float *x0_rtn, float *y0_rtn, float *dx_rtn, float *dy_rtn)
{
    // Several neighbouring arguments share a type, such as j_rtn and k_rtn or x0_rtn and y0_rtn,
    // so a swapped pair would compile. The order has to stay that of the typedef.
    return FdfsGetItemAxisEqD2
               ? FdfsGetItemAxisEqD2(Item, n_eum_unit_rtn, t_eum_unit_rtn, j_rtn, k_rtn, x0_rtn, y0_rtn, dx_rtn, dy_rtn)
               : 0;
}

int TDFSdllWrapper::dfsGetItemAxisEqD3(void *Item, int *n_eum_unit_rtn, const char **t_eum_unit_rtn, int *j_rtn,
                                       int *k_rtn, int *l_rtn, float *x0_rtn, float *y0_rtn, float *z0_rtn,
                                       float *dx_rtn, float *dy_rtn, float *dz_rtn)
{
    // Takes twelve arguments where the D2 call takes nine: l_rtn, z0_rtn and dz_rtn are added,
    // each behind its X and Y partners.
    return FdfsGetItemAxisEqD3 ? FdfsGetItemAxisEqD3(Item, n_eum_unit_rtn, t_eum_unit_rtn, j_rtn, k_rtn, l_rtn, x0_rtn,
                                                     y0_rtn, z0_rtn, dx_rtn, dy_rtn, dz_rtn)
                               : 0;
}

int TDFSdllWrapper::dfsReadItemTimeStep(void *Pdfs, void *fp, double *time_rtn, PArrayOfSingle data, int data_size)
{
    return FdfsReadItemTimeStep ? FdfsReadItemTimeStep(Pdfs, fp, time_rtn, data, data_size) : 0;
}

int TDFSdllWrapper::dfsFindItemDynamic(void *Pdfs, void *fp, int tstep_no, int item_no)
{
    return FdfsFindItemDynamic ? FdfsFindItemDynamic(Pdfs, fp, tstep_no, item_no) : 0;
}
