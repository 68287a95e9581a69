/*
 * Shows text signs on poles, one for each usable row of a tabular dataset. The set owns the signs
 * as children and holds the look they share; a sign keeps its text, position and original
 * elevation and reads the rest from its owner. New signs are finished by UpdateCommonSettings,
 * which sizes the plates from the texts, and by UpdateFit, which puts them on the chosen surface
 * or back at their original elevation. RefreshData does all this and writes the cache, while signs
 * added by LoadXML or LoadCache are finished in the after-load methods.
 */
#include "kvSigns.h"

#include "dataset/kvDataSet.h"
#include "kvCacheFile.h"
#include "kvCacheManager.h"
#include "kvCylinderStacks.h"
#include "kvDatasetManager.h"
#include "kvDatasetTabular.h"
#include "kvDecorationObjects.h"
#include "kvErrors.h"
#include "kvFitSurfaceLinks.h"
#include "kvFormatSettings.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraSettings.h"
#include "kvLog.h"
#include "kvObjectEditors.h"
#include "kvSqlConnection.h"
#include "kvUserQuestion.h"
#include "kvWaitCursor.h"
#include "qmXMLUtils.h"

#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLocale>

#include <cmath>

namespace {

// Without project settings the factor is 1.0, so poles keep their plain height.
double SignsVerticalScale()
{
    const TekKalvoraSettings *p = ProjectSettings();
    return p ? p->VerticalScale() : 1.0;
}

// The text's size in pixels with the sign font at the toolkit's default
// size (an estimate without a windowing system).
QSizeF SignsTextPixels(const QString &AText, const QString &AFontName, TFontStyles AStyles)
{
    // Qt's font classes need a QGuiApplication. Without one, 7 pixels per character and a height
    // of 16 are assumed, so a text of 7 characters measures 49 by 16.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return QSizeF(7.0 * AText.size(), 16);
    QFont f(AFontName);
    f.setBold(AStyles.contains(TFontStyle::fsBold));
    f.setItalic(AStyles.contains(TFontStyle::fsItalic));
    f.setUnderline(AStyles.contains(TFontStyle::fsUnderline));
    f.setStrikeOut(AStyles.contains(TFontStyle::fsStrikeOut));
    const QFontMetricsF m(f);
    return QSizeF(m.horizontalAdvance(AText), m.height());
}

// Reads a field as a finite number. A missing field (negative index), a null, unreadable text, NaN
// and infinity all give false, and v may have been overwritten even then, so callers must go by
// the result.
bool SignsNumber(TDataSet *d, int f, double &v)
{
    if (f < 0 || d->IsNull(f))
        return false;
    bool ok = false;
    const QVariant x = d->Value(f);
    v = x.toDouble(&ok);
    // Second try for values the variant cannot convert: the trimmed text is read with a decimal
    // point, whatever the user's locale is.
    if (!ok)
        v = QLocale::c().toDouble(x.toString().trimmed(), &ok);
    return ok && std::isfinite(v);
}

} // namespace

// ================================================================= TekKvSign

