#pragma once
// The grid tools the toolbox window launches from its "Operations" menu: one
// entry per tool with the command it runs, when it is enabled, and how it is
// launched on the selected items; and the steps the tool dialogs share (the
// result file, the items' layers during a run, the result's writing).
#include "ekToolboxItems.h"

#include <QString>

#include <functional>
#include <initializer_list>
#include <vector>

class QWidget;
class TGrid;

// What a tool launch gets from the toolbox window.
struct TekToolboxToolContext
{
    const TekToolboxItems *Selected = nullptr;
    QWidget *Owner = nullptr;
    TOnToolboxFileEvent OnFileSaved;
    TOnToolboxFileEvent OnFileHide;
    // The window's coordinate-system choice: the chosen EPSG code, negative when cancelled.
    std::function<int(int ACurrentEpsg, QWidget *AOwner)> SelectCS;
};

struct TekToolboxToolEntry
{
    const char *ActionName;
    // Whether the selection lets the tool run, and what to select when it does not.
    std::function<bool(const TekToolboxItems &)> Enabled;
    QString SelectHint;
    std::function<void(const TekToolboxToolContext &)> Launch;
};

// The tools of this library, by the object names of their commands.
const std::vector<TekToolboxToolEntry> &ToolboxToolEntries();

// ---- Shared steps of the tool dialogs -------------------------------------------

// The result file from the save dialog of a 2D or a 3D reference grid; empty
// when cancelled, or when it names a file of the run's items and the user
// does not agree to replace that input.
QString ToolboxAskResultFile(QWidget *AOwner, bool A2D, const std::vector<TekToolboxItemGrid *> &AInputs);

// The items of one run: their 2D layers hidden while it runs and shown again
// as they were afterwards; their node values read when they hold the header only.
class TekToolboxRunItems
{
public:
    explicit TekToolboxRunItems(std::vector<TekToolboxItemGrid *> AItems);
    ~TekToolboxRunItems();
    TekToolboxRunItems(const TekToolboxRunItems &) = delete;
    TekToolboxRunItems &operator=(const TekToolboxRunItems &) = delete;

private:
    std::vector<TekToolboxItemGrid *> FItems;
};

// Writes a result grid: 2D after the hide event as a Surfer 7 binary grid, 3D as a binary GRD3 grid.
void ToolboxWriteResultGrid(TGrid &AResult, const QString &AFileName, const TOnToolboxFileEvent &AOnFileHide);

void ToolboxInform(const QString &AText);
