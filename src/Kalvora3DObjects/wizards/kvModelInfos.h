#pragma once
// The model definition lists of the Setup Model Data wizard: point sets,
// surfaces and 3D grids by name (and colour), the dataset and grid file names
// derived from the name, and the small CSV files the lists are kept in
// ("TEXT;RED;GREEN;BLUE" or "TEXT").
#include "kvColor.h"

#include <QString>

#include <algorithm>
#include <memory>
#include <vector>

class TekKvSource;
class TekKvXYZPoints;

// The rule of the wizard's names: every " " and every "-" becomes "_".
QString ModelInfoName(const QString &AText);

class TekXYZInfo
{
public:
    QString Text;
    bool TableExists = false;
    TekKvXYZPoints *XYZPoints = nullptr; // made by the build, not owned
    TekKvSource *SourceGrd = nullptr;    // made by the build, not owned

    TColor Color() const { return FColor; }
    void SetColor(TColor AValue);
    int Red() const { return FRed; }
    int Green() const { return FGreen; }
    int Blue() const { return FBlue; }
    QString DatasetNameTab() const { return Text + QStringLiteral("_Points"); }
    QString DatasetNameGrd() const { return Text + QStringLiteral("_Grid"); }
    QString GetGridFileName(const QString &ADirectory) const
    {
        return ADirectory + QStringLiteral("/") + Text + QStringLiteral(".grd");
    }
    void Assign(const TekXYZInfo &ASource);

private:
    TColor FColor = clBlue;
    int FRed = 0, FGreen = 0, FBlue = 255;
};

class TekSurfaceInfo
{
public:
    QString Text;
    TColor Color() const { return FColor; }
    void SetColor(TColor AValue);
    int Red() const { return FRed; }
    int Green() const { return FGreen; }
    int Blue() const { return FBlue; }
    QString DatasetNameGrd() const { return Text + QStringLiteral("_Grid"); }
    QString GetGridFileName(const QString &ADirectory) const
    {
        return ADirectory + QStringLiteral("/") + Text + QStringLiteral(".grd");
    }
    void Assign(const TekSurfaceInfo &ASource);

private:
    TColor FColor = clBlue;
    int FRed = 0, FGreen = 0, FBlue = 255;
};

class TekGrid3DInfo
{
public:
    QString Text;
    QString DatasetNameGrd() const { return Text + QStringLiteral("_3DGrid"); }
    QString GetGridFileName(const QString &ADirectory) const
    {
        return ADirectory + QStringLiteral("/") + Text + QStringLiteral(".grd3");
    }
    void Assign(const TekGrid3DInfo &ASource) { Text = ASource.Text; }
};

// An owning list of entries with the CSV files of its kind.
template <class TInfo> class TekModelInfos
{
public:
    int Count() const { return int(FItems.size()); }
    TInfo *Items(int AIndex) const { return FItems.at(std::size_t(AIndex)).get(); }
    TInfo *GetItem(int AIndex) const { return Items(AIndex); }
    int Add(std::unique_ptr<TInfo> AInfo)
    {
        FItems.push_back(std::move(AInfo));
        return Count() - 1;
    }
    void Insert(int AIndex, std::unique_ptr<TInfo> AInfo)
    {
        FItems.insert(FItems.begin() + std::clamp(AIndex, 0, Count()), std::move(AInfo));
    }
    void Delete(int AIndex) { FItems.erase(FItems.begin() + AIndex); }
    void Exchange(int A, int B) { std::swap(FItems.at(std::size_t(A)), FItems.at(std::size_t(B))); }
    void Clear() { FItems.clear(); }
    // The first entry named so without regard to case; nullptr when none.
    TInfo *GetInfo(const QString &AText) const
    {
        for (const auto &i : FItems)
            if (i->Text.compare(AText, Qt::CaseInsensitive) == 0)
                return i.get();
        return nullptr;
    }

private:
    std::vector<std::unique_ptr<TInfo>> FItems;
};

class TekXYZInfos : public TekModelInfos<TekXYZInfo>
{
public:
    TekXYZInfo *AddNew(const QString &AText, TColor AColor);
    void Assign(const TekXYZInfos &ASource);
    // Reads a list file; false (the list unchanged, the reader's message
    // shown) when the file is refused.
    bool OpenCSV(const QString &AFileName);
    // Writes the list; raises kv::EKvError when the file cannot be written.
    void SaveCSV(const QString &AFileName) const;
};

class TekSurfaceInfos : public TekModelInfos<TekSurfaceInfo>
{
public:
    TekSurfaceInfo *AddNew(const QString &AText, TColor AColor);
    void Assign(const TekSurfaceInfos &ASource);
    bool OpenCSV(const QString &AFileName);
    void SaveCSV(const QString &AFileName) const;
};

class TekGrid3DInfos : public TekModelInfos<TekGrid3DInfo>
{
public:
    TekGrid3DInfo *AddNew(const QString &AText);
    void Assign(const TekGrid3DInfos &ASource);
    bool OpenCSV(const QString &AFileName);
    void SaveCSV(const QString &AFileName) const;
};