TekKvSign::TekKvSign(TComponent *AOwner) : TekKvObjectBase(AOwner), FSigns(dynamic_cast<TekKvSigns *>(AOwner))
{
    // The other methods use FSigns without a check, so a sign without a proper owner must not come
    // into being.
    if (!FSigns)
        throw kv::EKvError(QStringLiteral("Sign must have TekKvSigns as owner!"));
    FGLPlane = new TekGLPlane(this);
    FGLPlane->SetUp(osg::Vec3d(0, 1, 0));
    FGLPlane->SetWidth(100);
    FGLPlane->SetHeight(40);
    FGLPlane->Material().SetNoLighting(true);
    AddChild(FGLPlane);
    // The plate and the letters get the same handlers, so a click on the text acts like one on the
    // plate. A click selects the whole set in the object manager, not the single sign, while the
    // information box is about this sign.
    auto bind = [this](auto *AShape) {
        AShape->OnMouseDblClick = [](TGLBaseSceneObject *) { DecorationShowSelectedEditor(); };
        AShape->OnMouseDown = [this](TGLBaseSceneObject *, Qt::MouseButton, TShiftState, int, int) {
            DecorationSelectInObjectManager(FSigns);
        };
        AShape->OnMouseShowInfo = [this](TGLBaseSceneObject *) {
            AskUser(FSigns->InfoText(this), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        };
    };
    bind(FGLPlane);
    FGLSpaceText = new TekGLSpaceText(this);
    FGLSpaceText->Material().SetNoLighting(true);
    FGLSpaceText->Material().FrontProperties().SetDiffuse(clBlack);
    FGLSpaceText->SetHorzAdjust(TGLTextHorzAdjust::haCenter);
    FGLSpaceText->SetVertAdjust(TGLTextVertAdjust::vaCenter);
    FGLSpaceText->SetScale(5, 5, 1);
    FGLSpaceText->SetPosition(0, 0, 5);
    // As a child of the plate the text turns and scales with it. The offset of 5 in front of the
    // plate holds until UpdateCommonSettings puts SignBackOffset in its place.
    FGLPlane->AddChild(FGLSpaceText);
    bind(FGLSpaceText);
    FGLCylinder = new TGLCylinder(this);
    // Four slices make the pole square in section. It is a child of the sign and not of the plate,
    // so it does not turn with the plate.
    FGLCylinder->SetSlices(4);
    FGLCylinder->Material().SetNoLighting(true);
    FGLCylinder->Material().FrontProperties().SetDiffuse(clGray);
    AddChild(FGLCylinder);
    // The check has a side effect: besides deciding on visibility, DetermineFrame turns the plate
    // towards the camera.
    SetOnVisibilityDetermination(
        [this](TGLBaseSceneObject *, const TRenderContextInfo &rci) { return DetermineFrame(rci.cameraPosition); });
}

TekKvSign::~TekKvSign() = default;

QString TekKvSign::Text() const
{
    return FGLSpaceText->Text();
}

void TekKvSign::SetText(const QString &AValue)
{
    FGLSpaceText->SetText(AValue);
}

bool TekKvSign::DetermineFrame(const osg::Vec3d &ACameraPosition)
{
    const osg::Vec3d at = AbsolutePosition();
    // A sign exactly at SignMaxDist is already hidden. Returning here also spares the turning of
    // plates that are not shown.
    if (!(FSigns->SignMaxDist > (ACameraPosition - at).length()))
        return false;
    const osg::Vec3d plate = FGLPlane->AbsolutePosition();
    // The target lies at the plate's own height, so the plate turns about the vertical axis and
    // does not tilt when the camera is above or below.
    const osg::Vec3d target(ACameraPosition.x(), plate.y(), ACameraPosition.z());
    // With the camera straight above or below, the target falls on the plate and gives no
    // direction; the plate then keeps its last one. The limit is on the squared length, so it
    // stands for a distance of 0.000001.
    if ((target - plate).length2() > 1e-12)
        FGLPlane->PointTo(target, osg::Vec3d(0, 1, 0));
    return true;
}

// The order is base data, text, original elevation. LoadStream reads in the same order, and a
// change to one without the other would shift the rest of the file.
void TekKvSign::SaveStream(TekKvCacheFile *ACacheFile)
{
    TekKvObjectBase::SaveStream(ACacheFile);
    ACacheFile->WriteStr(Text());
    ACacheFile->WriteSin(OrigElevation);
}

void TekKvSign::LoadStream(TekKvCacheFile *ACacheFile)
{
    TekKvObjectBase::LoadStream(ACacheFile);
    SetText(ACacheFile->ReadStr());
    OrigElevation = ACacheFile->ReadSin();
}

void TekKvSign::UpdateVerticalScale()
{
    TekKvObjectBase::UpdateVerticalScale();
    // The pole's centre lies at half its scaled height and the plate's lower edge on its top. Pole
    // height 50, vertical scale 2, plate height 40 and sign scale 1.5 give a pole of 100 centred
    // at 50 and a plate centred at 100 + 20 * 1.5 = 130. The plate itself is not stretched by the
    // vertical scale.
    const double vs = SignsVerticalScale(), h = FSigns->SignPoleHeight;
    FGLCylinder->SetPosition(0, h / 2 * vs, 0);
    FGLCylinder->SetHeight(h * vs);
    FGLPlane->SetPosition(0, h * vs + FGLPlane->Height() / 2 * FGLPlane->Scale().y(), 0);
}

void TekKvSign::LoadXML(const QDomDocument &XMLDocument, const QDomElement &SignNode, TekKvSigns *ASigns)
{
    TekKvObjectBase::LoadXML(XMLDocument, SignNode, ASigns->XMLDecimalSep());
    SetText(XMLReadString(SignNode, QStringLiteral("Text"), Text()));
    OrigElevation =
        float(XMLReadFloat(SignNode, QStringLiteral("OrigElevation"), OrigElevation, ASigns->XMLDecimalSep()));
    // The stored elevation applies until UpdateFit finds a surface under the sign.
    SetElevation(OrigElevation);
}

void TekKvSign::UpdateCommonSettings()
{
    // Copies the owner's settings into the shapes and sizes the plate from the text. SetText alone
    // does not resize the plate, so this has to run again after a change of text.
    const TekKvSigns *s = FSigns;
    FGLPlane->SetScale(s->SignScale, s->SignScale, s->SignScale);
    FGLCylinder->SetVisible(s->SignPoleVisible);
    FGLCylinder->SetTopRadius(s->SignPoleRadius);
    FGLCylinder->SetBottomRadius(s->SignPoleRadius);
    FGLSpaceText->SetTextHeight(s->SignTextHeight);
    FGLSpaceText->SetFontName(s->FontName);
    FGLSpaceText->SetFontStyles(s->FontStyles);
    FGLSpaceText->Material().FrontProperties().SetDiffuse(s->FontColor);
    const QSizeF px = SignsTextPixels(Text(), s->FontName, s->FontStyles);
    // Pixels become scene units in proportion to the text height: 18 pixels at text height 10 give
    // 18 * 10 / 1.8 = 100. The height is set even when the background is hidden, because
    // UpdateVerticalScale needs it to place the text above the pole.
    FGLPlane->SetHeight(px.height() * s->SignTextHeight / 1.8);
    FGLSpaceText->SetPosition(0, 0, s->SignBackOffset);
    if (s->SignBackVisible) {
        FGLPlane->Material().FrontProperties().SetDiffuse(s->SignBackColor);
        FGLPlane->SetWidth(px.width() * s->SignTextHeight / 1.5);
    } else {
        // A width of 0 makes the background vanish while the plate stays in place as the parent
        // that carries and turns the text.
        FGLPlane->SetWidth(0);
    }
    // Has to follow the changes of scale and plate height above, since both enter into the plate's
    // position.
    UpdateVerticalScale();
    UpdateSymbol();
}

void TekKvSign::UpdateSymbol()
{
    // The symbol is built anew on each call. The pointer is cleared before the early return, or
    // the next call would delete the same object twice.
    delete FSymbol;
    FSymbol = nullptr;
    if (FSigns->SignSymbolType != 1)
        return;
    // A house at the foot: a maroon block with a red roof.
    FSymbol = new TGLDummyCube(this);
    // The block and the roof are owned by FSymbol. The block is 20 high and placed at 10, so it
    // reaches from the foot at 0 up to 20, where the roof is put. These sizes are fixed; SignScale
    // acts on the plate alone.
    auto *block = new TGLCube(FSymbol);
    block->SetCubeWidth(20);
    block->SetCubeHeight(20);
    block->SetCubeDepth(30);
    block->SetPosition(0, 10, 0);
    block->Material().FrontProperties().SetDiffuse(kv::rgbColor(128, 0, 0));
    block->Material().FrontProperties().SetAmbient(kv::rgbColor(128, 0, 0));
    FSymbol->AddChild(block);
    auto *roof = new TGLFrustrum(FSymbol);
    roof->SetHeight(10);
    roof->SetBaseDepth(30);
    roof->SetBaseWidth(20);
    roof->SetPosition(0, 20, 0);
    roof->Material().FrontProperties().SetDiffuse(clRed);
    roof->Material().FrontProperties().SetAmbient(clRed);
    FSymbol->AddChild(roof);
    AddChild(FSymbol);
}

// ================================================================= TekKvSigns

TekKvSigns::TekKvSigns(TComponent *AOwner) : TekKvObject(AOwner), FDS(std::make_unique<TekDatasetHandle>())
{
    FObjectType = TekKvObjectType::otSigns;
    FImageIndex = 3;
    FDisplayName = QStringLiteral("New Signs");
    FEnabledSupported = true;
    // The list holds a raw pointer to the handle, which the destructor takes out before the handle
    // is freed.
    DatasetHandles().Add(FDS.get());
    CacheManager()->FileNamesShort().append(CacheFileName());
}

TekKvSigns::~TekKvSigns()
{
    // The signs are deleted while the set is still whole, because they refer back to it through
    // FSigns.
    Clear();
    DatasetHandles().Remove(FDS.get());
}

TekKvDatasetTabular *TekKvSigns::Dataset() const
{
    // Looked up by name on each call and not stored, so a dataset that was removed or replaced
    // leaves no stale pointer here. Null means no manager, no such dataset or one that is not
    // tabular.
    TekKalvoraDatasetManager *dm = KalvoraDatasetManager();
    return dm ? dynamic_cast<TekKvDatasetTabular *>(dm->GetDataset(DatasetName())) : nullptr;
}

int TekKvSigns::SignCount() const
{
    // Children that are not signs are left out, so this can be smaller than Count().
    int n = 0;
    for (int i = 0; i < Count(); ++i)
        if (dynamic_cast<TekKvSign *>(Children(i)))
            ++n;
    return n;
}

TekKvSign *TekKvSigns::Sign(int AIndex) const
{
    int n = 0;
    // AIndex counts signs, not children: n grows only when the cast succeeds. With the children
    // other, A, B, index 1 gives B. An index out of range ends in null. Each call searches from
    // the start, which is why the loops in this class go over the children directly.
    for (int i = 0; i < Count(); ++i)
        if (auto *s = dynamic_cast<TekKvSign *>(Children(i)); s && n++ == AIndex)
            return s;
    return nullptr;
}

void TekKvSigns::Clear()
{
    // Goes backwards so that deleting a child does not shift those still to be visited.
    for (int i = Count() - 1; i >= 0; --i)
        if (auto *s = dynamic_cast<TekKvSign *>(Children(i)))
            delete s;
    ClearExtents();
}

void TekKvSigns::UpdateCommonSettings()
{
    UpdateSymbol();
    for (int i = 0; i < Count(); ++i)
        if (auto *s = dynamic_cast<TekKvSign *>(Children(i)))
            s->UpdateCommonSettings();
}

void TekKvSigns::UpdateFit()
{
    // Without fitting, or when the named surface is not found, the pointer is null and the signs
    // return to their original elevation.
    IekKvElevationSurface *surface = FitToSurface ? FindFitSurface(FitToSurfaceName, {}) : nullptr;
    for (int i = 0; i < Count(); ++i)
        if (auto *s = dynamic_cast<TekKvSign *>(Children(i))) {
            double z = 0;
            // Decided sign by sign: with an original elevation of 12 and a surface at 35 the sign
            // goes to 35, and where the surface gives no elevation it goes to 12. OrigElevation is
            // never changed here, so switching the fit off restores the data.
            if (surface && surface->ElevationAt(s->Easting(), s->Northing(), z))
                s->SetElevation(z);
            else
                s->SetElevation(s->OrigElevation);
        }
}

void TekKvSigns::SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode)
{
    // Writes the shared settings only; the signs themselves go into the cache file through
    // SaveCache.
    TekKvObject::SaveXML(XMLDocument, ObjectNode);
    QDomElement &N = ObjectNode;
    XMLWriteFloatDecimals(N, QStringLiteral("SignMaxDist"), SignMaxDist, 2);
    XMLWriteFloatDecimals(N, QStringLiteral("SignPoleHeight"), SignPoleHeight, 2);
    XMLWriteInteger(N, QStringLiteral("SignBackColor"), int(SignBackColor));
    XMLWriteInteger(N, QStringLiteral("SignSymbolType"), SignSymbolType);
    XMLWriteBool(N, QStringLiteral("SignBackVisible"), SignBackVisible);
    XMLWriteFloatDecimals(N, QStringLiteral("SignTextHeight"), SignTextHeight, 2);
    XMLWriteFloatDecimals(N, QStringLiteral("SignBackOffset"), SignBackOffset, 2);
    XMLWriteString(N, QStringLiteral("SignFontName"), FontName);
    XMLWriteInteger(N, QStringLiteral("SignFontColor"), int(FontColor));
    XMLWriteBool(N, QStringLiteral("SignFontBold"), FontStyles.contains(TFontStyle::fsBold));
    XMLWriteBool(N, QStringLiteral("SignFontItalic"), FontStyles.contains(TFontStyle::fsItalic));
    XMLWriteBool(N, QStringLiteral("SignFontUnderLine"), FontStyles.contains(TFontStyle::fsUnderline));
    XMLWriteBool(N, QStringLiteral("SignFontStrikeOut"), FontStyles.contains(TFontStyle::fsStrikeOut));
    XMLWriteString(N, QStringLiteral("DatasetName"), DatasetName());
    XMLWriteBool(N, QStringLiteral("FitToSurface"), FitToSurface);
    XMLWriteString(N, QStringLiteral("FitToSurfaceName"), FitToSurfaceName);
    XMLWriteString(N, QStringLiteral("FieldNameText"), FieldNameText);
    XMLWriteFloatDecimals(N, QStringLiteral("SignScale"), SignScale, 2);
    XMLWriteBool(N, QStringLiteral("SignPoleVisible"), SignPoleVisible);
    XMLWriteFloatDecimals(N, QStringLiteral("SignPoleRadius"), SignPoleRadius, 2);
}

