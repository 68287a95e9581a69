#pragma once
// Line profiles of geophysical models: the model positions of a 1D or 2D
// model dataset grouped by survey line (1D) or by model (2D), and the data
// profile that follows one such line. The object manager's "Profiles From
// Object" and the Add Data wizard make their profiles with these.
#include <QString>
#include <QStringList>

#include <limits>
#include <map>
#include <memory>

class TComponent;
class TekKvDataset;
class TekKvFenceProfileDataODV;
class TqmCoords;
struct TekODVGroups;

// The lines of one dataset, in the dataset's order. The bounds stay at
// kLineUnknown when the dataset gives none.
struct TekKvModelLines
{
    static constexpr double kLineUnknown = std::numeric_limits<double>::max();
    QStringList Keys;
    std::map<QString, const TqmCoords *> Points;
    double MaxElevation = kLineUnknown, MinElevation = kLineUnknown, MaxDepth = kLineUnknown;
    // Owners of the lists.
    std::unique_ptr<TekODVGroups> ODV;
    std::unique_ptr<std::map<QString, std::unique_ptr<TqmCoords>>> TDV;

    TekKvModelLines();
    ~TekKvModelLines();
    TekKvModelLines(const TekKvModelLines &) = delete;
    TekKvModelLines &operator=(const TekKvModelLines &) = delete;
    // The largest depth as a positive figure, or kLineUnknown.
    double Depth() const;
    // Both the largest elevation and the largest depth are known.
    bool HasRange() const;
};

// Reads the positions of a 1D model dataset grouped by line, or of a 2D
// model dataset grouped by model (by profile line where the dataset takes its
// coordinates from a profile table, which gives no bounds). False when the
// dataset is of neither kind or gives nothing to group.
bool ReadModelLines(TekKvDataset *ADataset, TekKvModelLines &ALines);

// A new profile owned by AOwner along the line AKey of ALines: nodes dataset
// ADatasetName, display name "Line " + key, model group name the key, outline
// hidden, maximum buffer 25, and with a known range the top at the highest
// elevation + 0.25 x depth and the bottom at the lowest - 1.25 x depth. It is
// neither placed in the tree nor read.
TekKvFenceProfileDataODV *NewLineProfile(TComponent *AOwner, const QString &ADatasetName, const QString &AKey,
                                         const TekKvModelLines &ALines);
