/* Stand-in of the dfs file library for the tests. It reads a small text file
 * that describes a dfs file:
 *
 *   KVFAKEDFS
 *   title <word>
 *   delete <float>
 *   filetype <int>
 *   timeaxis <int>
 *   start <YYYY-MM-DD> <HH:MM:SS>
 *   timeunit <int> <word>
 *   time <tstart> <tstep> <nsteps> <tindex>
 *   proj <word> <lon0> <lat0> <orientation>
 *   axis <unit> <word> <nx> <ny> <nz> <x0> <y0> <z0> <dx> <dy> <dz>   (nz 0: 2D)
 *   items <n>
 *   item <typecode> <typetext> <name> <unitcode> <unittext> <datatype>   (n lines)
 *   data
 *   <nsteps x nitems records of nx*ny*max(nz,1) values, X fastest, then Y, Z>
 *
 * and exports the entry points the program binds, with plain names. */
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#if defined(_WIN32)
#define FAKE_EXPORT __declspec(dllexport)
#else
/* Keeps the entry points visible even when the library is built with hidden symbols by default. */
#define FAKE_EXPORT __attribute__((visibility("default")))
#endif

/* Tied to the %63s in the scans: 63 characters and the closing zero. Change both together. */
#define TXT 64

/* The owner pointer is there because the axis and size calls receive an item alone, while the grid
   is stored once in the header. */
typedef struct
{
    int typecode, unitcode, datatype;
    char typetext[TXT], name[TXT], unittext[TXT];
    struct Header *owner;
} Item;

/* Callers hold this as an opaque handle. The texts are lent out by pointer, so they last until
   dfsFileClose(). */
typedef struct Header
{
    char title[TXT];
    float deleteval;
    int filetype, timeaxis;
    char date[TXT], time[TXT];
    int timeunit;
    char timeunittext[TXT];
    double tstart, tstep;
    int nsteps, tindex;
    char proj[TXT];
    double lon0, lat0, orient;
    int axisunit;
    char axisunittext[TXT];
    int nx, ny, nz;
    float x0, y0, z0, dx, dy, dz;
    int nitems;
    Item *items;
    long recordsize;
    float *values;
} Header;

/* One record is one item at one time step, numbered from 0 with the items of a step side by side. */
typedef struct
{
    long record;
} Cursor;

/* Raised by a successful dfsFileRead() and lowered by dfsFileClose(), so a test can tell whether
   the program closed what it opened. */
static int g_open_files = 0;

FAKE_EXPORT int fakeufsOpenFiles(void)
{
    return g_open_files;
}

FAKE_EXPORT int dfsInitSystem(void)
{
    return 0;
}

/* The word is consumed even if it does not match, so the parts of the file must come in the fixed
   order. */
static int expect(FILE *f, const char *word)
{
    char buf[TXT];
    if (fscanf(f, "%63s", buf) != 1)
        return 0;
    return strcmp(buf, word) == 0;
}

/* Also takes a header that is only partly read: it comes from calloc, so arrays not yet allocated
   are null and free() ignores them. */
static void freeHeader(Header *h)
{
    if (!h)
        return;
    /* Overwrite the texts so that a caller keeping our pointers sees garbage. */
    memset(h->title, 'X', TXT - 1);
    free(h->items);
    free(h->values);
    free(h);
}

/* Returns 1 if the file cannot be opened, 2 for a bad header and 3 for a bad item line. In these
   cases the output pointers are untouched and the open count is unchanged. */