void TekKvSigns::LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode)
{
    TekKvObject::LoadXML(XMLDocument, ObjectNode);
    const QChar S = XMLDecimalSep();
    const QDomElement &N = ObjectNode;
    SignMaxDist = XMLReadFloat(N, QStringLiteral("SignMaxDist"), SignMaxDist, S);
    SignPoleHeight = XMLReadFloat(N, QStringLiteral("SignPoleHeight"), SignPoleHeight, S);
    // A missing background colour becomes white, whereas the other settings here keep their
    // current value or, for the font styles, are switched off.
    SignBackColor = TColor(XMLReadInteger(N, QStringLiteral("SignBackColor"), int(clWhite)));
    SignSymbolType = XMLReadInteger(N, QStringLiteral("SignSymbolType"), SignSymbolType);
    SignBackVisible = XMLReadBool(N, QStringLiteral("SignBackVisible"), SignBackVisible);
    SignTextHeight = XMLReadFloat(N, QStringLiteral("SignTextHeight"), SignTextHeight, S);
    SignBackOffset = XMLReadFloat(N, QStringLiteral("SignBackOffset"), SignBackOffset, S);
    FontName = XMLReadString(N, QStringLiteral("SignFontName"), FontName);
    FontColor = TColor(XMLReadInteger(N, QStringLiteral("SignFontColor"), int(FontColor)));
    // The set is emptied first and filled from the four flags, so a style whose node is missing
    // ends up off.
    FontStyles.clear();
    const std::pair<const char *, TFontStyle> styles[] = {{"SignFontBold", TFontStyle::fsBold},
                                                          {"SignFontItalic", TFontStyle::fsItalic},
                                                          {"SignFontUnderLine", TFontStyle::fsUnderline},
                                                          {"SignFontStrikeOut", TFontStyle::fsStrikeOut}};
    for (const auto &[name, style] : styles)
        if (XMLReadBool(N, QString::fromLatin1(name), false))
            FontStyles.insert(style);
    SetDatasetName(XMLReadString(N, QStringLiteral("DatasetName"), DatasetName()));
    FitToSurface = XMLReadBool(N, QStringLiteral("FitToSurface"), FitToSurface);
    FitToSurfaceName = XMLReadString(N, QStringLiteral("FitToSurfaceName"), FitToSurfaceName);
    FieldNameText = XMLReadString(N, QStringLiteral("FieldNameText"), FieldNameText);
    SignScale = XMLReadFloat(N, QStringLiteral("SignScale"), SignScale, S);
    SignPoleVisible = XMLReadBool(N, QStringLiteral("SignPoleVisible"), SignPoleVisible);
    SignPoleRadius = XMLReadFloat(N, QStringLiteral("SignPoleRadius"), SignPoleRadius, S);
    const QDomElement signs = XMLFindChildNode(N, QStringLiteral("Signs"));
    // Each child element becomes a sign, whatever its tag is called. Without a Signs node the loop
    // does not run. The signs get their sizes later, in AfterLoadObject.
    for (QDomElement e = signs.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        auto *s = new TekKvSign(this);
        AddChild(s);
        s->LoadXML(XMLDocument, e, this);
    }
}

void TekKvSigns::SaveCache()
{
    TekKvObject::SaveCache();
    TekKvCacheFile *f = CacheManager()->GetCacheFile(CacheFileName(), true);
    if (!f || f->FileNameFull().isEmpty())
        return;
    TekKvCacheStreamGuard guard(f);
    f->StreamCreate();
    f->WriteHeader();
    // The count must match the number of records that follow, since LoadCache reads exactly that
    // many. SignCount and the loop below therefore select the children by the same cast.
    f->WriteInt(SignCount());
    for (int i = 0; i < Count(); ++i)
        if (auto *s = dynamic_cast<TekKvSign *>(Children(i)))
            s->SaveStream(f);
    f->StreamFree();
}

void TekKvSigns::LoadCache()
{
    TekKvObject::LoadCache();
    TekKvCacheManager *cm = CacheManager();
    // With version 0 there is no sign cache to read; one is written from the signs present now,
    // such as those LoadXML has read.
    if (cm->VersionRead() == 0) {
        SaveCache();
        return;
    }
    // A disabled set stays without its cached signs.
    if (cm->VersionRead() != 1 || !Enabled())
        return;
    TekKvCacheFile *f = cm->GetCacheFile(CacheFileName(), false);
    if (!f || !QFileInfo::exists(f->FileNameFull()))
        return;
    TekKvCacheStreamGuard guard(f);
    f->StreamOpen();
    f->ReadHeader();
    const int n = f->ReadInt();
    for (int i = 0; i < n; ++i) {
        // The sign is added before it is read and gets text and elevation from the stream. Its
        // look is not set here but in UpdateCommonSettings.
        auto *s = new TekKvSign(this);
        AddChild(s);
        s->LoadStream(f);
    }
    f->StreamFree();
}