FAKE_EXPORT int dfsFileRead(const char *path, void **pdfs_rtn, void **fp_rtn)
{
    FILE *f = fopen(path, "r");
    Header *h;
    int i;
    long n, total;
    if (!f)
        return 1;
    h = (Header *)calloc(1, sizeof(Header));
    /* The chain stops at the first part that does not fit. Negative counts are refused here
       because the sizes below are computed from them. */
    if (!expect(f, "KVFAKEDFS") || !expect(f, "title") || fscanf(f, "%63s", h->title) != 1 || !expect(f, "delete")
        || fscanf(f, "%f", &h->deleteval) != 1 || !expect(f, "filetype") || fscanf(f, "%d", &h->filetype) != 1
        || !expect(f, "timeaxis") || fscanf(f, "%d", &h->timeaxis) != 1 || !expect(f, "start")
        || fscanf(f, "%63s %63s", h->date, h->time) != 2 || !expect(f, "timeunit")
        || fscanf(f, "%d %63s", &h->timeunit, h->timeunittext) != 2 || !expect(f, "time")
        || fscanf(f, "%lf %lf %d %d", &h->tstart, &h->tstep, &h->nsteps, &h->tindex) != 4 || !expect(f, "proj")
        || fscanf(f, "%63s %lf %lf %lf", h->proj, &h->lon0, &h->lat0, &h->orient) != 4 || !expect(f, "axis")
        || fscanf(f, "%d %63s %d %d %d %f %f %f %f %f %f", &h->axisunit, h->axisunittext, &h->nx, &h->ny, &h->nz,
                  &h->x0, &h->y0, &h->z0, &h->dx, &h->dy, &h->dz)
               != 11
        || !expect(f, "items") || fscanf(f, "%d", &h->nitems) != 1 || h->nitems < 0 || h->nx < 0 || h->ny < 0
        || h->nz < 0 || h->nsteps < 0) {
        fclose(f);
        freeHeader(h);
        return 2;
    }
    /* At least one element is requested, since calloc may return null for a size of zero. */
    h->items = (Item *)calloc(h->nitems > 0 ? h->nitems : 1, sizeof(Item));
    for (i = 0; i < h->nitems; ++i) {
        Item *it = &h->items[i];
        it->owner = h;
        if (!expect(f, "item")
            || fscanf(f, "%d %63s %63s %d %63s %d", &it->typecode, it->typetext, it->name, &it->unitcode, it->unittext,
                      &it->datatype)
                   != 6) {
            fclose(f);
            freeHeader(h);
            return 3;
        }
    }
    /* A two-dimensional grid has nz 0 but still one layer: 4 x 3 x 0 gives 12 values a record, and
       with 2 items and 5 steps a total of 120. */
    h->recordsize = (long)h->nx * h->ny * (h->nz > 0 ? h->nz : 1);
    total = h->recordsize * h->nitems * h->nsteps;
    h->values = (float *)calloc(total > 0 ? total : 1, sizeof(float));
    /* The values are optional. If the data word is missing or the numbers end early, the rest
       stays 0 and the file still opens. */
    if (expect(f, "data")) {
        for (n = 0; n < total; ++n)
            if (fscanf(f, "%f", &h->values[n]) != 1)
                break;
    }
    fclose(f);
    *pdfs_rtn = h;
    *fp_rtn = calloc(1, sizeof(Cursor));
    ++g_open_files;
    return 0;
}

/* Frees the header with its items and texts, and sets the caller's cursor pointer to null. A null
   header gives 1 and leaves the count alone. */
FAKE_EXPORT int dfsFileClose(void *pdfs, void **fp_rtn)
{
    if (!pdfs)
        return 1;
    freeHeader((Header *)pdfs);
    if (fp_rtn && *fp_rtn) {
        free(*fp_rtn);
        *fp_rtn = NULL;
    }
    --g_open_files;
    return 0;
}

FAKE_EXPORT const char *dfsGetFileTitle(void *pdfs)
{
    return ((Header *)pdfs)->title;
}
FAKE_EXPORT float dfsGetDeleteValFloat(void *pdfs)
{
    return ((Header *)pdfs)->deleteval;
}
FAKE_EXPORT int dfsGetNoOfItems(void *pdfs)
{
    return ((Header *)pdfs)->nitems;
}
FAKE_EXPORT int dfsGetFileType(void *pdfs)
{
    return ((Header *)pdfs)->filetype;
}
FAKE_EXPORT int dfsGetTimeAxisType(void *pdfs)
{
    return ((Header *)pdfs)->timeaxis;
}

/* Items are numbered from 1, and a number out of range gives NULL. The result points into the
   header's array, so the caller must not free it. */
FAKE_EXPORT void *dfsItemD(void *pdfs, int item_no)
{
    Header *h = (Header *)pdfs;
    if (item_no < 1 || item_no > h->nitems)
        return NULL;
    return &h->items[item_no - 1];
}

/* A null item, as dfsItemD() gives for a bad number, returns 1 and leaves the outputs untouched. */
FAKE_EXPORT int dfsGetItemInfo(void *item, int *ntype, const char **ttype, const char **name, int *nunit,
                               const char **tunit, int *datatype)
{
    Item *it = (Item *)item;
    if (!it)
        return 1;
    *ntype = it->typecode;
    *ttype = it->typetext;
    *name = it->name;
    *nunit = it->unitcode;
    *tunit = it->unittext;
    *datatype = it->datatype;
    return 0;
}