void TekKvSigns::AfterLoadObject()
{
    TekKvObject::AfterLoadObject();
    // Plate sizes depend on the texts, so this waits until the signs have been read.
    UpdateCommonSettings();
}

void TekKvSigns::AfterLoadProject()
{
    TekKvObject::AfterLoadProject();
    // The surface is another object of the project, so the fit is left until the whole project has
    // been loaded.
    UpdateFit();
}

void TekKvSigns::AfterEnabledFromCache()
{
    // The same finishing steps as at the end of RefreshData, but without writing the cache.
    UpdateCommonSettings();
    UpdateVerticalScale();
    UpdateFit();
}

QObject *TekKvSigns::CreateEditor()
{
    if (KvObjectEditors().Has(ClassName()))
        return KvObjectEditors().Create(ClassName(), this);
    return TekKvObject::CreateEditor();
}

bool TekKvSigns::RefreshData()
{
    if (!TekKvObject::RefreshData())
        return false;
    TekKvDatasetTabular *ds = Dataset();
    if (!ds)
        return false;
    ClearExtents();
    // The signs and their cache are replaced only by a read that reached the
    // end: an offline source, a moved scene extent, a disabled object or a
    // missing text field keep what there is.
    if (!ds->GetOnLine() || !Enabled())
        return false;
    std::unique_ptr<TSqlQuery> query = ds->GetData(false);
    if (!query)
        return false;
    // d is borrowed from query, which has to stay alive until the loop is done.
    TDataSet *d = query.get();
    const int fText = d->FindFieldIndex(FieldNameText);
    // Checked before Clear(), so a wrong field name costs a message but not the existing signs.
    if (fText < 0) {
        AskUser(QStringLiteral("Field: \"%1\" is not found in dataset: \"%2\"").arg(FieldNameText, DatasetName()),
                TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return false;
    }
    const int fX = d->FindFieldIndex(ds->FieldNameX), fY = d->FindFieldIndex(ds->FieldNameY);
    // Without a Z field the index is -1 and the signs get elevation 0. With one, a row whose Z is
    // null or no number is skipped instead of being put at 0.
    const int fZ = ds->FieldNameZ.isEmpty() ? -1 : d->FindFieldIndex(ds->FieldNameZ);
    kv::TWaitCursor wait;
    Clear();
    // Counts anew for each read, so the log line speaks of the latest one.
    FSkippedRows = 0;
    for (d->First(); !d->Eof(); d->Next()) {
        double x = 0, y = 0, z = 0;
        if (!SignsNumber(d, fX, x) || !SignsNumber(d, fY, y) || (fZ >= 0 && !SignsNumber(d, fZ, z))
            || d->IsNull(fText)) {
            ++FSkippedRows;
            continue;
        }
        auto *s = new TekKvSign(this);
        AddChild(s);
        s->SetEasting(x);
        s->SetNorthing(y);
        s->SetElevation(z);
        // Kept beside the current elevation, which UpdateFit may replace with that of the surface.
        s->OrigElevation = float(z);
        s->SetText(d->AsString(fText));
    }
    if (FSkippedRows > 0)
        WriteLog(
            QStringLiteral("%1: %2 rows without position or text were skipped").arg(DisplayName()).arg(FSkippedRows));
    // The texts have to be in place before the plates are sized. The cache is written last, from
    // the finished signs.
    UpdateCommonSettings();
    UpdateVerticalScale();
    UpdateFit();
    SaveCache();
    return true;
}

void TekKvSigns::UpdateOnline()
{
    TekKvObject::UpdateOnline();
    // Without a dataset name the base class decides. With one, the set counts as offline unless
    // the dataset is found and reports otherwise.
    if (DatasetName().isEmpty())
        return;
    FOnline = false;
    FOnlineColor = QColor();
    if (TekKvDatasetTabular *ds = Dataset()) {
        FOnline = ds->GetOnLine();
        FOnlineColor = kv::toQColor(ds->GetOnLineColor());
    }
}

void TekKvSigns::UpdateVerticalScale()
{
    TekKvObject::UpdateVerticalScale();
    for (int i = 0; i < Count(); ++i)
        if (auto *s = dynamic_cast<TekKvSign *>(Children(i)))
            s->UpdateVerticalScale();
}

void TekKvSigns::UpdateExtentObject()
{
    // Only the position in plan counts, hence the 0 for the elevation. FUpdatingExtent is handed
    // to the helper together with the function that adds the signs.
    UpdateExtentObjectInPlan(*this, FUpdatingExtent, [this](TqmExtent &e) {
        for (int i = 0; i < Count(); ++i)
            if (auto *s = dynamic_cast<TekKvSign *>(Children(i)))
                e.ExpandToContain(s->Easting(), s->Northing(), 0);
    });
}

void TekKvSigns::UpdateExtentSource()
{
    UpdateExtentSourceFromDataset(*this, FUpdatingExtent, [this]() -> TekKvDataset * { return Dataset(); });
}

void TekKvSigns::ReloadDatasets()
{
    RefreshData();
}

void TekKvSigns::ObjectNameChanged(TekKvObject *AKvObject, const QString &AOldName, const QString &ANewName)
{
    TekKvObject::ObjectNameChanged(AKvObject, AOldName, ANewName);
    // The surface is remembered by name, so a rename has to be followed here; otherwise UpdateFit
    // would look for the old name and the signs would drop to their original elevation.
    FollowFitSurfaceRename(FitToSurfaceName, AKvObject, TekKvFitSurfaceMatch::fsmElevationSurface, AOldName, ANewName);
}

void TekKvSigns::ObjectChanged(TekKvObject *AKvObject)
{
    TekKvObject::ObjectChanged(AKvObject);
    // Only a change of the surface in use calls for a new fit; other objects are ignored.
    if (IsNamedFitSurface(AKvObject, TekKvFitSurfaceMatch::fsmElevationSurface, FitToSurfaceName))
        UpdateFit();
}

TqmCoords *TekKvSigns::GetPointData(bool, QString &)
{
    // The points carry the current elevation, which after a fit is that of the surface and not
    // OrigElevation. The list is not kept here and passes to the caller.
    auto *c = new TqmCoords;
    for (int i = 0; i < Count(); ++i)
        if (auto *s = dynamic_cast<TekKvSign *>(Children(i)))
            c->AddNew(s->Easting(), s->Northing(), s->Elevation());
    return c;
}

QString TekKvSigns::InfoText(TekKvSign *ASign)
{
    // In the number format of the user's settings.
    return DisplayName() + QStringLiteral("\r\rX: ") + FloatToStrFixed(ASign->Easting(), 1) + QStringLiteral("\rY: ")
           + FloatToStrFixed(ASign->Northing(), 1);
}