FAKE_EXPORT int dfsGetEqCalendarAxis(void *pdfs, const char **date, const char **time, int *nunit, const char **tunit,
                                     double *tstart, double *tstep, int *tnum, int *tindex)
{
    Header *h = (Header *)pdfs;
    *date = h->date;
    *time = h->time;
    *nunit = h->timeunit;
    *tunit = h->timeunittext;
    *tstart = h->tstart;
    *tstep = h->tstep;
    *tnum = h->nsteps;
    *tindex = h->tindex;
    return 0;
}

FAKE_EXPORT int dfsGetGeoInfoUTMProj(void *pdfs, const char **proj, double *lon0, double *lat0, double *orient)
{
    Header *h = (Header *)pdfs;
    *proj = h->proj;
    *lon0 = h->lon0;
    *lat0 = h->lat0;
    *orient = h->orient;
    return 0;
}

/* The library answers in an int: a plane of more cells than an int holds
 * gives the largest int (the product of two ints must not overflow here). */
FAKE_EXPORT int dfsGetItemXYSize(void *item)
{
    Header *h = ((Item *)item)->owner;
    /* 50000 x 50000 is 2500000000, more than the largest 32-bit int, so the answer is then
       INT_MAX. */
    long long n = (long long)h->nx * h->ny;
    return n > INT_MAX ? INT_MAX : (int)n;
}

FAKE_EXPORT int dfsGetItemXSize(void *item)
{
    return ((Item *)item)->owner->nx;
}

FAKE_EXPORT int dfsGetItemAxisEqD2(void *item, int *nunit, const char **tunit, int *j, int *k, float *x0, float *y0,
                                   float *dx, float *dy)
{
    Header *h = ((Item *)item)->owner;
    /* An item answers to exactly one of the two axis calls, decided by nz, so a caller can try one
       and fall back on the other. */
    if (h->nz != 0)
        return 1; /* not a two-dimensional axis: outputs untouched */
    *nunit = h->axisunit;
    *tunit = h->axisunittext;
    *j = h->nx;
    *k = h->ny;
    *x0 = h->x0;
    *y0 = h->y0;
    *dx = h->dx;
    *dy = h->dy;
    return 0;
}

FAKE_EXPORT int dfsGetItemAxisEqD3(void *item, int *nunit, const char **tunit, int *j, int *k, int *l, float *x0,
                                   float *y0, float *z0, float *dx, float *dy, float *dz)
{
    Header *h = ((Item *)item)->owner;
    if (h->nz == 0)
        return 1;
    *nunit = h->axisunit;
    *tunit = h->axisunittext;
    *j = h->nx;
    *k = h->ny;
    *l = h->nz;
    *x0 = h->x0;
    *y0 = h->y0;
    *z0 = h->z0;
    *dx = h->dx;
    *dy = h->dy;
    *dz = h->dz;
    return 0;
}

/* Reads the record under the cursor and moves on by one, so repeated calls deliver all items of a
   step before the next step. Returns 1 past the last record; on failure the cursor stays where it
   is. */
FAKE_EXPORT int dfsReadItemTimeStep(void *pdfs, void *fp, double *time, float *data, int size)
{
    Header *h = (Header *)pdfs;
    Cursor *c = (Cursor *)fp;
    long nrec = (long)h->nitems * h->nsteps;
    if (c->record >= nrec)
        return 1;
    /* The size is counted in values, not bytes. The division below is a whole-number one that
       yields the step: with 3 items, record 7 belongs to step 2, so tstart 0 and tstep 0.5 give
       time 1.0. */
    if (size < h->recordsize)
        return 2; /* the buffer cannot take the record */
    *time = h->tstart + (double)(c->record / (h->nitems > 0 ? h->nitems : 1)) * h->tstep;
    memcpy(data, h->values + c->record * h->recordsize, (size_t)h->recordsize * sizeof(float));
    ++c->record;
    return 0;
}

/* Steps count from 0 but items from 1. A bad number returns 1 and does not move the cursor. */
FAKE_EXPORT int dfsFindItemDynamic(void *pdfs, void *fp, int tstep_no, int item_no)
{
    Header *h = (Header *)pdfs;
    Cursor *c = (Cursor *)fp;
    if (tstep_no < 0 || tstep_no >= h->nsteps || item_no < 1 || item_no > h->nitems)
        return 1;
    /* Must match the order in which dfsReadItemTimeStep() counts: step 2, item 2 of 3 gives 2 * 3
       + 1 = 7. */
    c->record = (long)tstep_no * h->nitems + (item_no - 1);
    return 0;
}
